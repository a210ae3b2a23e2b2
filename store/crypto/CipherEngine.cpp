/*
 * Turns key texts into 64-byte cipher keys and enciphers or deciphers with them, sharing slowly
 * derived keys across the process. To select a key, an engine copies a kept one from the shared
 * cache, moves out a prepared one, or runs Argon2id. Another thread can prepare keys ahead, and an
 * engine's key joins the kept ones once its caller asks for that. Entries are found by a keyed
 * hash of key text, salt and costs, so preparing and selecting must use identical values. One
 * mutex guards the cache's containers, while an engine's own state has no lock.
 */
#include "crypto/CipherEngine.h"

#include <botan/exceptn.h>
#include <botan/hash.h>
#include <botan/kdf.h>
#include <botan/mac.h>
#include <botan/mem_ops.h>
#include <botan/system_rng.h>
#include <sodium.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <utility>

namespace QX_KH::crypto {

namespace {

// Files of the earlier form had no salt of their own and all share this one.
constexpr uint8_t ApplicationSalt[16] = {0x4b, 0x65, 0x79, 0x68, 0x6f, 0x6c, 0x64, 0x2e,
                                         0x6b, 0x68, 0x2e, 0x66, 0x69, 0x65, 0x6c, 0x64};
// Part of the HKDF input: changing a byte changes every key derived that way, and data enciphered
// under the old keys no longer authenticates.
constexpr char HkdfLabel[] = "Keyhold internal key";

using KeyId = std::array<uint8_t, 32>;


// Keys derived from passwords that opened a file, while that file is open, found by a
// keyed hash of (salt, parameters, key text) so the text itself is never kept.
// The secret pool wipes a key when it leaves.
class KeyCache {
public:
    static KeyCache& instance()
    {
        static KeyCache cache;
        return cache;
    }

    // The salt's length is hashed ahead of the salt, so bytes cannot shift between salt and key
    // text: salt "ab" with text "c" and salt "a" with text "bc" get different ids. The lock is
    // needed because the MAC object is shared and holds state between update and final.
    KeyId idOf(std::string_view keyText, KeyDerivation derivation, std::span<const uint8_t> salt,
               const Argon2Params& params)
    {
        const std::lock_guard lock(mutex_);
        const uint32_t numbers[] = {static_cast<uint32_t>(derivation), static_cast<uint32_t>(salt.size()),
                                    params.memoryKiB, params.passes, params.lanes};
        mac_->update(reinterpret_cast<const uint8_t*>(numbers), sizeof numbers);
        mac_->update(salt.data(), salt.size());
        mac_->update(reinterpret_cast<const uint8_t*>(keyText.data()), keyText.size());
        KeyId id;
        mac_->final(id.data());
        return id;
    }

    // Copies the key, so the entry stays for other engines that open the same file. On a miss the
    // output is left untouched.
    bool find(const KeyId& id, SecureBytes& key)
    {
        const std::lock_guard lock(mutex_);
        const auto found = keys_.find(id);
        if (found == keys_.end())
            return false;
        key = found->second;
        return true;
    }

    void keep(const KeyId& id, const SecureBytes& key)
    {
        const std::lock_guard lock(mutex_);
        keys_.insert_or_assign(id, key);
    }

    void forget(const KeyId& id)
    {
        const std::lock_guard lock(mutex_);
        keys_.erase(id);
    }

    // Fresh salts do not count here, since they are filed under an id that stands for no key.
    bool has(const KeyId& id)
    {
        const std::lock_guard lock(mutex_);
        return keys_.count(id) != 0 || std::any_of(prepared_.begin(), prepared_.end(), [&](const auto& entry) {
                   return entry.first == id;
               });
    }

    void prepare(const KeyId& id, SecureBytes key)
    {
        const std::lock_guard lock(mutex_);
        // A few at most: a dialog prepares one or two keys, and one that nobody took
        // (a cancelled open) makes room for the next.
        constexpr size_t MaximumPrepared = 4;
        // An entry with the same id goes first, so preparing a key twice replaces it and pushes no
        // other key out. With A, B, C, D held, preparing B again keeps all four, while preparing E
        // drops A, the oldest.
        std::erase_if(prepared_, [&](const auto& entry) { return entry.first == id; });
        if (prepared_.size() == MaximumPrepared)
            prepared_.erase(prepared_.begin());
        prepared_.emplace_back(id, std::move(key));
    }

    // Moves the key out, so a prepared key serves one engine; a second one needs the key to be
    // kept by then, or derives it again.
    bool takePrepared(const KeyId& id, SecureBytes& key)
    {
        const std::lock_guard lock(mutex_);
        const auto found = std::find_if(prepared_.begin(), prepared_.end(),
                                        [&](const auto& entry) { return entry.first == id; });
        if (found == prepared_.end())
            return false;
        key = std::move(found->second);
        prepared_.erase(found);
        return true;
    }

    void keepFreshSalt(const KeyId& id, std::vector<uint8_t> salt)
    {
        const std::lock_guard lock(mutex_);
        freshSalts_.insert_or_assign(id, std::move(salt));
    }

    // A salt of another length than asked for stays stored and the caller's buffer is not written.
    // A match is handed out once, so two files do not get the same fresh salt from here.
    bool takeFreshSalt(const KeyId& id, std::span<uint8_t> salt)
    {
        const std::lock_guard lock(mutex_);
        const auto found = freshSalts_.find(id);
        if (found == freshSalts_.end() || found->second.size() != salt.size())
            return false;
        std::copy(found->second.begin(), found->second.end(), salt.begin());
        freshSalts_.erase(found);
        return true;
    }

    void forgetPrepared()
    {
        const std::lock_guard lock(mutex_);
        prepared_.clear();
        freshSalts_.clear();
    }

    // The MAC key and the derivation count survive, so ids that engines already hold still compare
    // correctly afterwards.
    void clear()
    {
        const std::lock_guard lock(mutex_);
        keys_.clear();
        prepared_.clear();
        freshSalts_.clear();
    }

    size_t size()
    {
        const std::lock_guard lock(mutex_);
        return keys_.size();
    }

    void countDerivation() { ++derivations_; }
    uint64_t derivations() const { return derivations_; }

private:
    // The MAC key is random for each process, so ids mean nothing outside it and must not be
    // stored.
    KeyCache() : mac_(Botan::MessageAuthenticationCode::create_or_throw("HMAC(SHA-256)"))
    {
        Botan::System_RNG rng;
        mac_->set_key(rng.random_vec(32));
    }

    std::mutex mutex_;
    std::unique_ptr<Botan::MessageAuthenticationCode> mac_;
    std::map<KeyId, SecureBytes, std::less<>, SecureAllocator<std::pair<const KeyId, SecureBytes>>> keys_;
    // Derived ahead of a load by another thread, not yet proved by a password check.
    std::vector<std::pair<KeyId, SecureBytes>> prepared_;
    // The salts of fresh keys prepared for the next file written, by their key text's id.
    std::map<KeyId, std::vector<uint8_t>> freshSalts_;
    // Atomic because it is counted and read without the mutex.
    std::atomic<uint64_t> derivations_{0};
};

// Uses the application salt whatever salt the engine was given. The label goes in without its
// terminating zero, hence the minus one.
SecureBytes hkdfKey(std::string_view keyText)
{
    auto kdf = Botan::KDF::create_or_throw("HKDF(SHA-256)");
    SecureBytes key(CipherEngine::KeyLength);
    kdf->kdf(key.data(), key.size(), reinterpret_cast<const uint8_t*>(keyText.data()), keyText.size(),
             ApplicationSalt, sizeof ApplicationSalt, reinterpret_cast<const uint8_t*>(HkdfLabel),
             sizeof HkdfLabel - 1);
    return key;
}

}  // namespace

SecureBytes deriveArgon2id(std::string_view password, std::span<const uint8_t> salt,
                           const Argon2Params& params)
{
    // Runs once per process; a negative result is remembered, and every later call throws too.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw Botan::Internal_Error("libsodium cannot start");
    if (params.lanes != 1)
        throw Botan::Invalid_Argument("Argon2id with more than one lane");
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    // A fuzzer must read files, not fill 64 MiB for each one. Never in a real build.
    const Argon2Params capped{8, 1, 1};
    const Argon2Params& costs = capped;
#else
    const Argon2Params& costs = params;
#endif
    uint8_t salt16[crypto_pwhash_SALTBYTES];
    if (salt.size() == sizeof salt16) {
        std::copy(salt.begin(), salt.end(), salt16);
    } else {
        // Takes the first 16 of the digest's 32 bytes. A 32-byte salt is therefore shortened by
        // hashing, not by cutting off its tail.
        const auto digest = Botan::HashFunction::create_or_throw("SHA-256")->process(salt.data(), salt.size());
        std::copy_n(digest.begin(), sizeof salt16, salt16);
    }
    SecureBytes key(CipherEngine::KeyLength);
    // An empty view may have no data pointer, which the library must not be given.
    const char* const text = password.empty() ? "" : password.data();
    // libsodium wants the memory in bytes: 65536 KiB becomes 67108864. The cast comes before the
    // multiplication because 4194304 KiB times 1024 would wrap to 0 in 32 bits.
    const int failed = crypto_pwhash(key.data(), key.size(), text, password.size(), salt16, costs.passes,
                                     static_cast<size_t>(costs.memoryKiB) * 1024, crypto_pwhash_ALG_ARGON2ID13);
    if (failed != 0)
        throw Botan::Internal_Error("Argon2id failed");
    // Reached after a successful run, so failed derivations are not counted.
    KeyCache::instance().countDerivation();
    return key;
}

StackWipeOnExit::~StackWipeOnExit()
{
#if defined(KEYHOLD_TEST_NO_WIPES)
    return;
#endif
    // More than the deepest stack that a key derivation, a key expansion or a seal uses.
    constexpr size_t StackWipeBytes = 64 * 1024;
    sodium_stackzero(StackWipeBytes);
#if defined(__x86_64__)
    // The AES instructions keep round keys (the first two are the key itself) in vector
    // registers, which the next lazily bound library call saves onto the stack.
    if (__builtin_cpu_supports("avx"))
        asm volatile("vzeroall" ::: "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9",
                     "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15");
    else
        asm volatile(
            "pxor %%xmm0, %%xmm0\n\tpxor %%xmm1, %%xmm1\n\tpxor %%xmm2, %%xmm2\n\tpxor %%xmm3, %%xmm3\n\t"
            "pxor %%xmm4, %%xmm4\n\tpxor %%xmm5, %%xmm5\n\tpxor %%xmm6, %%xmm6\n\tpxor %%xmm7, %%xmm7\n\t"
            "pxor %%xmm8, %%xmm8\n\tpxor %%xmm9, %%xmm9\n\tpxor %%xmm10, %%xmm10\n\tpxor %%xmm11, %%xmm11\n\t"
            "pxor %%xmm12, %%xmm12\n\tpxor %%xmm13, %%xmm13\n\tpxor %%xmm14, %%xmm14\n\tpxor %%xmm15, %%xmm15" ::
                : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10", "xmm11",
                  "xmm12", "xmm13", "xmm14", "xmm15");
#endif
}

CipherEngine::CipherEngine(KeyDerivation derivation) : derivation_(derivation), siv_("AES-256") {}

CipherEngine::~CipherEngine()
{
    // Leaves the cache alone: a kept key outlives its engine until forgetKey or clearKeyCache
    // removes it.
    dropKey();
}

uint64_t CipherEngine::slowDerivations()
{
    return KeyCache::instance().derivations();
}

size_t CipherEngine::cachedKeys()
{
    return KeyCache::instance().size();
}

void CipherEngine::clearKeyCache()
{
    KeyCache::instance().clear();
}

bool CipherEngine::prepareKey(std::string_view key, std::span<const uint8_t> salt, const Argon2Params& params)
{
    const StackWipeOnExit wipe;
    // The same substitution as in setKey; without it the ids would differ and the prepared key
    // would never be found.
    if (salt.empty())
        salt = ApplicationSalt;
    auto& cache = KeyCache::instance();
    try {
        const KeyId id = cache.idOf(key, KeyDerivation::Argon2id, salt, params);
        // The cache is not locked during the slow derivation, so two threads may both derive the
        // same key; the later one replaces the earlier entry.
        if (!cache.has(id))
            cache.prepare(id, deriveArgon2id(key, salt, params));
        return true;
    } catch (...) {
        return false;
    }
}

bool CipherEngine::prepareFreshKey(std::string_view key, size_t saltSize)
{
    // An empty salt would be replaced by the application salt in prepareKey, and the key would not
    // be fresh.
    if (saltSize == 0)
        return false;
    try {
        std::vector<uint8_t> salt(saltSize);
        Botan::System_RNG().randomize(salt.data(), salt.size());
        if (!prepareKey(key, salt, Argon2Params{}))
            return false;
        // An empty salt never names a real key (that is the application salt's).
        auto& cache = KeyCache::instance();
        // The salt is filed after its key is ready, so whoever takes it can expect setKey, given
        // that salt and the default costs, to find the key. The id is hashed with salt length 0,
        // whereas the application salt has length 16.
        cache.keepFreshSalt(cache.idOf(key, KeyDerivation::Argon2id, {}, Argon2Params{}), std::move(salt));
        return true;
    } catch (...) {
        return false;
    }
}

bool CipherEngine::takeFreshSalt(std::string_view key, std::span<uint8_t> salt)
{
    auto& cache = KeyCache::instance();
    return cache.takeFreshSalt(cache.idOf(key, KeyDerivation::Argon2id, {}, Argon2Params{}), salt);
}

// The answer holds for this moment: a prepared key may be taken or pushed out before setKey runs,
// which then derives it.
bool CipherEngine::isKeyReady(std::string_view key, std::span<const uint8_t> salt, const Argon2Params& params)
{
    if (salt.empty())
        salt = ApplicationSalt;
    auto& cache = KeyCache::instance();
    return cache.has(cache.idOf(key, KeyDerivation::Argon2id, salt, params));
}

void CipherEngine::forgetPreparedKeys()
{
    KeyCache::instance().forgetPrepared();
}

void CipherEngine::setKey(std::string_view key, std::span<const uint8_t> salt, const Argon2Params& params)
{
    // Declared first so that it is destroyed last, after the other locals, and also when a
    // derivation throws.
    const StackWipeOnExit wipe;
    if (salt.empty())
        salt = ApplicationSalt;
    auto& cache = KeyCache::instance();
    const KeyId id = cache.idOf(key, derivation_, salt, params);
    // Selecting the current key again costs one HMAC and leaves the generation as it was.
    if (keyed_ && id == keyId_)
        return;
    // Cleared before the work starts, so a derivation that throws leaves the engine without a key,
    // not with the old one under a new request.
    keyed_ = false;
    if (derivation_ == KeyDerivation::Hkdf)
        derived_ = hkdfKey(key);
    else if (!cache.find(id, derived_) && !cache.takePrepared(id, derived_))
        derived_ = deriveArgon2id(key, salt, params);
    siv_.setKey(derived_.data(), derived_.size());
    keyId_ = id;
    keyed_ = true;
    static std::atomic<uint64_t> generations{0};
    // The counter is shared by all engines and its first value is 1, which leaves 0 to mean that
    // no key is set.
    generation_ = ++generations;
}

void CipherEngine::keepKey()
{
    // HKDF keys are not cached, as deriving them again is cheap.
    if (keyed_ && derivation_ == KeyDerivation::Argon2id)
        KeyCache::instance().keep(keyId_, derived_);
}

void CipherEngine::forgetKey()
{
    // Must come before dropKey, which resets the id needed to find the entry. Other engines
    // holding a copy of the key keep it.
    if (keyed_ && derivation_ == KeyDerivation::Argon2id)
        KeyCache::instance().forget(keyId_);
    dropKey();
}

bool CipherEngine::isKey(std::string_view key, std::span<const uint8_t> salt, const Argon2Params& params) const
{
    if (salt.empty())
        salt = ApplicationSalt;
    return keyed_ && KeyCache::instance().idOf(key, derivation_, salt, params) == keyId_;
}

void CipherEngine::dropKey()
{
    keyed_ = false;
    // Wiping comes before clear, after which the size is 0 and nothing would be covered.
    wipe(derived_.data(), derived_.size());
    derived_.clear();
    siv_.clear();
    keyId_ = {};
    generation_ = 0;
}

void CipherEngine::checkCall(int32_t algorithm, std::string_view extra) const
{
    if (algorithm != Algorithm)
        throw Botan::Invalid_Argument("unknown cipher algorithm");
    if (!extra.empty())
        throw Botan::Invalid_Argument("the cipher takes no extra text");
}

std::vector<uint8_t> CipherEngine::Encrypt(int32_t algorithm, std::string_view key, std::string_view extra,
                                           std::string_view plain)
{
    // Checked before setKey, so a bad call neither pays for a derivation nor replaces the current
    // key.
    checkCall(algorithm, extra);
    setKey(key);
    std::vector<uint8_t> out(plain.size() + Overhead);
    encrypt(reinterpret_cast<const uint8_t*>(plain.data()), plain.size(), out.data());
    return out;
}

std::string CipherEngine::Decrypt(int32_t algorithm, std::string_view key, std::string_view extra,
                                  std::span<const uint8_t> bytes)
{
    checkCall(algorithm, extra);
    setKey(key);
    // Without this check the subtraction below would wrap to a huge size. Input of exactly
    // Overhead bytes is allowed and stands for an empty text.
    if (bytes.size() < Overhead)
        throw Botan::Decoding_Error("enciphered text too short");
    std::string plain(bytes.size() - Overhead, '\0');
    if (!decrypt(bytes.data(), bytes.size(), reinterpret_cast<uint8_t*>(plain.data())))
        throw Botan::Integrity_Failure("enciphered text does not authenticate");
    return plain;
}

}  // namespace QX_KH::crypto
