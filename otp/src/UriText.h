// The text rules of otpauth addresses: percent escapes and which decoded texts may be
// shown (labels and issuers come from outside: a QR code, a pasted address).
#pragma once

#include <botan/secmem.h>

#include <string>
#include <string_view>

namespace KhOtp {

// Appends the text with its %XX escapes decoded (and '+' read as a space when asked:
// the query's convention). False on a broken escape; out then holds part of the text.
[[nodiscard]] bool percentDecode(std::string_view text, bool plusIsSpace, Botan::secure_vector<char>& out);

// Appends the text with every byte but the unreserved ones (A-Z a-z 0-9 - . _ ~) escaped.
void percentEncode(std::string_view text, std::string& out);

// Valid UTF-8 (no overlong forms, no surrogates) holding no control character (C0, DEL, C1).
[[nodiscard]] bool isCleanText(std::string_view text);

}  // namespace KhOtp
