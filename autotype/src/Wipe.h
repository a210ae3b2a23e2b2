// Overwriting the texts that held a secret (a password, a two-factor code) before their
// memory goes back.
#pragma once

#include <string>
#include <string.h>

namespace KhAutoType::detail {

// The whole buffer, not only the current length: a moved-from or shortened string keeps
// earlier characters past its end.
inline void wipe(std::string& text) noexcept
{
    explicit_bzero(text.data(), text.capacity());
    text.clear();
}

}  // namespace KhAutoType::detail
