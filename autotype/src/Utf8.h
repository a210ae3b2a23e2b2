// UTF-8 walking for the sequence, the values typed and window titles.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace KhAutoType::detail {

inline constexpr char32_t Replacement = 0xFFFD;

// The code point at text[at] and its length in bytes; length 0 when the bytes there are
// not valid UTF-8 (overlong forms, surrogates and values above U+10FFFF included).
struct Decoded {
    char32_t codePoint = 0;
    size_t length = 0;
};
Decoded decodeAt(std::string_view text, size_t at);

bool isUtf8(std::string_view text);

// The text with every invalid byte replaced by U+FFFD, cut to at most maxBytes bytes
// on a character boundary.
std::string sanitized(std::string_view text, size_t maxBytes);

void appendUtf8(std::string& out, char32_t codePoint);

}  // namespace KhAutoType::detail
