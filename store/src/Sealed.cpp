/*
 * Seals and opens single items with SIV, a cipher mode that also authenticates. Both directions
 * build the same prefix from key, identifier, nonce and item number, so an item put under another
 * account or purpose fails to open. Padding is added before enciphering and removed after
 * authentication. keyItems picks the key that the other functions are then given.
 */
#include "Sealed.h"

#include <botan/mem_ops.h>

#include <cstring>
#include <stdexcept>

namespace QX_KH::detail {

namespace {

// Mixing in the CMAC of the item number separates items that share an account and nonce. The
// number goes in low byte first: HistoryItem, 101, becomes the bytes 101 and 0.
Prefix itemPrefix(TextKey& key, const Uid& uid, const Nonce& nonce, int item)
{
    const Prefix account = accountPrefix(key, uid, nonce);
    const uint8_t number[2] = {static_cast<uint8_t>(item & 0xff), static_cast<uint8_t>(item >> 8)};
    const Prefix mac = key.siv.cmacOf(number, sizeof number);
    Prefix prefix;
    for (size_t i = 0; i < prefix.size(); ++i)
        prefix[i] = static_cast<uint8_t>(account[i] ^ mac[i]);
    return prefix;
}

}  // namespace

void seal(TextKey& key, const Uid& uid, int item, std::span<const uint8_t> plain, Sealed& out)
{
    if (!key.seeded)
        throw std::logic_error("no key for the items");
    out.nonce = freshNonce();
    // The padded length must exceed the plain length, as the marker 0x80 always follows the text.
    // Plain bytes 1 2 3 become 1 2 3 0x80 and then zeros; an empty item is the marker and zeros.
    crypto::SecureBytes padded(paddedLength(plain.size()), 0);
    if (!plain.empty())
        std::memcpy(padded.data(), plain.data(), plain.size());
    padded[plain.size()] = 0x80;
    out.bytes.resize(padded.size() + crypto::Siv::TagSize);
    key.siv.encryptFrom(itemPrefix(key, uid, out.nonce, item), padded.data(), padded.size(),
                        reinterpret_cast<uint8_t*>(out.bytes.data()));
}

bool open(TextKey& key, const Uid& uid, int item, const Sealed& in, crypto::SecureBytes& plain)
{
    plain.clear();
    if (in.empty())
        return true;
    // This has to come before the subtraction below, which would wrap around for an item shorter
    // than a tag.
    if (!key.seeded || in.bytes.size() < crypto::Siv::TagSize + PadBlock)
        return false;
    plain.resize(in.bytes.size() - crypto::Siv::TagSize);
    if (!key.siv.decryptFrom(itemPrefix(key, uid, in.nonce, item), reinterpret_cast<const uint8_t*>(in.bytes.data()),
                             in.bytes.size(), plain.data())) {
        plain.clear();
        return false;
    }
    const size_t length = unpaddedLength(plain.data(), plain.size());
    // SIZE_MAX reports that no valid padding was found, so the item is refused although it
    // authenticated.
    if (length == SIZE_MAX) {
        Botan::secure_scrub_memory(plain.data(), plain.size());
        plain.clear();
        return false;
    }
    // Shrinking the buffer does not erase its tail, so the tail is wiped first.
    Botan::secure_scrub_memory(plain.data() + length, plain.size() - length);
    plain.resize(length);
    return true;
}

bool itemsOpen(TextKey& key, const Image& image)
{
    crypto::SecureBytes plain;
    for (const auto& account : image.accounts) {
        if (!open(key, account.uid, ExtrasItem, account.extras, plain) ||
            !open(key, account.uid, HistoryItem, account.history, plain))
            return false;
    }
    for (const auto& entry : image.deleted) {
        if (!open(key, entry.uid, DeletedItem, entry.content, plain))
            return false;
    }
    return true;
}

// The result refers to either blobs or texts, so it lasts only as long as they do and changes when
// they are keyed again.
TextKey& keyItems(TextKey& blobs, TextKey& texts, crypto::CipherEngine& engine, const Image& image)
{
    if (image.seeded())
        return keyTexts(texts, engine, image);
    if (!engine.hasKey())
        throw std::logic_error("no key for the items");
    // The key is derived again only if the engine's key or the image's seed has changed; otherwise
    // the cached one serves.
    if (!blobs.seeded || blobs.generation != engine.keyGeneration() || blobs.seed != image.itemSeed) {
        keyTexts(blobs, engine.derivedKey(), image.itemSeed);
        // keyTexts is given only the derived key here, not the engine, so the generation has to be
        // recorded separately.
        blobs.generation = engine.keyGeneration();
    }
    return blobs;
}

}  // namespace QX_KH::detail
