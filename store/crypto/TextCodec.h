// The text form of enciphered bytes: standard Base64 (RFC 4648, padded). Its alphabet
// has no '_', so the store's field marker can never occur inside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace QX_KH::crypto {

class TextCodec {
public:
    std::string ToText(std::span<const uint8_t> bytes) const;
    // Throws std::invalid_argument on text that is not canonical padded Base64.
    std::vector<uint8_t> ToBytes(std::string_view text) const;

    static size_t encodedLength(size_t byteCount) { return (byteCount + 2) / 3 * 4; }
    // Appends the text form of bytes to out.
    static void encode(const uint8_t* bytes, size_t length, std::string& out);
    // The number of bytes text decodes to, or -1 when it is not valid Base64.
    static ptrdiff_t decodedLength(std::string_view text);
    // Decodes into out (decodedLength bytes); false on invalid text.
    static bool decode(std::string_view text, uint8_t* out);
};

}  // namespace QX_KH::crypto
