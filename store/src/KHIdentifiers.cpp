/*
 * Reads and changes the identifiers of accounts and the remembered deletions, both of which cross
 * the interface as text and are parsed before use. Changing an identifier means enciphering again
 * what is bound to it, so the new forms are built in local variables and moved into the account
 * only at the end.
 */
#include <qx_kh/KH.h>

#include "Identifiers.h"
#include "Sealed.h"
#include "State.h"

#include <algorithm>
#include <tuple>

namespace QX_KH {

std::string KH::get_AccountUid(int32_t IDAccount) const
{
    for (const auto& account : d_->image.accounts) {
        if (account.ID == IDAccount)
            return detail::uidText(account.uid);
    }
    return {};
}

bool KH::set_AccountUid(int32_t IDAccount, const std::string& Uid)
{
    const auto uid = detail::parseUid(Uid);
    if (!uid)
        return false;
    auto& accounts = d_->image.accounts;
    const auto target = std::find_if(accounts.begin(), accounts.end(),
                                     [&](const detail::StoredAccount& a) { return a.ID == IDAccount; });
    if (target == accounts.end())
        return false;
    // Two accounts with one identifier would pair wrongly in every later merge.
    const bool taken = std::any_of(accounts.begin(), accounts.end(), [&](const detail::StoredAccount& a) {
        // The account itself is left out, so giving it the identifier it already has is no clash.
        return &a != &*target && a.uid == *uid;
    });
    if (taken)
        return false;
    // The texts and items are bound to the identifier: they are enciphered again for the new
    // one, with a fresh nonce, and nothing changes when one of them does not decipher.
    try {
        if (!key_FieldCipher())
            return false;
        detail::TextKey& items = key_Items(d_->master, d_->image);
        detail::Sealed extras;
        detail::Sealed history;
        crypto::SecureBytes plain;
        // Each pass opens one item under the old identifier and seals it under the new one. An
        // empty item is skipped and stays empty.
        for (auto [from, to, item] : {std::tuple{&target->extras, &extras, detail::ExtrasItem},
                                      std::tuple{&target->history, &history, detail::HistoryItem}}) {
            if (from->empty())
                continue;
            if (!detail::open(items, target->uid, item, *from, plain))
                return false;
            detail::seal(items, *uid, item, plain, *to);
        }
        if (d_->image.seeded()) {
            detail::TextKey& key = key_Texts(d_->master, d_->image);
            const detail::StoredAccount* source = &*target;
            const detail::Nonce nonce = detail::freshNonce();
            std::string texts;
            std::vector<size_t> ends;
            if (!detail::recipherTexts(*d_, key, key, &source, &*uid, &nonce, 1, texts, ends))
                return false;
            // Every text has been deciphered and enciphered by now. The account owns its texts
            // from here on, so its view into the file's buffer is dropped, and the nonce must
            // change together with them.
            target->ownTexts = std::move(texts);
            target->fileTexts = {};
            target->fileCommonAt = 0;
            target->nonce = nonce;
            target->prefixKey = 0;
        }
        target->uid = *uid;
        target->extras = std::move(extras);
        target->history = std::move(history);
        return true;
    } catch (...) {
        return false;
    }
}

std::vector<AccountDeletion> KH::get_Deletions() const
{
    try {
        return detail::deletionTexts(d_->image.deletions);
    } catch (...) {
        return {};
    }
}

void KH::add_Deletions(const std::vector<AccountDeletion>& Deletions)
{
    if (!isLoaded())
        return;
    auto& deletions = d_->image.deletions;
    const size_t before = deletions.size();
    try {
        for (const auto& deletion : Deletions) {
            // An identifier that does not parse is passed over, and the rest are still added.
            if (const auto uid = detail::parseUid(deletion.Uid))
                deletions.push_back({*uid, deletion.When});
        }
        detail::boundDeletions(deletions, nowDate());
    } catch (...) {
        // Cuts off what was appended. The smaller size is taken because the list may already be
        // shorter than before, and resize must not fill it up with blank deletions.
        deletions.resize(std::min(before, deletions.size()));
    }
}

}  // namespace QX_KH
