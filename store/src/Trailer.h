// The trailer that follows the eighth item of a password file: the file's salt, the
// cost of its key derivation, room for typed sections, and a seal over the whole file.
// docs/FORMAT.md describes its bytes.
#pragma once

#include "crypto/CipherEngine.h"

#include <botan/secmem.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace QX_KH::detail {

inline constexpr size_t SaltSize = 32;
inline constexpr size_t SealSize = 32;
inline constexpr size_t SeedSize = 32;
// Version 1 holds texts of the earlier form; version 2, which every save writes, adds
// the seed that the texts' key is made from.
inline constexpr uint16_t SeededVersion = 2;

struct Trailer {
    uint16_t version = SeededVersion;
    crypto::Argon2Params params;
    std::array<uint8_t, SaltSize> salt{};
    std::array<uint8_t, SeedSize> seed{};  // version 2: drawn anew by every save
    // The typed sections as read, each a 16-bit type, a 32-bit length and the bytes;
    // written back as they are, so a section this version does not know survives a save.
    std::string sections;
};

enum class TrailerRead {
    None,     // the bytes end without a trailer: a file of the earlier form
    Found,    // trailer filled, start is where it begins
    Damaged,  // it starts like a trailer and does not hold, or its costs are out of bounds
};

// Reads the trailer from the end of a whole file. Checks its shape and bounds only;
// the seal needs the key (sealMatches).
TrailerRead readTrailer(std::string_view file, Trailer& trailer, size_t& start);

// Reads only the header of the trailer of the file at path (its salt and costs), from the
// file's last bytes: what deciding whether a key must be derived needs, without reading a
// file of many megabytes. Found, None (no trailer) or Damaged; None also when unreadable.
TrailerRead readTrailerHead(const std::string& path, Trailer& trailer);

// Appends the trailer (of trailer.version, 1 or 2), sealed under a key made from masterKey, to the bytes of a file.
void appendTrailer(std::string& bytes, const Trailer& trailer, std::span<const uint8_t> masterKey);

// True when the seal at the end of file (which readTrailer found) is the one masterKey makes.
bool sealMatches(std::string_view file, const Trailer& trailer, std::span<const uint8_t> masterKey);

// A fresh random salt, and seed, from the system's generator.
std::array<uint8_t, SaltSize> freshSalt();
std::array<uint8_t, SeedSize> freshSeed();

}  // namespace QX_KH::detail
