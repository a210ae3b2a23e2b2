// Field cipher (algorithm 56): a key text becomes a 512-bit AES-256/SIV key through
// Argon2id (for passwords) or HKDF-SHA-256 (for random internal keys); enciphering is
// deterministic and authenticated, so a wrong key is detected, never decoded to junk.
#pragma once

#include "crypto/SecureMemory.h"
#include "crypto/Siv.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace QX_KH::crypto {

enum class KeyDerivation {
    Argon2id,  // slow by design; a derived key is cached while its file is open
    Hkdf,      // for keys that are random already
};

// The cost of one Argon2id run. Lanes must be 1: that is all libsodium computes.
struct Argon2Params {
    uint32_t memoryKiB = 64 * 1024;
    uint32_t passes = 3;
    uint32_t lanes = 1;
    bool operator==(const Argon2Params&) const = default;
};

// The bytes of an Argon2id key of 64 bytes; throws on failure (parameters out of range,
// no memory). A salt of other than 16 bytes is first hashed to 16 (libsodium's size).
SecureBytes deriveArgon2id(std::string_view password, std::span<const uint8_t> salt,
                           const Argon2Params& params);

// Argon2id's last hash, the block ciphers' key expansion and the seal's key derivation
// leave copies of a key in the stack frames they used, below their caller. An object of
// this type wipes that stack when the operation that holds it ends.
struct StackWipeOnExit {
    StackWipeOnExit() = default;
    StackWipeOnExit(const StackWipeOnExit&) = delete;
    StackWipeOnExit& operator=(const StackWipeOnExit&) = delete;
    ~StackWipeOnExit();
};

class CipherEngine {
public:
    static constexpr int32_t Algorithm = 56;
    static constexpr size_t Overhead = Siv::TagSize;
    static constexpr size_t KeyLength = 64;  // two AES-256 keys: S2V and counter mode

    explicit CipherEngine(KeyDerivation derivation = KeyDerivation::Argon2id);
    ~CipherEngine();
    CipherEngine(const CipherEngine&) = delete;
    CipherEngine& operator=(const CipherEngine&) = delete;

    // The component's operations; every failure (wrong algorithm, a text that does not
    // authenticate under the key) throws. They derive with the application salt.
    std::vector<uint8_t> Encrypt(int32_t algorithm, std::string_view key, std::string_view extra,
                                 std::string_view plain);
    std::string Decrypt(int32_t algorithm, std::string_view key, std::string_view extra,
                        std::span<const uint8_t> bytes);

    // The lean path for many fields under one key: select the key once, then encipher
    // into buffers the caller reuses. The key is derived only when it changes, and taken
    // from the process's cache when a file that is open already derived it. An empty
    // salt is the application salt of files of the earlier form.
    void setKey(std::string_view key, std::span<const uint8_t> salt = {}, const Argon2Params& params = {});
    bool hasKey() const { return keyed_; }
    // Puts the current key into the process's cache, once the password proved right.
    void keepKey();
    // Takes the current key out of the cache and wipes it with the key schedules.
    void forgetKey();
    // Wipes the current key and the key schedules, leaving the cache as it is.
    void dropKey();
    // True when the engine holds the key that setKey would give for these.
    bool isKey(std::string_view key, std::span<const uint8_t> salt = {}, const Argon2Params& params = {}) const;
    // The 64 derived bytes; the file seal's key is made from them.
    const SecureBytes& derivedKey() const { return derived_; }
    // Changes whenever the key does, and is never the same for two keys of the process.
    uint64_t keyGeneration() const { return generation_; }
    void encrypt(const uint8_t* in, size_t length, uint8_t* out) { siv_.encrypt(in, length, out); }
    bool decrypt(const uint8_t* in, size_t length, uint8_t* out) { return siv_.decrypt(in, length, out); }
    void decryptMany(Siv::Job* jobs, size_t count) { siv_.decryptMany(jobs, count); }

    // Number of Argon2id runs of this process (each one is a cache miss).
    static uint64_t slowDerivations();
    // Number of keys in the process's cache.
    static size_t cachedKeys();
    // Forgets the process-wide cache of derived keys (benchmarks measure a cold open).
    static void clearKeyCache();

private:
    void checkCall(int32_t algorithm, std::string_view extra) const;

    KeyDerivation derivation_;
    Siv siv_;
    bool keyed_ = false;
    uint64_t generation_ = 0;
    std::array<uint8_t, 32> keyId_{};  // keyed hash of the salt, parameters and key text
    SecureBytes derived_;
};

}  // namespace QX_KH::crypto
