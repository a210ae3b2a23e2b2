// Pairs the accounts of two sides: by identifier where both accounts carry one,
// otherwise by kind, account name and description, the n-th account of a key on one
// side with the n-th of that key on the other.
#pragma once

#include <kh_merge/Merge.h>

#include <vector>

namespace KhMerge {

struct Pairs {
    std::vector<int> ofLeft;   // for each account of left, its partner in right or -1
    std::vector<int> ofRight;  // the same from right
};

enum class PairBy {
    Identifiers,  // where both accounts carry one
    Names,        // only: the identifiers of one side were drawn apart from the other's
};

// Accounts marked in leftTaken or rightTaken (when given) are left out.
Pairs pairAccounts(const std::vector<Entry>& left, const std::vector<Entry>& right,
                   const std::vector<bool>* leftTaken = nullptr, const std::vector<bool>* rightTaken = nullptr,
                   PairBy by = PairBy::Identifiers);

}  // namespace KhMerge
