// How a session carries secrets: "plain", or "dh-ietf1024-sha256-aes128-cbc-pkcs7"
// (Diffie-Hellman in the 1024-bit MODP group of RFC 2409, generator 2; the shared
// secret, as 128 big-endian bytes, through HKDF-SHA-256 with no salt and no info into
// an AES-128 key; each secret AES-128-CBC with PKCS#7 padding under a fresh random IV).
// No Qt, no exception leaves it.
#pragma once

#include <botan/secmem.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace KhSecretService {

inline constexpr std::string_view PlainAlgorithm = "plain";
inline constexpr std::string_view DhAlgorithm = "dh-ietf1024-sha256-aes128-cbc-pkcs7";

enum class NegotiateStatus {
    Ok,
    UnknownAlgorithm,
    BadPublicKey,  // not a number in 2 .. p-2, or of an unreasonable length
    Failed,
};

struct Encoded {
    std::vector<std::uint8_t> parameters;      // the IV; empty for plain
    Botan::secure_vector<std::uint8_t> value;  // the secret itself for plain
};

class SessionCipher {
public:
    struct Negotiated {
        NegotiateStatus status = NegotiateStatus::Failed;
        std::unique_ptr<SessionCipher> cipher;
        std::vector<std::uint8_t> output;  // the service's public key, for DH
    };

    // For DH, input is the client's public key as big-endian bytes.
    [[nodiscard]] static Negotiated negotiate(std::string_view algorithm, std::span<const std::uint8_t> input);

    [[nodiscard]] bool encrypted() const { return !key_.empty(); }
    [[nodiscard]] std::optional<Encoded> encode(const Botan::secure_vector<std::uint8_t> &secret) const;
    // Nothing when the parameters or the padding are wrong.
    [[nodiscard]] std::optional<Botan::secure_vector<std::uint8_t>> decode(std::span<const std::uint8_t> parameters,
                                                                           std::span<const std::uint8_t> value) const;

private:
    explicit SessionCipher(Botan::secure_vector<std::uint8_t> key) : key_(std::move(key)) {}
    Botan::secure_vector<std::uint8_t> key_;  // empty for plain
};

}  // namespace KhSecretService
