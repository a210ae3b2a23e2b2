// The store's in-memory image of a password file. The file is read into one buffer
// that the image keeps, and each account read from it points at its texts there, so
// loading allocates nothing per account and the image costs little more memory than
// the file. An account written in this session holds its texts in a string of its own.
#pragma once

#include "FileOps.h"
#include "Identifiers.h"
#include "Trailer.h"

#include <qx_kh/DiskStamp.h>
#include <qx_kh/Kinds.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace QX_KH::detail {

inline constexpr size_t MaxTextLength = 0xffff;

// An account's 64 texts lie as in a record of the file: each a 16-bit little-endian
// byte count and the bytes, the kind texts first, then the ID (4 bytes), three common
// texts, the expiration (8 bytes) and the other common texts. The ID and expiration
// bytes between the texts are never read: the record's fields hold their values.
inline constexpr size_t IdBytes = 4;
inline constexpr size_t ExpirationBytes = 8;

// Bytes that follow text index before the next text.
constexpr size_t bytesAfterText(int index)
{
    return index == KindTextCount - 1 ? IdBytes : index == KindTextCount + 2 ? ExpirationBytes : 0;
}

inline uint16_t readU16(const char* p)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(p[0]) | (static_cast<uint8_t>(p[1]) << 8));
}

// Text number index of texts whose text number first starts at p.
inline std::string_view textFrom(const char* p, int first, int index)
{
    for (int i = first; i < index; ++i)
        p += 2 + readU16(p) + bytesAfterText(i);
    return {p + 2, readU16(p)};
}

inline std::string_view textAt(std::string_view texts, int index)
{
    return textFrom(texts.data(), 0, index);
}

// An enciphered item of the trailer's sections (Sealed.h): its nonce and its bytes.
struct Sealed {
    Nonce nonce{};
    std::string bytes;  // SIV's tag, then the enciphered padded plain bytes; empty for none
    bool empty() const { return bytes.empty(); }
};

// A deleted account kept beside its deletion: the account as it was with its history.
struct DeletedEntry {
    Uid uid{};
    Sealed content;
};

struct StoredAccount {
    int32_t Type = 0;
    int32_t ID = 0;
    double SecretCodeExpiration = 0;
    double AccountDate = 0;
    double Modified = 0;
    bool ThisIsMyAccount = false;
    Uid uid{};                   // stable across saves, unlike the ID
    Nonce nonce{};               // of the texts' associated data (a file of trailer version 2)
    // Which enciphered texts are empty (bit i for text i), once known: when the account
    // was enciphered or deciphered whole in this session. Texts of the file's form differ
    // even when empty, so this is what lets a list or a search pass over them unopened.
    mutable uint64_t empties = 0;
    mutable bool emptiesKnown = false;
    // The S2V state of the texts after the identifier and nonce, under the text key
    // numbered prefixKey (0: none yet), kept so that a search does not make it again.
    mutable std::array<uint8_t, 16> prefix{};
    mutable uint64_t prefixKey = 0;
    bool knownEmpty(int index) const { return emptiesKnown && (empties >> index & 1) != 0; }
    Sealed extras;   // its extras, under the image's key for items; empty when it has none
    Sealed history;  // its earlier versions, newest first; empty when it has none
    uint32_t fileCommonAt = 0;   // where the common texts start in fileTexts; 0 unknown
    std::string_view fileTexts;  // in the image's file buffer
    std::string ownTexts;        // when not empty, these are the texts instead

    std::string_view texts() const { return ownTexts.empty() ? fileTexts : std::string_view(ownTexts); }

    // Text number index; a common text of an account read from the file is found
    // without walking the kind texts before it.
    std::string_view text(int index) const
    {
        if (ownTexts.empty() && fileCommonAt != 0 && index >= KindTextCount)
            return textFrom(fileTexts.data() + fileCommonAt, KindTextCount, index);
        return textAt(texts(), index);
    }
};

struct Image {
    FileContent file;  // what the accounts' fileTexts point into
    std::vector<StoredAccount> accounts;
    // The highest ID among the accounts, kept so that adding an account is not a walk
    // over all the others; -1 until it is first needed.
    int32_t highestID = -1;
    std::string test;
    double lastTest = 0;
    std::string version;
    std::string fileName;
    // A file of the earlier form has no trailer, and its keys come from the
    // application's fixed salt; it gets a trailer of its own at its next save.
    bool salted = false;
    Trailer trailer;
    // The texts are of the form of trailer version 2: under a key of the save's seed,
    // each bound to its account's identifier and nonce and to its field.
    bool seeded() const { return salted && trailer.version >= SeededVersion; }
    // The file held an identifier for each account; otherwise the load drew them.
    bool uidsRead = false;
    // The accounts' identifiers as the last load gave them, for the file as loaded.
    std::vector<Uid> loadedUids;
    std::vector<Deletion> deletions;
    // Accounts deleted and kept, each with a deletion of its identifier in deletions.
    std::vector<DeletedEntry> deleted;
    // The file's identifier; none for a file of the earlier form until its first save.
    Uid fileUid{};
    bool hasFileUid = false;
    // The file's enciphered identifier as section 4 holds it (read, not yet opened).
    Sealed fileUidSealed;
    // For an image of an earlier form, which has no seed: what the key of the items that
    // this session adds (extras, versions) is made from until the first save.
    std::array<uint8_t, SeedSize> itemSeed{};
    // The file's stamp just before the last load read it.
    DiskStamp stamp;
};

// Appends text number index of an account, with the bytes that follow it in a record.
inline void appendText(std::string& texts, int index, std::string_view text)
{
    const auto length = static_cast<uint16_t>(text.size());
    texts.push_back(static_cast<char>(length & 0xff));
    texts.push_back(static_cast<char>(length >> 8));
    texts.append(text);
    texts.append(bytesAfterText(index), '\0');
}

// Calls f(index, text) for every text of a stored account, in file order.
template <typename F>
void forEachText(std::string_view texts, F&& f)
{
    const char* p = texts.data();
    for (int i = 0; i < AccountTextCount; ++i) {
        const uint16_t length = readU16(p);
        f(i, std::string_view(p + 2, length));
        p += 2 + length + bytesAfterText(i);
    }
}

// The common texts and those of the account's own kind are enciphered; the texts of
// the other kinds are stored as they are.
inline bool isEnciphered(int text, const KindInfo* kind)
{
    return text >= KindTextCount ||
           (kind != nullptr && text >= kind->FirstText && text < kind->FirstText + kind->TextCount);
}

// Positions of the common texts in the file order.
inline constexpr int DescriptionText = KindTextCount;
inline constexpr int AccountNameText = KindTextCount + 1;
inline constexpr int SecretCodeText = KindTextCount + 2;

}  // namespace QX_KH::detail
