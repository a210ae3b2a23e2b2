// The identifier of the copy that a conflict keeps beside an account.
#pragma once

#include <string>
#include <string_view>

namespace KhMerge {

// The same on every computer that merges the same two versions, in whichever order, so that
// the copies it makes pair again in the next merge: drawn from the account's identifier and
// the two versions' dates, never from their texts (identifiers are kept unenciphered).
// 32 lower-case hex digits; empty for an account without an identifier.
std::string conflictCopyUid(std::string_view uid, double placeDate, double copyDate);

}  // namespace KhMerge
