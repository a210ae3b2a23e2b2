/*
 * Trims, parses, compares and joins texts byte by byte, without regard to the locale. Only the
 * space counts as blank, so a tab is content to isBlank and trimSpaces, and makes toInt32 fail.
 */
#include "Text.h"

#include <charconv>

namespace QX_Language::Text {

bool isBlank(std::string_view s) {
    return s.find_first_not_of(' ') == std::string_view::npos;
}

std::string trimSpaces(std::string_view s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(' ');
    return std::string(s.substr(first, last - first + 1));
}

std::optional<std::int32_t> toInt32(std::string_view s) {
    const std::string t = trimSpaces(s);
    std::string_view v(t);
    // std::from_chars accepts a minus sign but no plus, so " +3 " has to become "3" first.
    if (!v.empty() && v.front() == '+')
        v.remove_prefix(1);
    if (v.empty() || (v.front() == '-' && v.size() == 1) || v.front() == '+')
        return std::nullopt;
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
    // Stopping early is a failure too: "3.5" parses 3 but ends at the full stop, while
    // "99999999999" fails as out of range.
    if (ec != std::errc() || end != v.data() + v.size())
        return std::nullopt;
    return value;
}

std::string lowerAscii(std::string_view s) {
    std::string out(s);
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && lowerAscii(a) == lowerAscii(b);
}

std::string joinLines(const std::vector<std::string> &lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The line break goes between lines only, so there is none after the last.
        if (i > 0)
            out += "\r\n";
        out += lines[i];
    }
    return out;
}

} // namespace QX_Language::Text
