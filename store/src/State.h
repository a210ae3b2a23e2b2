// What a KH object keeps: the image, the cipher objects, the kept master password
// and the buffers that the field cipher reuses.
#pragma once

#include "FileOps.h"
#include "Image.h"
#include "crypto/CipherEngine.h"
#include "crypto/SecureMemory.h"
#include "crypto/TextCodec.h"

#include <qx_kh/Kinds.h>

#include <botan/secmem.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace QX_KH::detail {

inline constexpr std::string_view Marker = "KH_MP//";

// The record's item number of text number index (docs/FORMAT.md's account record table),
// and the verifier's: what binds a text of trailer version 2 to its field.
constexpr int itemOf(int index)
{
    return index < KindTextCount ? index + 2 : index < KindTextCount + 3 ? index + 3 : index + 4;
}
inline constexpr int VerifierItem = 5;
inline constexpr int LastItem = 67;

using Prefix = crypto::Siv::Prefix;

// The cipher of an image's texts under one engine's key. Texts of the earlier forms are
// under the engine's key itself, with no associated data; those of trailer version 2
// under a key made from it and the file's seed, bound to their account and field.
struct TextKey {
    crypto::CipherEngine* legacy = nullptr;  // set for the earlier forms
    crypto::Siv siv{"AES-256"};
    bool seeded = false;
    uint64_t generation = 0;  // of the engine key it was made from
    uint64_t id = 0;          // changes whenever the key does, never the same for two keys
    std::array<uint8_t, SeedSize> seed{};
    std::array<Prefix, LastItem + 1> itemMacs{};  // CMAC of each item number

    TextKey() = default;
    TextKey(const TextKey&) = delete;
    TextKey& operator=(const TextKey&) = delete;
    ~TextKey() { clear(); }
    // Forgets the key and wipes what it made.
    void clear();
};

// In the secret pool: the engines hold their subkeys inline.
struct State : crypto::InSecretPool {
    Image image;
    std::shared_ptr<FileOps> files = systemFileOps();

    crypto::CipherEngine master{crypto::KeyDerivation::Argon2id};  // under the kept master password
    crypto::CipherEngine keyed{crypto::KeyDerivation::Argon2id};   // under keys passed explicitly
    crypto::CipherEngine internal{crypto::KeyDerivation::Hkdf};    // under the internal key
    crypto::TextCodec codec;
    TextKey masterTexts;  // the texts' key under master
    TextKey keyedTexts;   // under keyed
    TextKey masterItems;  // the enciphered items' key under master, for an image of an earlier form
    TextKey keyedItems;   // the same under keyed

    std::string keptMasterPassword;  // enciphered under the internal key

    // (old ID, new ID) of the last save, sorted by the old ID; empty after any other load.
    std::vector<std::pair<int32_t, int32_t>> renumbered;

    crypto::SecureBytes plainBuffer;
    crypto::SecureBytes cipherBuffer;
    std::string stripped;
    std::string lowerField;  // scratch for lower-casing a text that is not plain ASCII
    std::vector<crypto::Siv::Job> jobs;
    std::vector<std::string*> jobTargets;
    std::vector<std::string> strippedMany;
    // Texts of many accounts deciphered together (a search, a list of summaries).
    struct TextBatch {
        std::vector<std::string_view> sealed;
        std::vector<size_t> owners;  // index of each text's account in the image
        std::vector<int> indexes;    // each text's number in its account
        std::vector<std::string> plain;
        std::vector<std::string*> targets;
    } textBatch;
    std::vector<std::string_view> openTexts;
    std::vector<Prefix> prefixes;  // of the texts of a batch
    std::string emptySealed;          // an empty text as stored under the key of
    uint64_t emptySealedKey = 0;      // this key generation of an engine
};

// The (kind, ID) pairs already in a search result.
struct Listed {
    std::unordered_set<uint64_t> keys;
};

// ISO/IEC 7816-4 padding, of the texts and of the enciphered items of the trailer: 0x80,
// then zeros up to the next multiple of PadBlock (a whole block of padding when the plain
// bytes fill their last one).
inline constexpr size_t PadBlock = 16;
size_t paddedLength(size_t length);
// The length without the padding; SIZE_MAX when the bytes do not end in one.
size_t unpaddedLength(const uint8_t* padded, size_t size);

// Wipes deciphered texts before their memory goes back to the allocator.
void scrub(std::string& text);
void scrub(Account& account);

// Wipes a plain secret before its string goes.
struct ScrubOnExit {
    std::string& text;
    ~ScrubOnExit() { scrub(text); }
};

// Wipes and frees every scratch buffer of the field cipher and the store.
void wipeScratch(State& state);

// Removes every occurrence of the marker in one pass from the left.
void removeMarkers(std::string& text);

// The stored text form of plain under engine's key; false on failure.
bool sealField(State& state, crypto::CipherEngine& engine, std::string_view plain, std::string& stored);
// The plain text of a stored text under engine's key; false (and empty) on failure.
bool openField(State& state, crypto::CipherEngine& engine, std::string_view stored, std::string& plain);

// The stored form of an empty text under engine's current key (which it must have).
std::string_view sealedEmpty(State& state, crypto::CipherEngine& engine);

// openField for many texts at once; a text that cannot be deciphered gives "". Answers
// how many could not (an empty stored text is the empty text).
size_t openFields(State& state, crypto::CipherEngine& engine, const std::string_view* stored, std::string* const* plain,
                  size_t count);

// The key for the texts of image under engine's key (which it must have): made again only
// when the engine's key or the image's seed changed since. Throws when it cannot be made.
TextKey& keyTexts(TextKey& key, crypto::CipherEngine& engine, const Image& image);
// The key for texts of trailer version 2 under masterKey and seed.
void keyTexts(TextKey& key, std::span<const uint8_t> masterKey, const std::array<uint8_t, SeedSize>& seed);

// The S2V state of an account's texts after its identifier and nonce (already doubled for
// the next component); then that of one of its fields. The verifier's identifier and
// nonce are zeros.
Prefix accountPrefix(TextKey& key, const Uid& uid, const Nonce& nonce);
// The same for an account of an image, kept with it while the key stays.
Prefix accountPrefix(TextKey& key, const StoredAccount& account);
Prefix fieldPrefix(const TextKey& key, const Prefix& account, int item);
Prefix verifierPrefix(TextKey& key);

// The stored form of plain as a text of item of the account whose prefix is given (which
// texts of the earlier forms ignore); false on failure.
bool sealText(State& state, TextKey& key, const Prefix& account, int item, std::string_view plain,
              std::string& stored);
// Its plain text; false (and empty) when it does not decipher.
bool openText(State& state, TextKey& key, const Prefix& account, int item, std::string_view stored,
              std::string& plain);
// openText for many texts at once, each with its field's prefix (fieldPrefix); a text
// that cannot be deciphered gives "". Answers how many could not.
size_t openTexts(State& state, TextKey& key, const std::string_view* stored, const Prefix* fields,
                 std::string* const* plain, size_t count);

// Appends the texts of each account to out as a record lays them (Image.h), those it
// enciphers deciphered under from (with the account's identifier and nonce) and
// enciphered again under to with uids[i] and nonces[i]; the others as they are. ends[i]
// is where account i's texts end in out. With wholeRecords, each account's whole record
// as the file holds it instead (kind, texts, ID, dates). False, with the deciphered texts
// wiped, when a text does not decipher or does not fit its 16-bit count.
// empties[i] (when given) is which texts of account i are empty.
bool recipherTexts(State& state, TextKey& from, TextKey& to, const StoredAccount* const* accounts, const Uid* uids,
                   const Nonce* nonces, size_t count, std::string& out, std::vector<size_t>& ends,
                   bool wholeRecords = false, uint64_t* empties = nullptr);

}  // namespace QX_KH::detail
