/*
 * Decodes and encodes percent escapes one byte at a time and, as a separate step, judges whether a
 * text is UTF-8 free of control characters. percentDecode does not look at what its bytes mean:
 * %00 or half a UTF-8 sequence passes through it, so isCleanText has to run on the decoded text.
 * Both conversions append to the caller's buffer and keep what it already holds.
 */
#include "UriText.h"

#include <cstdint>

namespace KhOtp {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool isUnreserved(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

bool isContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// The code point of the UTF-8 sequence at text[i], advancing i past it; -1 when it is
// not a valid, shortest encoding of a scalar value.
int32_t nextCodePoint(std::string_view text, size_t& i)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length = 0;
    int32_t point = 0;
    int32_t smallest = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        point = lead & 0x1F;
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        point = lead & 0x0F;
        smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        point = lead & 0x07;
        smallest = 0x10000;
    } else {
        return -1;
    }
    // i is below text.size() here, so the subtraction cannot wrap.
    if (text.size() - i < length)
        return -1;
    for (size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if (!isContinuation(next))
            return -1;
        // Each continuation byte adds six bits: C3 A4 gives (3 << 6) | 0x24 = 0xE4.
        point = (point << 6) | (next & 0x3F);
    }
    // C0 AF yields 0x2F, below the smallest 0x80 for two bytes, and is refused as overlong.
    if (point < smallest || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
        return -1;
    i += length;
    return point;
}

}  // namespace

bool percentDecode(std::string_view text, bool plusIsSpace, Botan::secure_vector<char>& out)
{
    // Decoding never lengthens a text, so this one reservation is enough.
    out.reserve(out.size() + text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            // "%4" leaves two characters where an escape needs three.
            if (text.size() - i < 3)
                return false;
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high < 0 || low < 0)
                return false;
            out.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    return true;
}

void percentEncode(std::string_view text, std::string& out)
{
    constexpr std::string_view Hex = "0123456789ABCDEF";
    for (const char c : text) {
        if (isUnreserved(c)) {
            out.push_back(c);
        } else {
            // char may be signed; unsigned keeps both Hex indexes within 0 to 15.
            const auto byte = static_cast<unsigned char>(c);
            out.push_back('%');
            out.push_back(Hex[byte >> 4]);
            out.push_back(Hex[byte & 15]);
        }
    }
}

bool isCleanText(std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        const int32_t point = nextCodePoint(text, i);
        // The -1 for invalid UTF-8 is also below 0x20.
        if (point < 0x20 || point == 0x7F || (point >= 0x80 && point <= 0x9F))
            return false;
    }
    return true;
}

}  // namespace KhOtp
