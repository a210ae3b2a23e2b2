// The check of an account's two-factor secret: an otpauth://totp/ address, the form that
// authenticator apps take from a QR code (Key Uri Format).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace KhCsv {

// A Base32 secret as authenticator apps take it: RFC 4648's alphabet in either letter case,
// with or without its padding, of a length that ends on a whole byte.
bool isBase32Secret(std::string_view text);

// An otpauth://totp/ address of at most 4096 bytes whose secret parameter is such a secret,
// with digits (6 to 8), period (1 to 86400 seconds) and algorithm (SHA1, SHA256, SHA512)
// valid where given, and no blank or control character (the address escapes them).
bool isTotpAddress(std::string_view text);

// The text with every %XX replaced by its byte; nothing for a broken escape.
std::optional<std::string> percentDecode(std::string_view text);
// The text with every byte outside the unreserved characters of RFC 3986 as %XX.
std::string percentEncode(std::string_view text);

}  // namespace KhCsv
