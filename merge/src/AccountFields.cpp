/*
 * Compares accounts and merges them field by field, taking the texts from QX_KH::accountTexts and
 * naming the other fields one by one. The two functions must cover the same fields: one that only
 * combine knew would not count as a change.
 */
#include "AccountFields.h"

#include <qx_kh/Kinds.h>

namespace KhMerge {

using QX_KH::Account;

namespace {

// The field of `into` from a three-way view: unchanged on one side takes the other.
template <typename T>
bool pick(const T& base, const T& mine, const T& theirs, T& into)
{
    // Equal changes on both sides agree. With base 1, mine 1 and theirs 2 the result is 2; with 1,
    // 2 and 3 there is no answer.
    if (mine == theirs || theirs == base)
        into = mine;
    else if (mine == base)
        into = theirs;
    else
        return false;
    return true;
}

}  // namespace

bool sameContent(const Account& a, const Account& b)
{
    if (a.Type != b.Type || a.Common.Credentials.SecretCodeExpiration != b.Common.Credentials.SecretCodeExpiration ||
        a.Common.Modified != b.Common.Modified || a.Common.ThisIsMyAccount != b.Common.ThisIsMyAccount)
        return false;
    const auto left = QX_KH::accountTexts(a);
    const auto right = QX_KH::accountTexts(b);
    for (size_t i = 0; i < left.size(); ++i) {
        if (*left[i] != *right[i])
            return false;
    }
    return true;
}

bool combine(const Account& base, const Account& mine, const Account& theirs, Account& into)
{
    // Starting from mine gives `into` the ID and date of mine, which no pick touches. `into` must
    // be a different object from base and theirs, or this line would overwrite them.
    into = mine;
    const auto b = QX_KH::accountTexts(base);
    const auto m = QX_KH::accountTexts(mine);
    const auto t = QX_KH::accountTexts(theirs);
    // These point into `into` itself, so writing through them fills the result.
    const auto out = QX_KH::accountTexts(into);
    for (size_t i = 0; i < out.size(); ++i) {
        if (!pick(*b[i], *m[i], *t[i], *out[i]))
            return false;
    }
    return pick(base.Type, mine.Type, theirs.Type, into.Type) &&
           pick(base.Common.Credentials.SecretCodeExpiration, mine.Common.Credentials.SecretCodeExpiration,
                theirs.Common.Credentials.SecretCodeExpiration, into.Common.Credentials.SecretCodeExpiration) &&
           pick(base.Common.Modified, mine.Common.Modified, theirs.Common.Modified, into.Common.Modified) &&
           pick(base.Common.ThisIsMyAccount, mine.Common.ThisIsMyAccount, theirs.Common.ThisIsMyAccount,
                into.Common.ThisIsMyAccount);
}

}  // namespace KhMerge
