// What a user enters as an account's two-factor secret, turned into what the account keeps
// (the canonical otpauth://totp/ address), and the code that it gives. No Qt, so that it is
// tested as a table.
#pragma once

#include <kh_otp/OtpAuth.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace Keyhold {

using TwoFactorEntry = KhOtp::EnteredSecret;

// The account's description is the issuer, its name the account (KhOtp::enterTwoFactor).
[[nodiscard]] TwoFactorEntry readTwoFactorEntry(std::string_view text, std::string_view description,
                                                std::string_view accountName);

// The code at a unix time and the seconds it stays; an empty code when the parameters are
// out of their ranges.
struct CurrentCode {
    std::string code;
    int secondsLeft = 0;
};
[[nodiscard]] CurrentCode currentCode(const KhOtp::TotpParameters &parameters, int64_t unixTime);

// The wait from a time (milliseconds since 1970) until just after the next whole second,
// when the seconds left of a shown code change.
[[nodiscard]] int millisecondsToNextSecond(int64_t unixMilliseconds);

// The code in two groups split by a blank, as authenticator apps show it ("123 456",
// "1234 5678"; of an odd number of digits the second group is the longer).
[[nodiscard]] std::string groupedCode(std::string_view code);

} // namespace Keyhold
