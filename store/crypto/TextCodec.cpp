/*
 * Converts between raw bytes and padded Base64 text, three bytes to four characters through a
 * 24-bit group. Encoding appends to a caller's string. Decoding looks characters up in tables
 * built at compile time, and the caller sizes the output with decodedLength before decode fills
 * it. ToText and ToBytes wrap these static functions with owned buffers, and ToBytes turns a
 * refusal into an exception.
 */
#include "crypto/TextCodec.h"

#include <array>
#include <stdexcept>

namespace QX_KH::crypto {

namespace {

constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint8_t Invalid = 0xff;

constexpr std::array<uint8_t, 256> makeDecodeTable()
{
    std::array<uint8_t, 256> table{};
    for (auto& entry : table)
        entry = Invalid;
    // Stops before the literal's terminating zero, so byte 0 stays Invalid, as does '='.
    for (uint8_t i = 0; i < 64; ++i)
        table[static_cast<uint8_t>(Alphabet[i])] = i;
    return table;
}

constexpr auto DecodeTable = makeDecodeTable();

// The 6 bits of a character already shifted to their place in a group's 24 bits; a
// character outside the alphabet sets bit 24, so one test after the four lookups
// finds it.
constexpr uint32_t InvalidBits = 1u << 24;
constexpr std::array<uint32_t, 256> makeShiftedTable(int shift)
{
    std::array<uint32_t, 256> table{};
    for (size_t c = 0; c < 256; ++c)
        table[c] = DecodeTable[c] == Invalid ? InvalidBits : uint32_t{DecodeTable[c]} << shift;
    return table;
}

constexpr auto Sextet0 = makeShiftedTable(18);
constexpr auto Sextet1 = makeShiftedTable(12);
constexpr auto Sextet2 = makeShiftedTable(6);
constexpr auto Sextet3 = makeShiftedTable(0);

}  // namespace

// The resize may move the string's memory, so bytes must not point into out.
void TextCodec::encode(const uint8_t* bytes, size_t length, std::string& out)
{
    const size_t start = out.size();
    out.resize(start + encodedLength(length));
    char* o = out.data() + start;
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        const uint32_t n = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        *o++ = Alphabet[(n >> 18) & 63];
        *o++ = Alphabet[(n >> 12) & 63];
        *o++ = Alphabet[(n >> 6) & 63];
        *o++ = Alphabet[n & 63];
    }
    const size_t rest = length - i;
    // One or two bytes remain; the missing ones count as zero bits. The single byte 0x41 gives
    // sextets 16 and 16, hence "QQ==".
    if (rest > 0) {
        uint32_t n = uint32_t{bytes[i]} << 16;
        if (rest == 2)
            n |= uint32_t{bytes[i + 1]} << 8;
        *o++ = Alphabet[(n >> 18) & 63];
        *o++ = Alphabet[(n >> 12) & 63];
        *o++ = rest == 2 ? Alphabet[(n >> 6) & 63] : '=';
        *o++ = '=';
    }
}

// Looks only at the size and the trailing '=', so a result of 0 or more does not prove the text
// valid: "====" gives 1, yet decode refuses it.
ptrdiff_t TextCodec::decodedLength(std::string_view text)
{
    if (text.size() % 4 != 0)
        return -1;
    if (text.empty())
        return 0;
    size_t padding = 0;
    if (text.back() == '=')
        padding = text[text.size() - 2] == '=' ? 2 : 1;
    return static_cast<ptrdiff_t>(text.size() / 4 * 3 - padding);
}

// On false, out may already hold bytes of the earlier groups.
bool TextCodec::decode(std::string_view text, uint8_t* out)
{
    const ptrdiff_t length = decodedLength(text);
    if (length <= 0)
        return length == 0;
    const size_t groups = text.size() / 4;
    const auto* in = reinterpret_cast<const uint8_t*>(text.data());
    // Every group but the last has no padding.
    uint32_t invalid = 0;
    for (size_t g = 0; g + 1 < groups; ++g, in += 4, out += 3) {
        const uint32_t n = Sextet0[in[0]] | Sextet1[in[1]] | Sextet2[in[2]] | Sextet3[in[3]];
        // Errors are gathered here and tested once after the loop. Bit 24 cannot reach the output,
        // since the casts keep only the low 8 bits.
        invalid |= n;
        out[0] = static_cast<uint8_t>(n >> 16);
        out[1] = static_cast<uint8_t>(n >> 8);
        out[2] = static_cast<uint8_t>(n);
    }
    size_t produced = 3;
    uint32_t n = Sextet0[in[0]] | Sextet1[in[1]];
    // A '=' in any other place goes through a lookup and sets InvalidBits, as in "QQ=Q".
    if (in[3] != '=') {
        n |= Sextet2[in[2]] | Sextet3[in[3]];
    } else if (in[2] != '=') {
        n |= Sextet2[in[2]];
        produced = 2;
    } else {
        produced = 1;
    }
    // "QQ==" gives n = 0x410000 and passes the next test; "QR==" gives 0x411000, whose low 16 bits
    // are not zero, and is refused.
    if ((invalid | n) & InvalidBits)
        return false;
    // Bits that the padding drops must be zero, so every byte string has one text.
    if ((produced == 1 && (n & 0xffff) != 0) || (produced == 2 && (n & 0xff) != 0))
        return false;
    out[0] = static_cast<uint8_t>(n >> 16);
    if (produced > 1)
        out[1] = static_cast<uint8_t>(n >> 8);
    if (produced > 2)
        out[2] = static_cast<uint8_t>(n);
    return true;
}

std::string TextCodec::ToText(std::span<const uint8_t> bytes) const
{
    std::string text;
    encode(bytes.data(), bytes.size(), text);
    return text;
}

std::vector<uint8_t> TextCodec::ToBytes(std::string_view text) const
{
    const ptrdiff_t length = decodedLength(text);
    // A length of -1 makes an empty vector, and the test below then throws before decode runs.
    std::vector<uint8_t> bytes(length < 0 ? 0 : static_cast<size_t>(length));
    if (length < 0 || !decode(text, bytes.data()))
        throw std::invalid_argument("not a Base64 text");
    return bytes;
}

}  // namespace QX_KH::crypto
