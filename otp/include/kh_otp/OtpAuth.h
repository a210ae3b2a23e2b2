// Two-factor (TOTP) parameters and the otpauth://totp/ addresses that carry them, the
// form that sites show as a QR code and that an account keeps. Sites write these
// addresses loosely: parameters in any order, names of algorithms in any case, the
// issuer in the label ("Issuer:account"), in a parameter, or both.
#pragma once

#include <botan/secmem.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace KhOtp {

enum class Algorithm { Sha1, Sha256, Sha512 };

inline constexpr int MinDigits = 6;
inline constexpr int MaxDigits = 8;
inline constexpr int DefaultDigits = 6;
// Seconds. A day at most: longer periods serve no two-factor scheme and hint at a typo.
inline constexpr int MinPeriod = 1;
inline constexpr int MaxPeriod = 86400;
inline constexpr int DefaultPeriod = 30;
// Bytes. Real addresses stay under a few hundred; the bound leaves room for long labels
// and extra parameters (an image address, say) while keeping outside input small.
inline constexpr size_t MaxAddressLength = 4096;

struct TotpParameters {
    Botan::secure_vector<uint8_t> secret;  // the shared key, wiped when destroyed
    Algorithm algorithm = Algorithm::Sha1;
    int digits = DefaultDigits;
    int period = DefaultPeriod;  // seconds
    std::string issuer;          // UTF-8; empty when the address names none
    std::string account;         // UTF-8; empty when the address names none
};

enum class ParseStatus {
    Ok,
    NotOtpAuth,        // not an otpauth://totp/ address (another scheme, type or form)
    HotpNotSupported,  // a counter-based otpauth://hotp/ address: not supported
    TooLong,           // longer than MaxAddressLength bytes
    BadText,           // a broken percent escape, or a label or issuer that is not UTF-8 without control characters
    MissingSecret,     // no secret parameter
    SecretNotBase32,   // the secret holds a character outside Base32 (spaces and '=' padding aside)
    EmptySecret,       // the secret decodes to no bytes
    UnknownAlgorithm,  // algorithm is not SHA1, SHA256 or SHA512
    DigitsOutOfRange,  // digits is not a number from MinDigits to MaxDigits
    PeriodOutOfRange,  // period is not a number of seconds from MinPeriod to MaxPeriod
};

struct ParseResult {
    ParseStatus status = ParseStatus::NotOtpAuth;
    TotpParameters parameters;  // only when ok()

    bool ok() const { return status == ParseStatus::Ok; }
};

// An otpauth://totp/LABEL?secret=...&issuer=...&algorithm=...&digits=...&period=...
// address (scheme and type in any case, blanks at either end ignored). The issuer
// parameter wins over the label's prefix; parameters not named here are ignored, and of
// a parameter given twice the first counts. In the query '+' stands for a space.
[[nodiscard]] ParseResult parseOtpAuth(std::string_view address);

// What a user enters as an account's two-factor secret: an otpauth address, or a bare
// Base32 secret, which takes SHA1, 6 digits and 30 seconds.
[[nodiscard]] ParseResult parseTwoFactor(std::string_view text);

// The canonical address of the parameters, every parameter written out, so that a bare
// secret is kept as an address; parseOtpAuth reads it back to the same parameters
// (blanks at the start of the account aside). Empty when the parameters could not be
// read back: no secret, digits or period out of range, a text with control characters,
// or an address over MaxAddressLength.
[[nodiscard]] std::string formatOtpAuth(const TotpParameters& parameters);

// What an account keeps of a two-factor secret that a user enters: its canonical address.
// An otpauth address keeps its own label. A bare Base32 secret has none: it takes the issuer
// and account given (the account's description and name), each trimmed and only when it is
// clean text of at most MaxEnteredLabel bytes, so that the address names what it is for.
struct EnteredSecret {
    ParseStatus status = ParseStatus::NotOtpAuth;
    std::string address;  // ok(): the canonical address to keep

    bool ok() const { return status == ParseStatus::Ok; }
};
inline constexpr size_t MaxEnteredLabel = 200;
[[nodiscard]] EnteredSecret enterTwoFactor(std::string_view text, std::string_view issuer, std::string_view account);

// "SHA1", "SHA256", "SHA512": the names the addresses use.
[[nodiscard]] std::string_view algorithmName(Algorithm algorithm);

// A stable lower-case key of the status, for messages and logs: "ok", "not-otpauth",
// "hotp-not-supported", "too-long", "bad-text", "missing-secret", "secret-not-base32",
// "empty-secret", "unknown-algorithm", "digits-out-of-range", "period-out-of-range".
[[nodiscard]] std::string_view parseStatusKey(ParseStatus status);

}  // namespace KhOtp
