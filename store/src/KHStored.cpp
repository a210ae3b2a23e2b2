/*
 * Deciphers the accounts in the order the image holds them; a failure part-way empties the list
 * instead of leaving it half filled.
 */
#include <qx_kh/KH.h>

#include "State.h"

namespace QX_KH {

int32_t KH::get_AccountsAsStored(std::vector<Account>& Accounts)
{
    try {
        const auto& stored = d_->image.accounts;
        Accounts.resize(stored.size());
        for (size_t i = 0; i < stored.size(); ++i)
            decrypt_Account(stored[i], stored[i].AccountDate, Accounts[i]);
    } catch (...) {
        Accounts.clear();
    }
    return get_NumberOfAccounts(Accounts);
}

}  // namespace QX_KH
