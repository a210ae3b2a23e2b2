// The two-factor secret of a foreign export's row as the otpauth://totp/ address that an
// account keeps.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace KhImport {

// An otpauth://totp/ address that the two-factor library reads, as it is; a bare Base32 secret
// of at least 16 characters (with the blanks and letter case that sites show it in) or
// KeeOTP's "key=SECRET&size=6&step=30" form made into the library's address, labelled
// "issuer:account". Nothing for any other value (an otpauth://hotp/ or steam:// secret, a
// secret that is no Base32, digits the library does not take), which the import keeps as a
// hidden custom field.
std::optional<std::string> totpAddress(std::string_view value, std::string_view issuer, std::string_view account);

}  // namespace KhImport
