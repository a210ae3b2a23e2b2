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
    // The costs a new key gets. Fuzzing builds make their files at the smallest costs
    // (and derive every key at them, see deriveArgon2id), so that a fuzzer reads files
    // instead of filling memory.
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    static constexpr uint32_t DefaultMemoryKiB = 8;
    static constexpr uint32_t DefaultPasses = 1;
#else
    static constexpr uint32_t DefaultMemoryKiB = 64 * 1024;
    static constexpr uint32_t DefaultPasses = 3;
#endif
    // A file asking for more than four times the default memory, or four times the
    // default memory times passes, opens only when the user asks for it.
    static constexpr uint64_t CostlyMemoryKiB = 4ull * 64 * 1024;
    static constexpr uint64_t CostlyWorkKiB = 4ull * 64 * 1024 * 3;

    uint32_t memoryKiB = DefaultMemoryKiB;
    uint32_t passes = DefaultPasses;
    uint32_t lanes = 1;
    bool operator==(const Argon2Params&) const = default;

    // Weaker than what a new key gets: such a file is re-keyed at its next save.
    bool belowDefaults() const { return memoryKiB < DefaultMemoryKiB || passes < DefaultPasses; }
    bool costly() const
    {
        return memoryKiB > CostlyMemoryKiB || uint64_t{memoryKiB} * passes > CostlyWorkKiB;
    }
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

    // Derives the key for (key text, salt, costs) into the process's cache of prepared
    // keys, where the next setKey for them takes it: the slow part of opening a file,
    // for a worker thread. Safe from any thread. A prepared key is not a kept one: setKey
    // moves it into its engine, and only keepKey, once the password proved right, puts it
    // in the cache. False when the derivation failed.
    static bool prepareKey(std::string_view key, std::span<const uint8_t> salt, const Argon2Params& params);
    // The same for a key under a fresh random salt of saltSize bytes and the default
    // costs, for the next file written under this key text (the create, a master password
    // change, a re-key); takeFreshSalt then gives that salt, once.
    static bool prepareFreshKey(std::string_view key, size_t saltSize);
    static bool takeFreshSalt(std::string_view key, std::span<uint8_t> salt);
    // True when setKey for these needs no derivation: the key is kept or prepared.
    static bool isKeyReady(std::string_view key, std::span<const uint8_t> salt, const Argon2Params& params);
    // Wipes every prepared key and fresh salt that no setKey took.
    static void forgetPreparedKeys();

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
