// The name of the program behind a bus client, for the questions the user is asked:
// the file name of /proc/PID/exe, else /proc/PID/comm. Untrusted either way (a process
// names itself, and a process id can be reused), so only ever shown, bounded and with
// control characters and broken UTF-8 replaced. No Qt.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace KhSecretService {

inline constexpr std::size_t ClientNameBytes = 64;

[[nodiscard]] std::string programOfProcess(std::uint32_t pid, const std::string &procRoot = "/proc");

// Valid UTF-8 without control characters, at most maxBytes, cut at a character's end.
[[nodiscard]] std::string displaySafe(std::string_view raw, std::size_t maxBytes = ClientNameBytes);

}  // namespace KhSecretService
