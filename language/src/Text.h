#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Small text helpers shared inside the library.
namespace QX_Language::Text {

// True when the text is empty or holds spaces only.
bool isBlank(std::string_view s);
// The text without leading and trailing spaces (spaces only, not other white space).
std::string trimSpaces(std::string_view s);
// A decimal 32-bit integer with optional surrounding spaces and an optional sign; nothing
// else (no fractions, no trailing letters). std::nullopt when the text is no such number.
std::optional<std::int32_t> toInt32(std::string_view s);
// ASCII lower case; other bytes (UTF-8 sequences among them) are kept.
std::string lowerAscii(std::string_view s);
bool equalsIgnoreCase(std::string_view a, std::string_view b);
std::string joinLines(const std::vector<std::string> &lines);

} // namespace QX_Language::Text
