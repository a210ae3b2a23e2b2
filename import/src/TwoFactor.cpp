/*
 * Turns what another program stored as a two-factor secret into an otpauth address, or into
 * nothing when it cannot be read as one. totpAddress returns a valid otpauth address unchanged,
 * reads a text that starts with "key=" through readKeeOtp and leaves the rest to parseTwoFactor.
 * The last two fill the parameters from which a new address is written, with the caller's issuer
 * and account as its label.
 */
#include <kh_import/TwoFactor.h>

#include <kh_otp/Base32.h>
#include <kh_otp/OtpAuth.h>

#include <algorithm>
#include <cctype>
#include <charconv>

namespace KhImport {

namespace {

constexpr KhOtp::Algorithm Algorithms[] = {KhOtp::Algorithm::Sha1, KhOtp::Algorithm::Sha256,
                                           KhOtp::Algorithm::Sha512};

// 80 bits, the least that sites give: a shorter text in the column is more likely a word.
constexpr size_t MinimumBareSecret = 16;

std::string_view trimmed(std::string_view text)
{
    const size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos)
        return {};
    return text.substr(start, text.find_last_not_of(" \t\r\n") - start + 1);
}

// The size test must come first, because std::equal reads as many characters of text as prefix
// has.
bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

// The number must fill the whole text: for "30s" the reading stops at the "s", and the result is
// false although value has been set to 30.
bool readNumber(std::string_view text, int& value)
{
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// KeeOTP's form, as KeePassXC writes it for an entry set up that way: key (Base32), size
// (digits), step (period) and otpHashMode (the algorithm).
bool readKeeOtp(std::string_view value, KhOtp::TotpParameters& parameters)
{
    bool hasKey = false;
    while (!value.empty()) {
        // For "key=A&size=8" the first round takes "key=A" and removes six characters with the
        // "&". The second finds no "&", takes all of "size=8", and the bound on the next line
        // keeps it from removing one character too many.
        const size_t end = std::min(value.find('&'), value.size());
        const std::string_view pair = value.substr(0, end);
        value.remove_prefix(std::min(end + 1, value.size()));
        const size_t equals = pair.find('=');
        if (equals == std::string_view::npos)
            return false;
        const std::string_view key = pair.substr(0, equals);
        const std::string_view text = pair.substr(equals + 1);
        if (key == "key") {
            KhOtp::Base32Decoded secret = KhOtp::base32Decode(text);
            if (!secret.ok() || secret.bytes.empty())
                return false;
            parameters.secret = std::move(secret.bytes);
            hasKey = true;
        } else if (key == "size") {
            // Only the form of the number is checked here. A size of 0 gets through and is turned
            // down later, when formatOtpAuth gives no address for it.
            if (!readNumber(text, parameters.digits))
                return false;
        } else if (key == "step") {
            if (!readNumber(text, parameters.period))
                return false;
        } else if (key == "otpHashMode") {
            // Equal sizes make the prefix test a full comparison without regard to case; without
            // them "SHA2567" would pass as SHA256.
            const auto algorithm = std::find_if(std::begin(Algorithms), std::end(Algorithms), [&](KhOtp::Algorithm a) {
                return text.size() == KhOtp::algorithmName(a).size() && startsWithNoCase(text, KhOtp::algorithmName(a));
            });
            if (algorithm == std::end(Algorithms))
                return false;
            parameters.algorithm = *algorithm;
        }
    }
    return hasKey;
}

}  // namespace

std::optional<std::string> totpAddress(std::string_view value, std::string_view issuer, std::string_view account)
{
    value = trimmed(value);
    // An address is kept as the other program wrote it, with its label and parameters.
    if (startsWithNoCase(value, "otpauth:")) {
        if (KhOtp::parseOtpAuth(value).ok())
            return std::string(value);
        return std::nullopt;
    }
    KhOtp::TotpParameters parameters;
    if (value.starts_with("key=")) {
        if (!readKeeOtp(value, parameters))
            return std::nullopt;
    } else {
        // Spaces and padding do not count towards the minimum: "JBSWY3DPEE======" is 16 characters
        // long but has only 10 letters, so it is refused.
        const auto letters = static_cast<size_t>(
            std::count_if(value.begin(), value.end(), [](char c) { return c != ' ' && c != '\t' && c != '='; }));
        KhOtp::ParseResult parsed = KhOtp::parseTwoFactor(value);
        if (letters < MinimumBareSecret || !parsed.ok())
            return std::nullopt;
        parameters = std::move(parsed.parameters);
    }
    parameters.issuer = std::string(issuer);
    parameters.account = std::string(account);
    std::string address = KhOtp::formatOtpAuth(parameters);
    // A title or user name that an address cannot carry (a control character) is left out.
    if (address.empty()) {
        parameters.issuer.clear();
        parameters.account.clear();
        address = KhOtp::formatOtpAuth(parameters);
    }
    // Still empty without the names means that the fault lies in the secret or the numbers, not in
    // the label.
    if (address.empty())
        return std::nullopt;
    return address;
}

}  // namespace KhImport
