#include "Pairing.h"

#include "AccountFields.h"

#include <string>
#include <string_view>
#include <unordered_map>

namespace KhMerge {

namespace {

std::string keyOf(const QX_KH::Account& account)
{
    std::string key = std::to_string(static_cast<int32_t>(account.Type));
    key += '\0';
    key += account.Common.Credentials.AccountName;
    key += '\0';
    key += account.Common.Description;
    return key;
}

}  // namespace

Pairs pairAccounts(const std::vector<Entry>& left, const std::vector<Entry>& right, const std::vector<bool>* leftTaken,
                   const std::vector<bool>* rightTaken, PairBy by)
{
    const bool byNames = by == PairBy::Names;
    Pairs pairs;
    pairs.ofLeft.assign(left.size(), -1);
    pairs.ofRight.assign(right.size(), -1);
    const auto leftOut = [&](size_t l) { return leftTaken != nullptr && (*leftTaken)[l]; };
    const auto rightOut = [&](size_t r) { return rightTaken != nullptr && (*rightTaken)[r]; };
    const auto join = [&](size_t l, size_t r) {
        pairs.ofLeft[l] = static_cast<int>(r);
        pairs.ofRight[r] = static_cast<int>(l);
    };

    std::unordered_map<std::string_view, size_t> byUid;
    for (size_t r = 0; r < right.size() && !byNames; ++r) {
        if (!right[r].uid.empty() && !rightOut(r))
            byUid.emplace(right[r].uid, r);
    }
    for (size_t l = 0; l < left.size() && !byUid.empty(); ++l) {
        if (left[l].uid.empty() || leftOut(l))
            continue;
        const auto found = byUid.find(left[l].uid);
        if (found != byUid.end() && pairs.ofRight[found->second] < 0)
            join(l, found->second);
    }

    // Two accounts that carry different identifiers are different accounts, even when
    // their names agree: only an account without one pairs by its names, or one whose
    // every field agrees too (copies of one account that got their identifiers apart,
    // such as two computers opening a file of the earlier form, or one import done twice).
    struct Candidates {
        std::vector<size_t> right;
        size_t first = 0;  // those before it are paired
    };
    std::unordered_map<std::string, Candidates> byKey;
    for (size_t r = 0; r < right.size(); ++r) {
        if (pairs.ofRight[r] < 0 && !rightOut(r))
            byKey[keyOf(right[r].account)].right.push_back(r);
    }
    for (size_t l = 0; l < left.size(); ++l) {
        if (pairs.ofLeft[l] >= 0 || leftOut(l))
            continue;
        const auto found = byKey.find(keyOf(left[l].account));
        if (found == byKey.end())
            continue;
        Candidates& candidates = found->second;
        while (candidates.first < candidates.right.size() && pairs.ofRight[candidates.right[candidates.first]] >= 0)
            ++candidates.first;
        for (size_t c = candidates.first; c < candidates.right.size(); ++c) {
            const size_t r = candidates.right[c];
            if (pairs.ofRight[r] < 0 && (byNames || left[l].uid.empty() || right[r].uid.empty() ||
                                         sameContent(left[l].account, right[r].account))) {
                join(l, r);
                break;
            }
        }
    }
    return pairs;
}

}  // namespace KhMerge
