// Overwriting the texts that held a secret (a password, a two-factor code) before their
// memory goes back.
#pragma once

#include <cstddef>
#include <string>

namespace KhAutoType::detail {

// The whole buffer, not only the current length: a moved-from or shortened string keeps
// earlier characters past its end. Through a volatile pointer, so that the compiler
// cannot drop the stores as dead.
inline void wipe(std::string& text) noexcept
{
    volatile char* p = text.data();
    for (size_t i = 0, n = text.capacity(); i < n; ++i)
        p[i] = 0;
    text.clear();
}

}  // namespace KhAutoType::detail
