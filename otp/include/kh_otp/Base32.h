// Base32 (RFC 4648, the alphabet A-Z 2-7), the form in which sites hand out two-factor
// secrets. Decoding takes the secret as people and authenticator apps write it: in lower
// case, in groups split by spaces, with or without its '=' padding.
#pragma once

#include <botan/secmem.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace KhOtp {

enum class Base32Status {
    Ok,
    BadCharacter,  // a character outside the alphabet, or '=' before the end
};

struct Base32Decoded {
    Base32Status status = Base32Status::Ok;
    size_t position = 0;                  // BadCharacter: the byte offset of the first one refused
    Botan::secure_vector<uint8_t> bytes;  // Ok: the decoded bytes (wiped when destroyed)

    bool ok() const { return status == Base32Status::Ok; }
};

// Bits left over after the last whole byte are dropped, as authenticator apps do, so a
// secret of any length decodes; the empty text decodes to no bytes.
[[nodiscard]] Base32Decoded base32Decode(std::string_view text);

enum class Base32Padding { Omit, Include };

// Upper case, no spaces; padding omitted unless asked for (otpauth addresses go without).
[[nodiscard]] std::string base32Encode(std::span<const uint8_t> bytes, Base32Padding padding = Base32Padding::Omit);

}  // namespace KhOtp
