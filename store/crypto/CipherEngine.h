// Field cipher (algorithm 56): a key text becomes a 512-bit AES-256/SIV key through
// Argon2id (for passwords) or HKDF-SHA-256 (for random internal keys); enciphering is
// deterministic and authenticated, so a wrong key is detected, never decoded to junk.
#pragma once

#include "crypto/Siv.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace QX_KH::crypto {

enum class KeyDerivation {
    Argon2id,  // slow by design; derived keys are cached for the process
    Hkdf,      // for keys that are random already
};

class CipherEngine {
public:
    static constexpr int32_t Algorithm = 56;
    static constexpr size_t Overhead = Siv::TagSize;

    explicit CipherEngine(KeyDerivation derivation = KeyDerivation::Argon2id);

    // The component's operations; every failure (wrong algorithm, a text that does not
    // authenticate under the key) throws.
    std::vector<uint8_t> Encrypt(int32_t algorithm, std::string_view key, std::string_view extra,
                                 std::string_view plain);
    std::string Decrypt(int32_t algorithm, std::string_view key, std::string_view extra,
                        std::span<const uint8_t> bytes);

    // The lean path for many fields under one key: select the key once, then encipher
    // into buffers the caller reuses. The key is derived only when it changes.
    void setKey(std::string_view key);
    bool hasKey() const { return keyed_; }
    // Changes whenever the key does, and is never the same for two keys of the process.
    uint64_t keyGeneration() const { return generation_; }
    void encrypt(const uint8_t* in, size_t length, uint8_t* out) { siv_.encrypt(in, length, out); }
    bool decrypt(const uint8_t* in, size_t length, uint8_t* out) { return siv_.decrypt(in, length, out); }
    void decryptMany(Siv::Job* jobs, size_t count) { siv_.decryptMany(jobs, count); }

    // Number of Argon2id runs of this process (each one is a cache miss).
    static uint64_t slowDerivations();
    // Forgets the process-wide cache of derived keys (benchmarks measure a cold open).
    static void clearKeyCache();

private:
    void checkCall(int32_t algorithm, std::string_view extra) const;

    KeyDerivation derivation_;
    Siv siv_;
    bool keyed_ = false;
    uint64_t generation_ = 0;
    std::array<uint8_t, 32> keyId_{};  // keyed hash of the current key text
};

}  // namespace QX_KH::crypto
