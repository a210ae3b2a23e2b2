/*
 * Writes, finds and checks the block that closes a password file: a header with its own short
 * digest, the typed sections, the block's length and a seal. Since the length and seal come last,
 * a reader starts at the end of the file and steps back to the magic. readTrailerHead does so on
 * disk for the header alone, readTrailer on the whole file in memory. Neither has a key, so what
 * they fill in stays unproven until sealMatches has compared the seal. appendTrailer must run
 * last, because its seal covers the bytes already there.
 */
#include "Trailer.h"

#include "FileFormat.h"

#include <botan/hash.h>
#include <botan/kdf.h>
#include <botan/mac.h>
#include <botan/mem_ops.h>
#include <botan/system_rng.h>

#include <algorithm>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QX_KH::detail {

namespace {

// The CR LF in the magic shows a file mangled by a text-mode copy for what it is.
constexpr char Magic[8] = {'K', 'H', 'S', 'E', 'A', 'L', '\r', '\n'};
constexpr uint16_t FirstVersion = 1;
constexpr uint16_t Argon2idDerivation = 1;
constexpr char SealLabel[] = "Keyhold file seal";

// 8 magic, 2 version, 2 derivation, three 4-byte costs and 32 salt make 56; the seed brings
// version 2 to 88. The readers take the fields at the fixed offsets 8, 10, 12, 16, 20 and 24, so a
// change here must be made there too.
constexpr size_t FirstHeaderSize = 56;  // magic to salt
constexpr size_t SeededHeaderSize = FirstHeaderSize + SeedSize;  // magic to seed
constexpr size_t CheckSize = 8;
constexpr size_t LengthSize = 4;
constexpr size_t MinimumSize = FirstHeaderSize + CheckSize + LengthSize + SealSize;

// Any version but the first gets the longer size, so callers must reject unknown versions
// themselves before they rely on it.
constexpr size_t headerSize(uint16_t version)
{
    return version == FirstVersion ? FirstHeaderSize : SeededHeaderSize;
}
// A section's 16-bit type and 32-bit length, before its bytes.
constexpr size_t SectionHeadSize = 6;

// Bounds on a trailer's costs, so that no file makes an open take more than 1 GiB of
// memory or more than a few seconds: libsodium needs 8 KiB at least, and the memory
// times the passes stays within three passes over 1 GiB.
constexpr uint32_t MinimumMemoryKiB = 8;
constexpr uint32_t MaximumMemoryKiB = 1024 * 1024;
constexpr uint32_t MaximumPasses = 16;
constexpr uint64_t MaximumWorkKiB = 3ull * MaximumMemoryKiB;

// Copied rather than cast, since a field can lie at any address in the file's bytes and a
// misaligned read is undefined.
uint16_t getU16(const char* p)
{
    uint16_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

uint32_t getU32(const char* p)
{
    uint32_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// An unkeyed digest of the header: a damaged salt or cost is told from a wrong
// password before any key is derived from it. The seal is what protects them.
std::array<uint8_t, CheckSize> headerCheck(const char* header, size_t size)
{
    const auto digest =
        Botan::HashFunction::create_or_throw("SHA-256")->process(reinterpret_cast<const uint8_t*>(header), size);
    std::array<uint8_t, CheckSize> check;
    std::copy_n(digest.begin(), CheckSize, check.begin());
    return check;
}

// The product matters beside the single limits: 1 GiB with 3 passes is 3145728 KiB and just fits,
// with 4 it is refused, and 16 passes leave room for 196608 KiB at most.
bool withinBounds(const crypto::Argon2Params& params)
{
    return params.lanes == 1 && params.passes >= 1 && params.passes <= MaximumPasses &&
           params.memoryKiB >= MinimumMemoryKiB && params.memoryKiB <= MaximumMemoryKiB &&
           uint64_t{params.memoryKiB} * params.passes <= MaximumWorkKiB;
}

std::array<uint8_t, SealSize> sealOf(std::string_view sealed, const Trailer& trailer,
                                     std::span<const uint8_t> masterKey)
{
    // Version 2 seals under a key of its save: the seed joins the salt.
    std::array<uint8_t, SaltSize + SeedSize> salt;
    std::copy(trailer.salt.begin(), trailer.salt.end(), salt.begin());
    std::copy(trailer.seed.begin(), trailer.seed.end(), salt.begin() + SaltSize);
    // Version 1 has no seed in its file, so only the first 32 bytes count as salt there; the seed
    // copied behind them is ignored.
    const size_t saltSize = trailer.version == FirstVersion ? SaltSize : SaltSize + SeedSize;
    const auto kdf = Botan::KDF::create_or_throw("HKDF(SHA-256)");
    // The label keeps this key apart from others derived from the same master key. Its terminating
    // zero is not part of it, hence the minus one.
    const auto sealKey = kdf->derive_key(32, masterKey.data(), masterKey.size(), salt.data(), saltSize,
                                         reinterpret_cast<const uint8_t*>(SealLabel), sizeof SealLabel - 1);
    const auto mac = Botan::MessageAuthenticationCode::create_or_throw("HMAC(SHA-256)");
    mac->set_key(sealKey);
    mac->update(reinterpret_cast<const uint8_t*>(sealed.data()), sealed.size());
    std::array<uint8_t, SealSize> seal;
    mac->final(seal.data());
    return seal;
}

}  // namespace

TrailerRead readTrailerHead(const std::string& path, Trailer& trailer)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return TrailerRead::None;
    struct stat info {};
    char tail[LengthSize + SealSize];
    char head[SeededHeaderSize + CheckSize];
    TrailerRead result = TrailerRead::None;
    // The last 36 bytes hold the length and the seal. A file shorter than 100 bytes cannot hold a
    // trailer, and the test also keeps the offset from going negative.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<size_t>(info.st_size) >= MinimumSize &&
        ::pread(fd, tail, sizeof tail, info.st_size - static_cast<off_t>(sizeof tail)) == sizeof tail) {
        const size_t size = static_cast<size_t>(info.st_size);
        const uint32_t length = getU32(tail);
        const size_t wanted = std::min<size_t>(sizeof head, length);
        if (length >= MinimumSize && length <= size &&
            ::pread(fd, head, wanted, static_cast<off_t>(size - length)) == static_cast<ssize_t>(wanted) &&
            std::memcmp(head, Magic, sizeof Magic) == 0) {
            // With the magic matched it counts as a trailer, so each check that fails from here on
            // leaves Damaged instead of None.
            result = TrailerRead::Damaged;
            const uint16_t version = getU16(head + 8);
            const size_t header = headerSize(version);
            if ((version == FirstVersion || version == SeededVersion) && wanted >= header + CheckSize &&
                std::memcmp(head + header, headerCheck(head, header).data(), CheckSize) == 0 &&
                getU16(head + 10) == Argon2idDerivation) {
                // Filled before the bounds are checked, so a Damaged result can leave these
                // changed. The seed and the sections are not touched here.
                trailer.version = version;
                trailer.params = {getU32(head + 12), getU32(head + 16), getU32(head + 20)};
                std::memcpy(trailer.salt.data(), head + 24, SaltSize);
                if (withinBounds(trailer.params))
                    result = TrailerRead::Found;
            }
        }
    }
    ::close(fd);
    return result;
}

TrailerRead readTrailer(std::string_view file, Trailer& trailer, size_t& start)
{
    if (file.size() < MinimumSize)
        return TrailerRead::None;
    // The length counts the whole trailer, itself and the seal included: in a file of 1000 bytes a
    // length of 132 puts the start at 868.
    const uint32_t length = getU32(file.data() + file.size() - SealSize - LengthSize);
    if (length < MinimumSize || length > file.size())
        return TrailerRead::None;
    start = file.size() - length;
    const char* p = file.data() + start;
    if (std::memcmp(p, Magic, sizeof Magic) != 0)
        return TrailerRead::None;

    const uint16_t version = getU16(p + 8);
    if (version != FirstVersion && version != SeededVersion)
        return TrailerRead::Damaged;
    const size_t header = headerSize(version);
    // The minimum tested above is version 1's, 100 bytes; version 2 needs 132. Without this, a
    // version 2 trailer of length 100 would put the first section past the end, and the walk below
    // would never meet it.
    if (length < header + CheckSize + LengthSize + SealSize)
        return TrailerRead::Damaged;
    const auto check = headerCheck(p, header);
    if (std::memcmp(p + header, check.data(), CheckSize) != 0 || getU16(p + 10) != Argon2idDerivation)
        return TrailerRead::Damaged;
    trailer.version = version;
    trailer.params = {getU32(p + 12), getU32(p + 16), getU32(p + 20)};
    if (!withinBounds(trailer.params))
        return TrailerRead::Damaged;
    std::memcpy(trailer.salt.data(), p + 24, SaltSize);
    // Cleared so that a Trailer used before does not carry an old seed into a version 1 file.
    trailer.seed = {};
    if (version == SeededVersion)
        std::memcpy(trailer.seed.data(), p + FirstHeaderSize, SeedSize);

    // The sections must fill the room before the length exactly.
    const char* sections = p + header + CheckSize;
    const char* end = file.data() + file.size() - SealSize - LengthSize;
    for (const char* s = sections; s != end;) {
        if (static_cast<size_t>(end - s) < SectionHeadSize)
            return TrailerRead::Damaged;
        const uint32_t size = getU32(s + 2);
        // Compared with the room left instead of adding to s, so a huge length cannot carry the
        // pointer past the end. A length of zero is allowed and moves on by the head's 6 bytes.
        if (size > static_cast<size_t>(end - s) - SectionHeadSize)
            return TrailerRead::Damaged;
        s += SectionHeadSize + size;
    }
    trailer.sections.assign(sections, end);
    return TrailerRead::Found;
}

void appendTrailer(std::string& bytes, const Trailer& trailer, std::span<const uint8_t> masterKey)
{
    // The bytes already hold the file's items, so the header's digest and the length are measured
    // from here, while the seal covers everything from the file's first byte.
    const size_t start = bytes.size();
    bytes.append(Magic, sizeof Magic);
    appendRaw<uint16_t>(bytes, trailer.version);
    appendRaw<uint16_t>(bytes, Argon2idDerivation);
    appendRaw<uint32_t>(bytes, trailer.params.memoryKiB);
    appendRaw<uint32_t>(bytes, trailer.params.passes);
    appendRaw<uint32_t>(bytes, trailer.params.lanes);
    bytes.append(reinterpret_cast<const char*>(trailer.salt.data()), trailer.salt.size());
    if (trailer.version != FirstVersion)
        bytes.append(reinterpret_cast<const char*>(trailer.seed.data()), trailer.seed.size());
    const auto check = headerCheck(bytes.data() + start, bytes.size() - start);
    bytes.append(reinterpret_cast<const char*>(check.data()), check.size());
    bytes.append(trailer.sections);
    // The size is taken before the length itself is appended, so the length's 4 bytes and the
    // seal's 32 are added: version 2 without sections gives 96 + 36 = 132.
    appendRaw<uint32_t>(bytes, static_cast<uint32_t>(bytes.size() - start + LengthSize + SealSize));
    const auto seal = sealOf(bytes, trailer, masterKey);
    bytes.append(reinterpret_cast<const char*>(seal.data()), seal.size());
}

// The trailer must be the one read from this same file, since its version, salt and seed choose
// the seal's key. The comparison takes the same time wherever the bytes differ.
bool sealMatches(std::string_view file, const Trailer& trailer, std::span<const uint8_t> masterKey)
{
    if (file.size() < SealSize)
        return false;
    const auto seal = sealOf(file.substr(0, file.size() - SealSize), trailer, masterKey);
    return Botan::constant_time_compare(seal.data(), reinterpret_cast<const uint8_t*>(file.data()) + file.size() - SealSize,
                                        SealSize);
}

// A new salt means a new master key and so a slow derivation; a new seed changes only keys made
// quickly from that one.
std::array<uint8_t, SaltSize> freshSalt()
{
    std::array<uint8_t, SaltSize> salt;
    Botan::System_RNG().randomize(salt.data(), salt.size());
    return salt;
}

std::array<uint8_t, SeedSize> freshSeed()
{
    std::array<uint8_t, SeedSize> seed;
    Botan::System_RNG().randomize(seed.data(), seed.size());
    return seed;
}

}  // namespace QX_KH::detail
