// Deterministic authenticated encryption as RFC 5297 (SIV) defines it, composed
// directly from a block cipher: one object keeps its key schedules and buffers, so
// enciphering or deciphering a short field allocates nothing. Gives exactly the bytes
// of Botan's "<cipher>/SIV" mode (the synthetic IV, then the ciphertext).
#pragma once

#include "crypto/SecureMemory.h"

#include <botan/block_cipher.h>

#include <array>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace QX_KH::crypto {

class Siv {
public:
    static constexpr size_t TagSize = 16;
    using Parts = std::span<const std::span<const uint8_t>>;

    // cipherName is a 128-bit block cipher known to Botan, e.g. "AES-256".
    explicit Siv(std::string_view cipherName);
    ~Siv();
    Siv(const Siv&) = delete;
    Siv& operator=(const Siv&) = delete;

    // The key is twice the cipher's key length: the first half for S2V, the second
    // for the counter mode. Throws Botan::Invalid_Key_Length on any other length.
    void setKey(const uint8_t* key, size_t length);
    size_t keyLength() const;
    // Forgets the key: the block ciphers' key schedules, the subkeys and every scratch
    // buffer are wiped. setKey must be called again before any other use.
    void clear();

    // Writes TagSize + length bytes to out.
    void encrypt(const uint8_t* in, size_t length, uint8_t* out, Parts associated = {});
    // Writes length - TagSize bytes to out; false (out wiped) when the input does not
    // authenticate or is shorter than the tag.
    bool decrypt(const uint8_t* in, size_t length, uint8_t* out, Parts associated = {});

    // S2V in steps, for associated data that many texts share: start() is the state
    // before any component, absorb adds one component, absorbMac one whose CMAC is known
    // already (cmacOf). encryptFrom and decryptFrom then finish S2V from such a state:
    // the same bytes as encrypt and decrypt with those components, without their CMACs
    // being computed again for every text.
    using Prefix = std::array<uint8_t, 16>;
    Prefix start() const;
    void absorb(Prefix& state, const uint8_t* part, size_t length);
    static void absorbMac(Prefix& state, const Prefix& mac);
    Prefix cmacOf(const uint8_t* part, size_t length);
    void encryptFrom(const Prefix& state, const uint8_t* in, size_t length, uint8_t* out);
    bool decryptFrom(const Prefix& state, const uint8_t* in, size_t length, uint8_t* out);

    // Many independent texts at once: the AES work of all of them runs interleaved,
    // which a single short text cannot do. A job's prefix is its S2V state after its
    // associated data (start() when null: none).
    struct Job {
        const uint8_t* in;
        size_t length;  // at least TagSize
        uint8_t* out;   // length - TagSize bytes
        bool ok;
        const Prefix* prefix = nullptr;
    };
    void decryptMany(Job* jobs, size_t count);
    // The same for enciphering: a job's in is the plain text of length bytes, its out
    // takes TagSize + length bytes.
    void encryptMany(Job* jobs, size_t count);

private:
    void cmac(const uint8_t* message, size_t length, uint8_t mac[16]);
    void s2v(const uint8_t* plain, size_t length, Parts associated, uint8_t v[16]);
    void s2vFinish(const uint8_t* d, const uint8_t* plain, size_t length, uint8_t v[16]);
    void ctr(const uint8_t v[16], const uint8_t* in, size_t length, uint8_t* out);
    // The batched halves of decryptMany and encryptMany; s2vMany leaves the tag of the
    // job order_[lane] in lane lane of macLanes_.
    void ctrMany(Job* jobs, size_t count, bool encrypting);
    void s2vMany(const Job* jobs, size_t count, bool encrypting);

    std::unique_ptr<Botan::BlockCipher> macCipher_;
    std::unique_ptr<Botan::BlockCipher> ctrCipher_;
    uint8_t k1_[16] = {};
    uint8_t k2_[16] = {};
    uint8_t zeroMac_[16] = {};  // CMAC of the all-zero block, the start of every S2V
    uint8_t zeroMac2_[16] = {};  // its double, for texts shorter than a block
    std::vector<uint32_t> order_;
    std::vector<size_t> offsets_;
    std::vector<size_t> starts_;
    SecureBytes scratch_;
    SecureBytes stream_;
    SecureBytes macLanes_;
};

}  // namespace QX_KH::crypto
