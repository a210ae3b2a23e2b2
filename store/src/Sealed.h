// The enciphered items of the trailer's sections (an account's extras, its earlier
// versions, a deleted account, the file's identifier): each one a whole under the text key
// of trailer version 2, padded as the texts are, with a random nonce of its own and bound
// to its account's identifier and to what it is. docs/FORMAT.md describes the bytes.
#pragma once

#include "State.h"

#include <span>
#include <string>

namespace QX_KH::detail {

// What an item is: the number that its associated data ends in, beyond the record's.
inline constexpr int ExtrasItem = 100;
inline constexpr int HistoryItem = 101;
inline constexpr int DeletedItem = 102;
inline constexpr int FileUidItem = 103;

// Enciphers plain for (uid, item) under key, which must be of trailer version 2, with a
// fresh nonce. Throws when it cannot (no key).
void seal(TextKey& key, const Uid& uid, int item, std::span<const uint8_t> plain, Sealed& out);
// The plain bytes of in; false (plain empty) when it does not authenticate for (uid, item)
// under key or is not padded. An empty item opens as no bytes.
bool open(TextKey& key, const Uid& uid, int item, const Sealed& in, crypto::SecureBytes& plain);

// True when every item of the image deciphers under key for its account and purpose: a
// file whose items were moved or changed, even by a writer with the key, is not opened.
bool itemsOpen(TextKey& key, const Image& image);

// The key for the items of the image under engine's key (which it must have): the texts'
// own key in a file of trailer version 2; for an image of an earlier form, which holds no
// such items in its file, a key of this session's (blobs stays the same for the image).
TextKey& keyItems(TextKey& blobs, TextKey& texts, crypto::CipherEngine& engine, const Image& image);

}  // namespace QX_KH::detail
