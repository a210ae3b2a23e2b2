#pragma once

#include <chrono>
#include <ctime>

namespace QX_Language {

// The current local civil date and time.
inline std::tm localNow() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
#if defined(_WIN32)
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    return local;
}

} // namespace QX_Language
