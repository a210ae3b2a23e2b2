#include "TwoFactorEntry.h"

#include <kh_otp/Codes.h>

namespace Keyhold {
namespace {

// A longer name is no label that an authenticator could show in a line.
constexpr size_t MaxLabel = 200;

std::string_view trimmed(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool isAddress(std::string_view text)
{
    constexpr std::string_view scheme = "otpauth:";
    text = trimmed(text);
    if (text.size() < scheme.size())
        return false;
    for (size_t i = 0; i < scheme.size(); ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (c != scheme[i])
            return false;
    }
    return true;
}

std::string label(std::string_view text)
{
    text = trimmed(text);
    return text.size() <= MaxLabel ? std::string(text) : std::string();
}

} // namespace

TwoFactorEntry readTwoFactorEntry(std::string_view text, std::string_view description, std::string_view accountName)
{
    KhOtp::ParseResult parsed = KhOtp::parseTwoFactor(text);
    TwoFactorEntry entry;
    entry.status = parsed.status;
    if (!parsed.ok())
        return entry;
    if (!isAddress(text)) {
        parsed.parameters.issuer = label(description);
        parsed.parameters.account = label(accountName);
        entry.address = KhOtp::formatOtpAuth(parsed.parameters);
        if (!entry.address.empty())
            return entry;
        // A name with control characters: the secret counts, not the label.
        parsed.parameters.issuer.clear();
        parsed.parameters.account.clear();
    }
    entry.address = KhOtp::formatOtpAuth(parsed.parameters);
    // Percent escapes can make the canonical form of a long address longer than the bound.
    if (entry.address.empty())
        entry.status = KhOtp::ParseStatus::TooLong;
    return entry;
}

CurrentCode currentCode(const KhOtp::TotpParameters &parameters, int64_t unixTime)
{
    CurrentCode current;
    current.code = KhOtp::totpCode(parameters, unixTime);
    if (!current.code.empty())
        current.secondsLeft = KhOtp::secondsLeft(parameters.period, unixTime);
    return current;
}

std::string groupedCode(std::string_view code)
{
    if (code.size() < 2)
        return std::string(code);
    const size_t first = code.size() / 2;
    return std::string(code.substr(0, first)) + ' ' + std::string(code.substr(first));
}

} // namespace Keyhold
