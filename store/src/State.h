// What a KH object keeps: the image, the cipher objects, the kept master password
// and the buffers that the field cipher reuses.
#pragma once

#include "FileOps.h"
#include "Image.h"
#include "crypto/CipherEngine.h"
#include "crypto/SecureMemory.h"
#include "crypto/TextCodec.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace QX_KH::detail {

inline constexpr std::string_view Marker = "KH_MP//";

// In the secret pool: the engines hold their subkeys inline.
struct State : crypto::InSecretPool {
    Image image;
    std::shared_ptr<FileOps> files = systemFileOps();

    crypto::CipherEngine master{crypto::KeyDerivation::Argon2id};  // under the kept master password
    crypto::CipherEngine keyed{crypto::KeyDerivation::Argon2id};   // under keys passed explicitly
    crypto::CipherEngine internal{crypto::KeyDerivation::Hkdf};    // under the internal key
    crypto::TextCodec codec;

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
        std::vector<std::string> plain;
        std::vector<std::string*> targets;
    } textBatch;
    std::vector<std::string_view> openTexts;
    std::string emptySealed;          // an empty text as stored under the key of
    uint64_t emptySealedKey = 0;      // this key generation of an engine
};

// The (kind, ID) pairs already in a search result.
struct Listed {
    std::unordered_set<uint64_t> keys;
};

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

// openField for many texts at once; a text that cannot be deciphered gives "".
void openFields(State& state, crypto::CipherEngine& engine, const std::string_view* stored, std::string* const* plain,
                size_t count);

}  // namespace QX_KH::detail
