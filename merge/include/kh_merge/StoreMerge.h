// Merges a copy of a password file into the store's image by the rules of Merge.h, and
// applies the result there. Writing the file stays with the caller.
#pragma once

#include <kh_merge/Merge.h>

#include <qx_kh/KH.h>

namespace KhMerge {

struct StoreMergeResult {
    bool ok = false;       // false: refused as foreign, or an account could not be stored (the image may hold part of the merge)
    bool foreign = false;  // theirs is a copy of another file and the options did not accept it: nothing merged
    bool changed = false;  // the image changed and must be written
    Summary summary;
};

// Merges theirs into the store's image. base, when known, is the copy both came from:
// for the open file changed on disk, the file as the store last loaded it. Options::now,
// when 0, is taken from the clock.
StoreMergeResult mergeIntoStore(QX_KH::KH& store, QX_KH::StoredCopy&& theirs, QX_KH::StoredCopy* base = nullptr,
                                const Options& options = {});

// A side of the merge made of a store's copy; the copy is emptied.
Side sideOf(QX_KH::StoredCopy&& copy);

}  // namespace KhMerge
