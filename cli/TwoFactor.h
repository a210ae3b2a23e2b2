// Two-factor secrets as kh-cli reads and shows them: what the user types becomes the
// canonical otpauth://totp/ address that an account keeps, as Keyhold's editor makes it.
#pragma once

#include <kh_otp/OtpAuth.h>

#include <string>
#include <string_view>

namespace KhCli {

// Why a two-factor secret is refused, as the end of a sentence.
std::string twoFactorRefusal(KhOtp::ParseStatus status);

// The address to keep for an otpauth address or a bare Base32 secret; a bare secret takes
// the account's description as the issuer and its name as the account (when clean text of
// a sensible length). A failure naming the reason for anything else.
std::string twoFactorAddress(std::string_view typed, std::string_view description, std::string_view accountName);

}  // namespace KhCli
