// The CSV forms that Keyhold imports: its own, and the exports of other password
// managers and of the browsers.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace KhImport {

enum class Format { Keyhold, KeePassXC, Bitwarden, Browser };

// "keyhold", "keepassxc", "bitwarden", "browser", in any letter case.
std::optional<Format> formatFromName(std::string_view name);
std::string_view formatName(Format format);
// The names joined by ", ", for messages.
std::string formatNames();

// The form whose columns the header row holds; nothing when it is none of them.
std::optional<Format> detectFormat(const std::vector<std::string>& header);

}  // namespace KhImport
