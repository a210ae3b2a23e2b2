/*
 * Agrees on a session's key with a client and then enciphers and deciphers secrets with it.
 * negotiate() hands out the cipher and, for the Diffie-Hellman algorithm, the public key to send
 * back, from which the client derives the same key. encode() and decode() then go one of two ways:
 * plain sessions copy the bytes, the others use AES-128 in CBC mode with the IV as the parameters.
 * Exceptions from the Botan calls are caught here and become a status or an empty result.
 */
#include "SessionCipher.h"

#include <botan/bigint.h>
#include <botan/cipher_mode.h>
#include <botan/dh.h>
#include <botan/dl_group.h>
#include <botan/kdf.h>
#include <botan/pubkey.h>
#include <botan/system_rng.h>

namespace KhSecretService {
namespace {

constexpr std::size_t KeyBytes = 16;
constexpr std::size_t BlockBytes = 16;
constexpr std::size_t GroupBytes = 128;
// A public key is at most the group's size; some clients may pad it, none by this much.
constexpr std::size_t MaxPublicKeyBytes = 2 * GroupBytes;

SessionCipher::Negotiated failed(NegotiateStatus status)
{
    SessionCipher::Negotiated negotiated;
    negotiated.status = status;
    return negotiated;
}

}  // namespace

SessionCipher::Negotiated SessionCipher::negotiate(std::string_view algorithm, std::span<const std::uint8_t> input)
{
    if (algorithm == PlainAlgorithm) {
        Negotiated negotiated;
        negotiated.status = NegotiateStatus::Ok;
        negotiated.cipher.reset(new SessionCipher({}));
        return negotiated;
    }
    if (algorithm != DhAlgorithm)
        return failed(NegotiateStatus::UnknownAlgorithm);
    if (input.empty() || input.size() > MaxPublicKeyBytes)
        return failed(NegotiateStatus::BadPublicKey);
    try {
        const Botan::DL_Group group("modp/ietf/1024");
        // Leading zeros do not change the number, so a padded key is judged by its value.
        const Botan::BigInt peer(input.data(), input.size());
        // Only 2 to p-2 pass: 0, 1 and p-1 would give a shared number of 0, 1 or p-1 whatever the
        // private key is.
        if (peer <= 1 || peer >= group.get_p() - 1)
            return failed(NegotiateStatus::BadPublicKey);

        Botan::System_RNG rng;
        const Botan::DH_PrivateKey own(rng, group);
        const Botan::PK_Key_Agreement agreement(own, rng, "Raw");
        // Raw agreement gives the shared number padded to the group's 128 bytes.
        const auto peerBytes = Botan::BigInt::encode_1363(peer, GroupBytes);
        const Botan::secure_vector<std::uint8_t> shared = agreement.derive_key(0, peerBytes.data(), peerBytes.size()).bits_of();
        if (shared.size() != GroupBytes)
            return failed(NegotiateStatus::Failed);

        // Salt and info are empty; the client has to derive with the same inputs, or the two keys
        // differ.
        const auto hkdf = Botan::KDF::create_or_throw("HKDF(SHA-256)");
        Botan::secure_vector<std::uint8_t> key = hkdf->derive_key(KeyBytes, shared.data(), shared.size(), nullptr, 0, nullptr, 0);

        Negotiated negotiated;
        negotiated.status = NegotiateStatus::Ok;
        const auto publicKey = Botan::BigInt::encode_1363(own.get_y(), GroupBytes);
        negotiated.output.assign(publicKey.begin(), publicKey.end());
        negotiated.cipher.reset(new SessionCipher(std::move(key)));
        return negotiated;
    } catch (...) {
        return failed(NegotiateStatus::Failed);
    }
}

std::optional<Encoded> SessionCipher::encode(const Botan::secure_vector<std::uint8_t> &secret) const
{
    Encoded encoded;
    if (!encrypted()) {
        encoded.value = secret;
        return encoded;
    }
    try {
        Botan::System_RNG rng;
        encoded.parameters.resize(BlockBytes);
        // A new random IV for each secret, so equal secrets do not give equal ciphertexts under
        // one key.
        rng.randomize(encoded.parameters.data(), encoded.parameters.size());
        const auto mode = Botan::Cipher_Mode::create_or_throw("AES-128/CBC/PKCS7", Botan::ENCRYPTION);
        mode->set_key(key_);
        mode->start(encoded.parameters);
        // finish() works in place, replacing this copy by the padded ciphertext: 20 bytes become
        // 32, 16 become 32 too, and an empty secret becomes 16.
        encoded.value = secret;
        mode->finish(encoded.value);
        return encoded;
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<Botan::secure_vector<std::uint8_t>> SessionCipher::decode(std::span<const std::uint8_t> parameters,
                                                                        std::span<const std::uint8_t> value) const
{
    if (!encrypted()) {
        if (!parameters.empty())
            return std::nullopt;
        return Botan::secure_vector<std::uint8_t>(value.begin(), value.end());
    }
    // Padding makes even an empty secret one block, so ciphertext is 16, 32, 48 bytes and so on; 0
    // or 20 bytes cannot come from encode().
    if (parameters.size() != BlockBytes || value.empty() || value.size() % BlockBytes != 0)
        return std::nullopt;
    try {
        const auto mode = Botan::Cipher_Mode::create_or_throw("AES-128/CBC/PKCS7", Botan::DECRYPTION);
        mode->set_key(key_);
        mode->start(parameters.data(), parameters.size());
        Botan::secure_vector<std::uint8_t> plain(value.begin(), value.end());
        mode->finish(plain);
        return plain;
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace KhSecretService
