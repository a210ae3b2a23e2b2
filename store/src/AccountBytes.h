// The plain bytes of what the trailer's enciphered items hold: an account's extras, one
// version of an account, a list of versions. docs/FORMAT.md describes them. Built in the
// secret pool, since they hold deciphered secrets.
#pragma once

#include "crypto/SecureMemory.h"

#include <qx_kh/Records.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace QX_KH::detail {

using Bytes = std::span<const uint8_t>;

void appendExtras(const AccountExtras& extras, crypto::SecureBytes& out);
// False when the bytes are not extras of this form (extras is then cleared).
bool readExtras(Bytes bytes, AccountExtras& extras);

// One version: its dates, kind, flag, every non-empty text and its extras. The ID is not kept.
void appendVersion(const Account& account, crypto::SecureBytes& out);
bool readVersion(Bytes bytes, Account& account);
// When the version was stored, read without the rest; NaN when the bytes are too short.
double versionDate(Bytes version);

// A list of versions, newest first: a count, then each version with its byte count.
void appendVersions(const std::vector<Bytes>& versions, crypto::SecureBytes& out);
void appendVersions(std::span<const Account> versions, crypto::SecureBytes& out);
// The versions as views into bytes; false when the list is not of this form.
bool splitVersions(Bytes bytes, std::vector<Bytes>& versions);
bool readVersions(Bytes bytes, std::vector<Account>& versions);

// A deleted account: its last version, then its earlier versions as a list.
void appendDeleted(Bytes version, const std::vector<Bytes>& history, crypto::SecureBytes& out);
void appendDeleted(const Account& account, std::span<const Account> history, crypto::SecureBytes& out);
bool splitDeleted(Bytes bytes, Bytes& version, std::vector<Bytes>& history);

// Bounds lists of versions (each newest first): at most maxVersions in each, then, while
// all of them together hold more than budget bytes, the oldest version of all goes.
void boundHistories(const std::vector<std::vector<Bytes>*>& histories, size_t maxVersions, size_t budget);

}  // namespace QX_KH::detail
