/*
 * Turns Base32 text into bytes and back by passing the bits through a small integer buffer, most
 * significant first. Decoding takes either case and skips spaces, and at a bad character reports
 * its position and gives back no bytes; encoding writes upper case, with padding by choice.
 */
#include <kh_otp/Base32.h>

namespace KhOtp {

namespace {

constexpr std::string_view Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";

// The value of a Base32 character in either case; -1 for any other.
int valueOf(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a';
    if (c >= '2' && c <= '7')
        return c - '2' + 26;
    return -1;
}

// The end of the text without its trailing padding and the spaces among it.
size_t endOfData(std::string_view text)
{
    size_t end = text.size();
    while (end > 0 && (text[end - 1] == '=' || text[end - 1] == ' '))
        --end;
    return end;
}

}  // namespace

Base32Decoded base32Decode(std::string_view text)
{
    Base32Decoded result;
    const size_t end = endOfData(text);
    result.bytes.reserve(end * 5 / 8);
    uint32_t buffer = 0;
    int bits = 0;
    for (size_t i = 0; i < end; ++i) {
        if (text[i] == ' ')
            continue;
        const int value = valueOf(text[i]);
        if (value < 0) {
            result.status = Base32Status::BadCharacter;
            result.position = i;
            result.bytes.clear();
            return result;
        }
        // At most 7 bits wait in the buffer, so it cannot overflow. "MY" is 12 and 24: 12 * 32 +
        // 24 = 408 in 10 bits, and 408 >> 2 is the byte 102.
        buffer = (buffer << 5) | static_cast<uint32_t>(value);
        bits += 5;
        if (bits >= 8) {
            bits -= 8;
            result.bytes.push_back(static_cast<uint8_t>(buffer >> bits));
            buffer &= (1u << bits) - 1;
        }
    }
    return result;
}

std::string base32Encode(std::span<const uint8_t> bytes, Base32Padding padding)
{
    std::string text;
    text.reserve((bytes.size() + 4) / 5 * 8);
    uint32_t buffer = 0;
    int bits = 0;
    for (const uint8_t byte : bytes) {
        buffer = (buffer << 8) | byte;
        bits += 8;
        while (bits >= 5) {
            bits -= 5;
            text.push_back(Alphabet[(buffer >> bits) & 31]);
        }
        buffer &= (1u << bits) - 1;
    }
    if (bits > 0)
        text.push_back(Alphabet[(buffer << (5 - bits)) & 31]);
    // The outer % 8 keeps a full last group from getting eight more: 16 characters get none, 2 get
    // six.
    if (padding == Base32Padding::Include)
        text.append((8 - text.size() % 8) % 8, '=');
    return text;
}

}  // namespace KhOtp
