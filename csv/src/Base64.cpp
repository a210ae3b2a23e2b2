/*
 * Converts bytes to Base64 and back in groups of three bytes and four characters, each group
 * passing through a 24-bit number. The decoder accepts only what the encoder could have written,
 * so decoding and encoding again gives the same text.
 */
#include <kh_csv/Base64.h>

#include <array>
#include <cstdint>

namespace KhCsv {

namespace {

constexpr std::string_view Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Maps a byte to its 6-bit value. The rest is filled with -1 and not 0, because 0 is the value of
// 'A'; '=' is therefore no digit either.
constexpr std::array<int8_t, 256> reverseAlphabet()
{
    std::array<int8_t, 256> values{};
    values.fill(-1);
    for (size_t i = 0; i < Alphabet.size(); ++i)
        values[static_cast<unsigned char>(Alphabet[i])] = static_cast<int8_t>(i);
    return values;
}

constexpr std::array<int8_t, 256> Values = reverseAlphabet();

}  // namespace

std::string base64Encode(std::string_view bytes)
{
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // The casts to unsigned char keep a byte from 0x80 up from being sign-extended over its
        // neighbours. "Man" gives 0x4D616E, which splits into 19, 22, 5 and 46: "TWFu".
        const uint32_t group = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16 |
                               static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                               static_cast<unsigned char>(bytes[i + 2]);
        for (int shift = 18; shift >= 0; shift -= 6)
            text += Alphabet[group >> shift & 63];
    }
    const size_t rest = bytes.size() - i;
    // One byte left gives two characters and "==", two give three and "=": "M" becomes "TQ==" and
    // "Ma" becomes "TWE=".
    if (rest > 0) {
        uint32_t group = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
        if (rest == 2)
            group |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        text += Alphabet[group >> 18 & 63];
        text += Alphabet[group >> 12 & 63];
        text += rest == 2 ? Alphabet[group >> 6 & 63] : '=';
        text += '=';
    }
    return text;
}

std::optional<std::string> base64Decode(std::string_view text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    // Only the last two characters can count as padding; an '=' anywhere else fails the table
    // lookup.
    size_t padding = 0;
    if (!text.empty() && text.back() == '=')
        padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        const size_t digits = last ? 4 - padding : 4;
        uint32_t group = 0;
        for (size_t k = 0; k < 4; ++k) {
            int value = 0;
            if (k < digits) {
                value = Values[static_cast<unsigned char>(text[i + k])];
                if (value < 0)
                    return std::nullopt;
            }
            // Padding shifts in zeros, so the group is 24 bits wide in each case. "TR==" leaves
            // 0x1000 in its low 16 bits and is refused, where "TQ==" leaves none.
            group = group << 6 | static_cast<uint32_t>(value);
        }
        // The bits below the last byte must be zero, so that each byte string has one text.
        if ((digits == 2 && (group & 0xFFFF) != 0) || (digits == 3 && (group & 0xFF) != 0))
            return std::nullopt;
        bytes += static_cast<char>(group >> 16 & 0xFF);
        if (digits >= 3)
            bytes += static_cast<char>(group >> 8 & 0xFF);
        if (digits == 4)
            bytes += static_cast<char>(group & 0xFF);
    }
    return bytes;
}

}  // namespace KhCsv
