/*
 * Decodes and encodes UTF-8 one code point at a time. decodeAt() alone judges what is valid:
 * isUtf8() stops at its first refusal, while sanitized() writes U+FFFD for each refused byte. A
 * refusal has length 0, so a loop over text must then step on by itself or it would never end.
 */
#include "Utf8.h"

#include <algorithm>

namespace KhAutoType::detail {

Decoded decodeAt(std::string_view text, size_t at)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    // The caller must keep at below text.size(); only the bytes that follow the lead are checked
    // against the end.
    const unsigned lead = byte(at);
    if (lead < 0x80)
        return {lead, 1};
    size_t length = 0;
    char32_t value = 0;
    char32_t smallest = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, smallest = 0x10000;
    } else {
        return {};
    }
    if (at + length > text.size())
        return {};
    for (size_t i = 1; i < length; ++i) {
        const unsigned next = byte(at + i);
        if ((next & 0xC0) != 0x80)
            return {};
        value = (value << 6) | (next & 0x3F);
    }
    // The bits can be well formed and the value still wrong: C0 80 gives 0, below the 0x80 that
    // two bytes must reach, and ED A0 80 gives the surrogate D800.
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return {};
    return {value, length};
}

bool isUtf8(std::string_view text)
{
    for (size_t at = 0; at < text.size();) {
        const Decoded d = decodeAt(text, at);
        if (d.length == 0)
            return false;
        at += d.length;
    }
    return true;
}

// c is not checked here. U+FFFD takes the three-byte branch and becomes EF BF BD.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string sanitized(std::string_view text, size_t maxBytes)
{
    std::string out;
    out.reserve(std::min(text.size(), maxBytes));
    for (size_t at = 0; at < text.size();) {
        const Decoded d = decodeAt(text, at);
        const size_t before = out.size();
        if (d.length == 0) {
            appendUtf8(out, Replacement);
            ++at;
        } else {
            out.append(text.substr(at, d.length));
            at += d.length;
        }
        // A bad byte grows from one byte to three, so the limit is tested on the output. "ab" and
        // a bad byte under a limit of 4 would make 5, so the text goes back to "ab" and ends
        // there.
        if (out.size() > maxBytes) {
            out.resize(before);
            break;
        }
    }
    return out;
}

}  // namespace KhAutoType::detail
