// An account's extras in a merge: custom fields and attachments by name, the two-factor
// address, the auto-type sequence and the Secret Service mark each as one field.
#pragma once

#include <qx_kh/Records.h>

namespace KhMerge {

// An order over extras, the same on every computer: 0 when they are alike, the order of the
// custom fields and of the attachments included.
int compareExtras(const QX_KH::AccountExtras& a, const QX_KH::AccountExtras& b);

// The three-way combination: each custom field and attachment (by name: added, changed or
// removed) and each other extra takes the side that changed it. False when both changed one
// of them differently. Their order is that of the only side that reordered, added or
// removed names; when both did, mineFirst's side's order, then the other's new names.
// The lists of `into` must be empty.
bool combineExtras(const QX_KH::AccountExtras& base, const QX_KH::AccountExtras& mine,
                   const QX_KH::AccountExtras& theirs, QX_KH::AccountExtras& into, bool mineFirst);

}  // namespace KhMerge
