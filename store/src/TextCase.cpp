/*
 * Lower-cases text on two paths: bytes below 0x80 are mapped by plain arithmetic, and from the
 * first higher byte on utf8proc decodes, maps and re-encodes one code point at a time. The
 * in-place form keeps plain ASCII in its own buffer and sends other text through the copying form,
 * then swaps the two buffers.
 */
#include "TextCase.h"

#include <utf8proc.h>

namespace QX_KH::detail {

void toLower(std::string_view text, std::string& out)
{
    out.resize(text.size());
    size_t i = 0;
    // Plain ASCII, by far the common case, maps the same way without the library.
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (static_cast<unsigned char>(c) >= 0x80)
            break;
        out[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
    }
    if (i == text.size())
        return;

    // The rest is appended rather than written by index, because a letter's lower case may take
    // more or fewer bytes than the letter itself.
    out.resize(i);
    const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    while (i < text.size()) {
        utf8proc_int32_t codepoint;
        const utf8proc_ssize_t used = utf8proc_iterate(p + i, static_cast<utf8proc_ssize_t>(text.size() - i), &codepoint);
        // A byte that does not decode is copied alone, so the loop still advances and decoding
        // resumes at the next byte.
        if (used <= 0) {
            out.push_back(text[i]);
            ++i;
            continue;
        }
        utf8proc_uint8_t encoded[4];
        const utf8proc_ssize_t length = utf8proc_encode_char(utf8proc_tolower(codepoint), encoded);
        out.append(reinterpret_cast<const char*>(encoded), static_cast<size_t>(length));
        i += static_cast<size_t>(used);
    }
}

void toLowerInPlace(std::string& text, std::string& spare)
{
    // Two simple passes over plain ASCII, each of which the compiler can vectorize.
    unsigned char high = 0;
    for (const char c : text)
        high |= static_cast<unsigned char>(c);
    if (high >= 0x80) {
        toLower(text, spare);
        text.swap(spare);
        return;
    }
    for (char& c : text)
        c = static_cast<char>(c + ((c >= 'A' && c <= 'Z') ? 'a' - 'A' : 0));
}

}  // namespace QX_KH::detail
