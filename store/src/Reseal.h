// A save enciphers the trailer's items anew, as it does the texts.
#pragma once

#include "State.h"

#include <vector>

namespace QX_KH::detail {

// Enciphers the image's items again for the file fresh: each account's extras and earlier
// versions under to, bound to uids[i] (account i's identifier in the file written), the
// deleted accounts whose deletion fresh remembers, and the file's identifier (drawn now for
// a file that has none). The versions are bounded (MaxVersions, HistoryBudget). False when
// an item does not decipher under from; fresh's items are then left incomplete.
bool resealItems(TextKey& from, TextKey& to, const Image& image, const std::vector<Uid>& uids, Image& fresh);

}  // namespace QX_KH::detail
