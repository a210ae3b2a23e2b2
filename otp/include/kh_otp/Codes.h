// One-time codes: HOTP (RFC 4226) and TOTP (RFC 6238, the time-based codes of
// authenticator apps). A code is a function of the secret and a time that the caller
// passes in: nothing here reads a clock.
#pragma once

#include <kh_otp/OtpAuth.h>

#include <cstdint>
#include <span>
#include <string>

namespace KhOtp {

// The code for the counter, zero-padded to the digits; empty when the secret is empty,
// the digits are out of MinDigits..MaxDigits or the algorithm is none of the three.
[[nodiscard]] std::string hotpCode(std::span<const uint8_t> secret, uint64_t counter,
                                   Algorithm algorithm = Algorithm::Sha1, int digits = DefaultDigits);

// The period's number that a unix time falls in (times before 1970 count as 1970);
// 0 when the period is out of MinPeriod..MaxPeriod.
[[nodiscard]] uint64_t totpCounter(int period, int64_t unixTime);

// The code at a unix time (seconds); empty when the parameters are out of their ranges.
[[nodiscard]] std::string totpCode(const TotpParameters& parameters, int64_t unixTime);

// Seconds until the code of a unix time gives way to the next one: from the period
// (at the period's first second) down to 1 (at its last); 0 for a period out of range.
[[nodiscard]] int secondsLeft(int period, int64_t unixTime);

}  // namespace KhOtp
