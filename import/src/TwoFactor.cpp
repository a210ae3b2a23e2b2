#include <kh_import/TwoFactor.h>

#include <kh_csv/ExtrasCheck.h>
#include <kh_csv/TwoFactorAddress.h>

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

namespace KhImport {

namespace {

// 80 bits, the least that sites give: a shorter text in the column is more likely a word.
constexpr size_t MinimumBareSecret = 16;

std::string_view trimmed(std::string_view text)
{
    const size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos)
        return {};
    return text.substr(start, text.find_last_not_of(" \t\r\n") - start + 1);
}

// The secret as an address carries it: upper case, no blanks, no padding.
std::string normalisedSecret(std::string_view text)
{
    std::string secret;
    for (const char c : text) {
        if (c != ' ' && c != '\t')
            secret += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    while (!secret.empty() && secret.back() == '=')
        secret.pop_back();
    return secret;
}

std::string address(const std::string& secret, std::string_view issuer, std::string_view account,
                    const std::vector<std::pair<std::string_view, std::string>>& parameters)
{
    std::string label = KhCsv::percentEncode(issuer);
    if (!issuer.empty() && !account.empty())
        label += ':';
    label += KhCsv::percentEncode(account);
    std::string text = "otpauth://totp/" + label + "?secret=" + secret;
    if (!issuer.empty())
        text += "&issuer=" + KhCsv::percentEncode(issuer);
    for (const auto& [key, value] : parameters)
        text += "&" + std::string(key) + "=" + KhCsv::percentEncode(value);
    return text;
}

// KeeOTP's form, as KeePassXC writes it for an entry set up that way.
std::optional<std::string> fromKeeOtp(std::string_view value, std::string_view issuer, std::string_view account)
{
    static constexpr std::pair<std::string_view, std::string_view> Names[] = {
        {"size", "digits"}, {"step", "period"}, {"otpHashMode", "algorithm"}};
    std::string secret;
    std::vector<std::pair<std::string_view, std::string>> parameters;
    while (!value.empty()) {
        const size_t end = std::min(value.find('&'), value.size());
        const std::string_view pair = value.substr(0, end);
        value.remove_prefix(std::min(end + 1, value.size()));
        const size_t equals = pair.find('=');
        if (equals == std::string_view::npos)
            return std::nullopt;
        const std::string_view key = pair.substr(0, equals);
        auto decoded = KhCsv::percentDecode(pair.substr(equals + 1));
        if (!decoded) {
            KhCsv::wipe(secret);
            return std::nullopt;
        }
        if (key == "key") {
            KhCsv::wipe(secret);
            secret = normalisedSecret(*decoded);
        }
        for (const auto& [keeName, name] : Names) {
            if (key == keeName)
                parameters.emplace_back(name, *decoded);
        }
        KhCsv::wipe(*decoded);
    }
    std::optional<std::string> made;
    if (KhCsv::isBase32Secret(secret))
        made = address(secret, issuer, account, parameters);
    KhCsv::wipe(secret);
    return made;
}

}  // namespace

std::optional<std::string> totpAddress(std::string_view value, std::string_view issuer, std::string_view account)
{
    value = trimmed(value);
    std::optional<std::string> made;
    if (value.size() >= 10 && std::equal(value.begin(), value.begin() + 10, "otpauth://", [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == b;
        })) {
        made = std::string(value);
    } else if (value.starts_with("key=")) {
        made = fromKeeOtp(value, issuer, account);
    } else {
        std::string secret = normalisedSecret(value);
        if (secret.size() >= MinimumBareSecret && KhCsv::isBase32Secret(secret))
            made = address(secret, issuer, account, {});
        KhCsv::wipe(secret);
    }
    if (made && !KhCsv::isTotpAddress(*made)) {
        KhCsv::wipe(*made);
        made.reset();
    }
    return made;
}

}  // namespace KhImport
