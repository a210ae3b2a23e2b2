// The fields of an account that a merge compares and combines: every text the store keeps
// (the common ones and those of the account's own kind, as QX_KH::sameStoredContent), the
// expiration, the Modified date, the "is my account" flag, the kind and the extras. The ID
// and the account's date are not content: the first is the file's numbering, the second
// says when the content was stored (and a merge of an earlier version re-dated it).
#pragma once

#include <qx_kh/Records.h>

#include <cstdint>

namespace KhMerge {

// An order over contents, the same on every computer: 0 for the same content.
int compareContent(const QX_KH::Account& a, const QX_KH::Account& b);

inline bool sameContent(const QX_KH::Account& a, const QX_KH::Account& b)
{
    return compareContent(a, b) == 0;
}

// Equal for the same content; lets a search among versions skip most comparisons. Kept in
// memory only: it is no digest to store, since it would tell short secrets.
uint64_t contentHash(const QX_KH::Account& account);

// One field of `into` from a three-way view: unchanged on one side takes the other's; false
// when both changed it to different values.
template <typename T>
bool pick(const T& base, const T& mine, const T& theirs, T& into)
{
    if (mine == theirs || theirs == base)
        into = mine;
    else if (mine == base)
        into = theirs;
    else
        return false;
    return true;
}

// The three-way combination of two changed copies of base: each field takes the side
// that changed it, the extras field by field (Extras.h). False, with `into` unspecified,
// when both changed one field to different values. mineFirst says whose order the custom
// fields and attachments follow when both sides reordered them.
bool combine(const QX_KH::Account& base, const QX_KH::Account& mine, const QX_KH::Account& theirs,
             QX_KH::Account& into, bool mineFirst);

}  // namespace KhMerge
