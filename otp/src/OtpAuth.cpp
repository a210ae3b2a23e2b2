#include <kh_otp/OtpAuth.h>

#include <kh_otp/Base32.h>

#include "UriText.h"

#include <botan/mem_ops.h>

#include <algorithm>
#include <charconv>
#include <optional>

namespace KhOtp {

namespace {

constexpr std::string_view Scheme = "otpauth://";

// ASCII only and independent of the locale; other bytes, such as those of UTF-8, pass unchanged.
char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && equalsNoCase(text.substr(0, prefix.size()), prefix);
}

std::string_view trimBlanks(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The query's values as written (still escaped); the first of each name counts.
struct Query {
    // An absent value and an empty one differ: without a secret parameter the result is
    // MissingSecret, while one with nothing after its equals sign counts as present. The views
    // point into the parsed address, which must outlive them.
    std::optional<std::string_view> secret;
    std::optional<std::string_view> issuer;
    std::optional<std::string_view> algorithm;
    std::optional<std::string_view> digits;
    std::optional<std::string_view> period;

    void take(std::string_view pair)
    {
        const size_t equals = pair.find('=');
        // Without an equals sign find gives npos, and the whole pair is then the name, with an
        // empty value.
        const std::string_view name = pair.substr(0, equals);
        const std::string_view value = equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1);
        for (const auto& [known, slot] : {std::pair{"secret", &secret}, std::pair{"issuer", &issuer},
                                   std::pair{"algorithm", &algorithm}, std::pair{"digits", &digits},
                                   std::pair{"period", &period}}) {
            // A slot already filled is kept, even when its value is empty; unknown names match no
            // slot and are passed over.
            if (equalsNoCase(name, known) && !*slot)
                *slot = value;
        }
    }
};

Query splitQuery(std::string_view query)
{
    Query result;
    while (!query.empty()) {
        const size_t amp = query.find('&');
        result.take(query.substr(0, amp));
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    }
    return result;
}

// A decoded text that may be shown: clean UTF-8.
bool decodeText(std::string_view raw, bool plusIsSpace, std::string& out)
{
    Botan::secure_vector<char> decoded;
    if (!percentDecode(raw, plusIsSpace, decoded))
        return false;
    const std::string_view text(decoded.data(), decoded.size());
    if (!isCleanText(text))
        return false;
    out.assign(text);
    return true;
}

// The label is "account", "Issuer:account" or "Issuer: account"; the issuer parameter,
// when given, wins over the prefix, and may itself hold a colon.
ParseStatus readLabel(std::string_view rawLabel, std::optional<std::string_view> rawIssuer, TotpParameters& out)
{
    std::string label;
    std::string issuer;
    // A plus stands for a space in the query but for itself in the label, hence the two flags.
    if (!decodeText(rawLabel, false, label) || (rawIssuer && !decodeText(*rawIssuer, true, issuer)))
        return ParseStatus::BadText;
    std::string_view account = label;
    std::string_view prefix;
    // The whole issuer is tried first, as it may hold a colon: with issuer "A:B" the label
    // "A:B:joe" gives the account "joe", where the first colon would give "B:joe".
    if (!issuer.empty() && label.size() > issuer.size() && label.starts_with(issuer) && label[issuer.size()] == ':') {
        prefix = std::string_view(label).substr(0, issuer.size());
        account.remove_prefix(issuer.size() + 1);
    } else if (const size_t colon = label.find(':'); colon != std::string::npos) {
        prefix = std::string_view(label).substr(0, colon);
        account.remove_prefix(colon + 1);
    }
    while (!account.empty() && account.front() == ' ')
        account.remove_prefix(1);
    out.account.assign(account);
    out.issuer = issuer.empty() ? std::string(prefix) : issuer;
    return ParseStatus::Ok;
}

ParseStatus readSecret(std::string_view text, Botan::secure_vector<uint8_t>& out)
{
    Base32Decoded decoded = base32Decode(text);
    if (!decoded.ok())
        return ParseStatus::SecretNotBase32;
    // Text too short for a full byte, such as a single character, decodes without a bad character
    // but to nothing, and is turned down here.
    if (decoded.bytes.empty())
        return ParseStatus::EmptySecret;
    out = std::move(decoded.bytes);
    return ParseStatus::Ok;
}

ParseStatus readEscapedSecret(std::optional<std::string_view> raw, Botan::secure_vector<uint8_t>& out)
{
    if (!raw)
        return ParseStatus::MissingSecret;
    Botan::secure_vector<char> text;
    // A plus becomes a space here, which base32Decode skips, so a secret written in groups can be
    // read.
    if (!percentDecode(*raw, true, text))
        return ParseStatus::BadText;
    return readSecret(std::string_view(text.data(), text.size()), out);
}

// Absent: the default stays.
bool readAlgorithm(std::optional<std::string_view> raw, Algorithm& out)
{
    if (!raw)
        return true;
    Botan::secure_vector<char> decoded;
    if (!percentDecode(*raw, true, decoded))
        return false;
    const std::string_view name(decoded.data(), decoded.size());
    for (const auto& [written, algorithm] :
         {std::pair{"SHA1", Algorithm::Sha1}, std::pair{"SHA-1", Algorithm::Sha1}, std::pair{"SHA256", Algorithm::Sha256},
          std::pair{"SHA-256", Algorithm::Sha256}, std::pair{"SHA512", Algorithm::Sha512},
          std::pair{"SHA-512", Algorithm::Sha512}}) {
        if (equalsNoCase(name, written)) {
            out = algorithm;
            return true;
        }
    }
    // An unknown name is refused and not replaced by the default, which would give wrong codes
    // without a word.
    return false;
}

// Absent: the default stays. Only plain decimal digits count as a number.
bool readNumber(std::optional<std::string_view> raw, int smallest, int largest, int& out)
{
    if (!raw)
        return true;
    const std::string_view text = *raw;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that is no digit, so the end is checked: "6x" fails.
    // It would take a minus sign, hence the separate test, and it reports overflow as an error.
    // The text is not unescaped, so "%36" fails as well.
    if (text.empty() || text.front() == '-' || error != std::errc() || end != text.data() + text.size() ||
        value < smallest || value > largest)
        return false;
    out = value;
    return true;
}

// The order settles which problem is reported when there are several: the secret comes before the
// algorithm, digits and period.
ParseStatus readQuery(const Query& query, TotpParameters& out)
{
    if (const ParseStatus status = readEscapedSecret(query.secret, out.secret); status != ParseStatus::Ok)
        return status;
    if (!readAlgorithm(query.algorithm, out.algorithm))
        return ParseStatus::UnknownAlgorithm;
    if (!readNumber(query.digits, MinDigits, MaxDigits, out.digits))
        return ParseStatus::DigitsOutOfRange;
    if (!readNumber(query.period, MinPeriod, MaxPeriod, out.period))
        return ParseStatus::PeriodOutOfRange;
    return ParseStatus::Ok;
}

ParseResult failed(ParseStatus status)
{
    ParseResult result;
    result.status = status;
    return result;
}

}  // namespace

ParseResult parseOtpAuth(std::string_view address)
{
    // Measured before trimming, so blanks around the address count towards the bound.
    if (address.size() > MaxAddressLength)
        return failed(ParseStatus::TooLong);
    address = trimBlanks(address);
    if (!startsWithNoCase(address, Scheme))
        return failed(ParseStatus::NotOtpAuth);
    std::string_view rest = address.substr(Scheme.size());
    rest = rest.substr(0, rest.find('#'));
    // npos is the largest size_t, so min picks whichever mark exists or comes first: in
    // "totp/x?secret=A" and "totp?secret=A" the type ends at 4, and in the second the label is
    // empty.
    const size_t typeEnd = std::min(rest.find('/'), rest.find('?'));
    const std::string_view type = rest.substr(0, typeEnd);
    if (equalsNoCase(type, "hotp"))
        return failed(ParseStatus::HotpNotSupported);
    if (!equalsNoCase(type, "totp"))
        return failed(ParseStatus::NotOtpAuth);
    rest = typeEnd == std::string_view::npos ? std::string_view() : rest.substr(typeEnd);
    if (rest.starts_with('/'))
        rest.remove_prefix(1);
    const size_t question = rest.find('?');
    const std::string_view label = rest.substr(0, question);
    const Query query = splitQuery(question == std::string_view::npos ? std::string_view() : rest.substr(question + 1));

    ParseResult result;
    result.status = readLabel(label, query.issuer, result.parameters);
    if (result.status == ParseStatus::Ok)
        result.status = readQuery(query, result.parameters);
    // After a failure no half-filled parameters go out: the secret may already be in them when the
    // digits or the period turn out bad.
    if (!result.ok())
        result.parameters = {};
    return result;
}

ParseResult parseTwoFactor(std::string_view text)
{
    if (text.size() > MaxAddressLength)
        return failed(ParseStatus::TooLong);
    text = trimBlanks(text);
    // The shorter prefix catches a malformed address such as "otpauth:totp", which is then
    // reported as NotOtpAuth and not as bad Base32.
    if (startsWithNoCase(text, "otpauth:"))
        return parseOtpAuth(text);
    ParseResult result;
    result.status = readSecret(text, result.parameters.secret);
    return result;
}

// An empty result means that the parameters are out of range, hold unclean text or make too long
// an address; the caller cannot tell these apart.
std::string formatOtpAuth(const TotpParameters& parameters)
{
    if (parameters.secret.empty() || parameters.digits < MinDigits || parameters.digits > MaxDigits ||
        parameters.period < MinPeriod || parameters.period > MaxPeriod || !isCleanText(parameters.issuer) ||
        !isCleanText(parameters.account))
        return {};
    std::string label;
    percentEncode(parameters.issuer, label);
    // A colon after an empty issuer keeps a colon in the account from being read as the prefix's end.
    if (!parameters.issuer.empty() || parameters.account.find(':') != std::string::npos)
        label.push_back(':');
    percentEncode(parameters.account, label);
    std::string tail;
    if (!parameters.issuer.empty()) {
        tail += "&issuer=";
        percentEncode(parameters.issuer, tail);
    }
    // These are written even when they equal the defaults, so the address does not depend on those
    // of its reader.
    tail += "&algorithm=";
    tail += algorithmName(parameters.algorithm);
    tail += "&digits=" + std::to_string(parameters.digits);
    tail += "&period=" + std::to_string(parameters.period);

    constexpr std::string_view Head = "otpauth://totp/";
    constexpr std::string_view SecretName = "?secret=";
    // Characters without padding, rounded up: 10 bytes are 80 bits and (80 + 4) / 5 = 16
    // characters; 1 byte gives 12 / 5 = 2.
    const size_t secretLength = (parameters.secret.size() * 8 + 4) / 5;
    const size_t length = Head.size() + label.size() + SecretName.size() + secretLength + tail.size();
    if (length > MaxAddressLength)
        return {};
    // Sized before the secret goes in, so that no copy of it is left behind by a reallocation.
    std::string address;
    address.reserve(length);
    address.append(Head).append(label).append(SecretName);
    std::string secret = base32Encode(parameters.secret);
    address.append(secret).append(tail);
    // A std::string does not wipe its memory when it goes, so the encoded copy is cleared by hand.
    Botan::secure_scrub_memory(secret.data(), secret.size());
    return address;
}

EnteredSecret enterTwoFactor(std::string_view text, std::string_view issuer, std::string_view account)
{
    ParseResult parsed = parseTwoFactor(text);
    EnteredSecret entered;
    entered.status = parsed.status;
    if (!parsed.ok())
        return entered;
    // An address brings its own names; the issuer and account passed in are used for a bare secret
    // only.
    if (!startsWithNoCase(trimBlanks(text), "otpauth:")) {
        const auto label = [](std::string_view name) {
            name = trimBlanks(name);
            // A name that is too long is left out whole; a cut could split a UTF-8 character.
            return name.size() <= MaxEnteredLabel ? std::string(name) : std::string();
        };
        parsed.parameters.issuer = label(issuer);
        parsed.parameters.account = label(account);
        entered.address = formatOtpAuth(parsed.parameters);
        if (!entered.address.empty())
            return entered;
        // A name with control characters: the secret counts, not the label.
        parsed.parameters.issuer.clear();
        parsed.parameters.account.clear();
    }
    entered.address = formatOtpAuth(parsed.parameters);
    // Percent escapes can make the canonical form of a long address longer than the bound.
    if (entered.address.empty())
        entered.status = ParseStatus::TooLong;
    return entered;
}

// Each name is one that readAlgorithm accepts, which lets an address from formatOtpAuth be read
// back.
std::string_view algorithmName(Algorithm algorithm)
{
    switch (algorithm) {
    case Algorithm::Sha1:
        return "SHA1";
    case Algorithm::Sha256:
        return "SHA256";
    case Algorithm::Sha512:
        return "SHA512";
    }
    return "SHA1";
}

// Without a default label a compiler can warn when a new status has no key; the last return serves
// values outside the enumeration.
std::string_view parseStatusKey(ParseStatus status)
{
    switch (status) {
    case ParseStatus::Ok:
        return "ok";
    case ParseStatus::NotOtpAuth:
        return "not-otpauth";
    case ParseStatus::HotpNotSupported:
        return "hotp-not-supported";
    case ParseStatus::TooLong:
        return "too-long";
    case ParseStatus::BadText:
        return "bad-text";
    case ParseStatus::MissingSecret:
        return "missing-secret";
    case ParseStatus::SecretNotBase32:
        return "secret-not-base32";
    case ParseStatus::EmptySecret:
        return "empty-secret";
    case ParseStatus::UnknownAlgorithm:
        return "unknown-algorithm";
    case ParseStatus::DigitsOutOfRange:
        return "digits-out-of-range";
    case ParseStatus::PeriodOutOfRange:
        return "period-out-of-range";
    }
    return "not-otpauth";
}

}  // namespace KhOtp
