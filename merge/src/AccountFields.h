// The fields of an account that a merge compares and combines: every text, the
// expiration, the Modified date, the "is my account" flag and the kind. The ID and
// the account's date are not content: the first is the file's numbering, the second
// says when the content was stored.
#pragma once

#include <qx_kh/Records.h>

namespace KhMerge {

bool sameContent(const QX_KH::Account& a, const QX_KH::Account& b);

// The three-way combination of two changed copies of base: each field takes the side
// that changed it. False, with `into` unspecified, when both changed one field to
// different values.
bool combine(const QX_KH::Account& base, const QX_KH::Account& mine, const QX_KH::Account& theirs,
             QX_KH::Account& into);

}  // namespace KhMerge
