#include <kh_csv/TwoFactorAddress.h>

#include <algorithm>
#include <cctype>
#include <charconv>

namespace KhCsv {

namespace {

constexpr std::string_view Prefix = "otpauth://totp/";
// The bounds of the two-factor library's reader, so that whatever passes here it reads too.
constexpr size_t MaximumAddressBytes = 4096;

bool equalNoCase(std::string_view a, std::string_view b)
{
    // The sizes must agree first, because std::equal would otherwise read past the end of b. The
    // casts keep bytes above 0x7F from reaching tolower as negative numbers, which is undefined.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool numberWithin(std::string_view text, unsigned low, unsigned high)
{
    unsigned value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be the number: "06" passes as 6, while "6x" stops early and is refused,
    // as are a sign, a blank and a value too large for unsigned.
    return !text.empty() && result.ec == std::errc() && result.ptr == text.data() + text.size() && value >= low &&
           value <= high;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// One parameter of the query; false when its value does not pass.
bool parameterValid(std::string_view key, std::string_view value, bool& hasSecret)
{
    const auto decoded = percentDecode(value);
    if (!decoded)
        return false;
    if (key == "secret") {
        // A repeated secret is allowed if each one is valid; a bad one refuses the address even
        // after a good one.
        hasSecret = hasSecret || isBase32Secret(*decoded);
        return isBase32Secret(*decoded);
    }
    if (key == "digits")
        return numberWithin(*decoded, 6, 8);
    if (key == "period")
        return numberWithin(*decoded, 1, 86400);
    if (key == "algorithm")
        return equalNoCase(*decoded, "SHA1") || equalNoCase(*decoded, "SHA256") || equalNoCase(*decoded, "SHA512");
    // Other keys, such as issuer, pass with any value whose escapes decode.
    return true;
}

}  // namespace

bool isBase32Secret(std::string_view text)
{
    const size_t padded = text.size();
    while (!text.empty() && text.back() == '=')
        text.remove_suffix(1);
    // Padding is optional, but once present it must fill the last group of eight: "MZXW6==="
    // passes, "MZXW6=" does not.
    if (padded != text.size() && padded % 8 != 0)
        return false;
    // A remainder of 1, 3 or 6 characters holds no whole byte.
    const size_t rest = text.size() % 8;
    if (text.empty() || rest == 1 || rest == 3 || rest == 6)
        return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '2' && c <= '7');
    });
}

bool isTotpAddress(std::string_view text)
{
    if (text.size() > MaximumAddressBytes || text.size() < Prefix.size() ||
        !equalNoCase(text.substr(0, Prefix.size()), Prefix))
        return false;
    // Blanks and control characters must come as escapes, so "%20" passes here and a plain space
    // does not.
    if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) <= 0x20; }))
        return false;
    const size_t query = text.find('?');
    if (query == std::string_view::npos || !percentDecode(text.substr(Prefix.size(), query - Prefix.size())))
        return false;
    std::string_view rest = text.substr(query + 1);
    bool hasSecret = false;
    while (!rest.empty()) {
        // Pairs are split before decoding, so an escaped "%26" stays inside its value. Without a
        // further '&', find gives npos and min turns it into the rest's length.
        const size_t end = std::min(rest.find('&'), rest.size());
        const std::string_view pair = rest.substr(0, end);
        const size_t equals = pair.find('=');
        if (equals != std::string_view::npos && !parameterValid(pair.substr(0, equals), pair.substr(equals + 1), hasSecret))
            return false;
        // The last pair has no '&' to skip, and removing more than the view holds is undefined.
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return hasSecret;
}

std::optional<std::string> percentDecode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Two digits must follow: "%41" has i + 2 = 2 within its size of 3, "%4" does not.
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

std::string percentEncode(std::string_view text)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Shifting a negative char would index outside Hex; as unsigned, 0xC3 gives "%C3".
        const auto byte = static_cast<unsigned char>(c);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += Hex[byte >> 4];
            out += Hex[byte & 15];
        }
    }
    return out;
}

}  // namespace KhCsv
