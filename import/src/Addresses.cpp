/*
 * Splits an address field that may hold several addresses parted by commas, and finds the host of
 * one address. A comma may also belong to an address, so splitAddresses asks startsWithScheme and
 * startsWithHost about the text after each comma, and starts a new address just where one of them
 * recognises a beginning or the piece is blank. hostOf takes an address apart by its punctuation
 * and does not check that what remains is a valid host. No state is kept between calls.
 */
#include <kh_import/Addresses.h>

#include <algorithm>
#include <charconv>

namespace KhImport {

namespace {

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string_view trimmed(std::string_view text)
{
    const size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos)
        return {};
    return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

bool startsWithScheme(std::string_view text)
{
    if (text.empty() || !isLetter(text[0]))
        return false;
    const auto end = std::find_if_not(text.begin() + 1, text.end(), [](char c) {
        return isLetter(c) || isDigit(c) || c == '+' || c == '-' || c == '.';
    });
    return text.substr(static_cast<size_t>(end - text.begin())).starts_with("://");
}

// Takes four runs of one to three digits, each up to 255. The last part runs to the end of the
// text, so "1.2.3.4.5" fails: its last part is "4.5", and the number read stops at the dot.
bool isIpv4(std::string_view host)
{
    for (int part = 0; part < 4; ++part) {
        const size_t dot = part < 3 ? host.find('.') : host.size();
        if (dot == std::string_view::npos || dot == 0 || dot > 3)
            return false;
        unsigned value = 0;
        const auto result = std::from_chars(host.data(), host.data() + dot, value);
        if (result.ptr != host.data() + dot || value > 255)
            return false;
        host.remove_prefix(std::min(dot + 1, host.size()));
    }
    return true;
}

// A dotted name whose last label is a top-level domain of letters: "example.com", "www.a.io".
bool isDomainName(std::string_view host)
{
    size_t labels = 0;
    std::string_view last;
    while (true) {
        const size_t dot = host.find('.');
        const std::string_view label = host.substr(0, dot);
        if (label.empty() || label.front() == '-' || label.back() == '-' ||
            !std::all_of(label.begin(), label.end(), [](char c) { return isLetter(c) || isDigit(c) || c == '-'; }))
            return false;
        ++labels;
        last = label;
        if (dot == std::string_view::npos)
            break;
        host.remove_prefix(dot + 1);
    }
    // At least two labels and a last one of two or more letters keep plain words and numbers from
    // counting as hosts: "y" has one label, and "1.5" ends in a digit.
    return labels >= 2 && last.size() >= 2 && std::all_of(last.begin(), last.end(), isLetter);
}

bool startsWithHost(std::string_view text)
{
    const std::string_view host = text.substr(0, text.find_first_of("/?#:"));
    return host == "localhost" || isIpv4(host) || isDomainName(host);
}

}  // namespace

std::vector<std::string> splitAddresses(std::string_view field)
{
    std::vector<std::string> addresses;
    std::string current;
    size_t start = 0;
    for (;;) {
        const size_t comma = field.find(',', start);
        const std::string_view piece = field.substr(start, comma == std::string_view::npos ? comma : comma - start);
        const std::string_view next = trimmed(piece);
        // A blank piece ends an address too: no address ends or starts with a comma.
        if (start > 0 && (next.empty() || startsWithScheme(next) || startsWithHost(next))) {
            if (!trimmed(current).empty())
                addresses.emplace_back(trimmed(current));
            current.clear();
        } else if (start > 0 && !current.empty()) {
            current += ',';
        }
        if (!next.empty())
            current += piece;
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    if (!trimmed(current).empty())
        addresses.emplace_back(trimmed(current));
    return addresses;
}

std::string hostOf(std::string_view address)
{
    address = trimmed(address);
    if (const auto scheme = address.find("://"); scheme != std::string_view::npos)
        address.remove_prefix(scheme + 3);
    address = address.substr(0, address.find_first_of("/?#"));
    if (const auto at = address.rfind('@'); at != std::string_view::npos)
        address.remove_prefix(at + 1);
    // A port follows the host, except inside the brackets of an IPv6 address.
    const size_t colon = address.rfind(':');
    if (colon != std::string_view::npos && address.find(']', colon) == std::string_view::npos)
        address = address.substr(0, colon);
    return std::string(address);
}

}  // namespace KhImport
