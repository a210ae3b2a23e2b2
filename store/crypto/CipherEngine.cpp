#include "crypto/CipherEngine.h"

#include <botan/exceptn.h>
#include <botan/kdf.h>
#include <botan/mac.h>
#include <botan/mem_ops.h>
#include <botan/pwdhash.h>
#include <botan/system_rng.h>

#include <atomic>
#include <map>
#include <mutex>

namespace QX_KH::crypto {

namespace {

constexpr size_t KeyLength = 64;  // two AES-256 keys: S2V and counter mode

// The password file has no room for a per-file salt, so every file shares this one:
// equal master passwords give equal keys across files. A known limit of the format.
constexpr uint8_t ApplicationSalt[16] = {0x4b, 0x65, 0x79, 0x68, 0x6f, 0x6c, 0x64, 0x2e,
                                         0x6b, 0x68, 0x2e, 0x66, 0x69, 0x65, 0x6c, 0x64};
constexpr char HkdfLabel[] = "Keyhold internal key";

constexpr size_t Argon2MemoryKiB = 64 * 1024;
constexpr size_t Argon2Passes = 3;
constexpr size_t Argon2Lanes = 1;

using KeyId = std::array<uint8_t, 32>;

// Derived keys live for the process, found by a keyed hash of the key text so the
// text itself is never kept. secure_vector wipes them when the cache goes.
class KeyCache {
public:
    static KeyCache& instance()
    {
        static KeyCache cache;
        return cache;
    }

    KeyId idOf(std::string_view keyText, KeyDerivation derivation)
    {
        const std::lock_guard lock(mutex_);
        mac_->update(static_cast<uint8_t>(derivation));
        mac_->update(reinterpret_cast<const uint8_t*>(keyText.data()), keyText.size());
        KeyId id;
        mac_->final(id.data());
        return id;
    }

    Botan::secure_vector<uint8_t> argon2Key(const KeyId& id, std::string_view keyText)
    {
        {
            const std::lock_guard lock(mutex_);
            const auto found = keys_.find(id);
            if (found != keys_.end())
                return found->second;
        }
        Botan::secure_vector<uint8_t> key(KeyLength);
        auto family = Botan::PasswordHashFamily::create_or_throw("Argon2id");
        family->from_params(Argon2MemoryKiB, Argon2Passes, Argon2Lanes)
            ->derive_key(key.data(), key.size(), keyText.data(), keyText.size(), ApplicationSalt,
                         sizeof ApplicationSalt);
        ++derivations_;
        const std::lock_guard lock(mutex_);
        keys_.emplace(id, key);
        return key;
    }

    void clear()
    {
        const std::lock_guard lock(mutex_);
        keys_.clear();
    }

    uint64_t derivations() const { return derivations_; }

private:
    KeyCache() : mac_(Botan::MessageAuthenticationCode::create_or_throw("HMAC(SHA-256)"))
    {
        Botan::System_RNG rng;
        mac_->set_key(rng.random_vec(32));
    }

    std::mutex mutex_;
    std::unique_ptr<Botan::MessageAuthenticationCode> mac_;
    std::map<KeyId, Botan::secure_vector<uint8_t>> keys_;
    std::atomic<uint64_t> derivations_{0};
};

Botan::secure_vector<uint8_t> hkdfKey(std::string_view keyText)
{
    auto kdf = Botan::KDF::create_or_throw("HKDF(SHA-256)");
    return kdf->derive_key(KeyLength, reinterpret_cast<const uint8_t*>(keyText.data()), keyText.size(),
                           ApplicationSalt, sizeof ApplicationSalt,
                           reinterpret_cast<const uint8_t*>(HkdfLabel), sizeof HkdfLabel - 1);
}

}  // namespace

CipherEngine::CipherEngine(KeyDerivation derivation) : derivation_(derivation), siv_("AES-256") {}

uint64_t CipherEngine::slowDerivations()
{
    return KeyCache::instance().derivations();
}

void CipherEngine::clearKeyCache()
{
    KeyCache::instance().clear();
}

void CipherEngine::setKey(std::string_view key)
{
    auto& cache = KeyCache::instance();
    const KeyId id = cache.idOf(key, derivation_);
    if (keyed_ && id == keyId_)
        return;
    keyed_ = false;
    const auto derived =
        derivation_ == KeyDerivation::Argon2id ? cache.argon2Key(id, key) : hkdfKey(key);
    siv_.setKey(derived.data(), derived.size());
    keyId_ = id;
    keyed_ = true;
    static std::atomic<uint64_t> generations{0};
    generation_ = ++generations;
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
    if (bytes.size() < Overhead)
        throw Botan::Decoding_Error("enciphered text too short");
    std::string plain(bytes.size() - Overhead, '\0');
    if (!decrypt(bytes.data(), bytes.size(), reinterpret_cast<uint8_t*>(plain.data())))
        throw Botan::Integrity_Failure("enciphered text does not authenticate");
    return plain;
}

}  // namespace QX_KH::crypto
