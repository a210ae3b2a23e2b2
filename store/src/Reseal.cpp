/*
 * Carries an image's enciphered items over to the file about to be written, opening each under the
 * old key and sealing it under the new one. Extras go across one by one, while earlier versions
 * and deleted accounts are all opened first, cut to a common budget, and only then sealed. The
 * file's identifier comes last.
 */
#include "Reseal.h"

#include "AccountBytes.h"
#include "Sealed.h"
#include "Sections.h"

#include <qx_kh/KH.h>

namespace QX_KH::detail {

namespace {

// The views are good only while plain keeps its buffer, so plain must not be changed once it has
// been split.
struct Opened {
    crypto::SecureBytes plain;
    Bytes version;               // a deleted account's last version
    std::vector<Bytes> history;  // views into plain
};

}  // namespace

// The accounts of image, uids and fresh.accounts run in parallel, so fresh must already hold an
// entry for each account.
bool resealItems(TextKey& from, TextKey& to, const Image& image, const std::vector<Uid>& uids, Image& fresh)
{
    const auto& accounts = image.accounts;
    crypto::SecureBytes plain;
    for (size_t i = 0; i < accounts.size(); ++i) {
        if (accounts[i].extras.empty())
            continue;
        if (!open(from, accounts[i].uid, ExtrasItem, accounts[i].extras, plain))
            return false;
        seal(to, uids[i], ExtrasItem, plain, fresh.accounts[i].extras);
    }

    // Every version is deciphered before any is written, so that the budget weighs them all.
    std::vector<Opened> histories(accounts.size());
    // These pointers lead into histories, which has its full size already and must not grow while
    // they are in use.
    std::vector<std::vector<Bytes>*> lists;
    for (size_t i = 0; i < accounts.size(); ++i) {
        if (accounts[i].history.empty())
            continue;
        Opened& opened = histories[i];
        if (!open(from, accounts[i].uid, HistoryItem, accounts[i].history, opened.plain) ||
            !splitVersions(opened.plain, opened.history))
            return false;
        lists.push_back(&opened.history);
    }
    // A deleted account is carried over only if fresh still remembers its deletion and no account
    // being written has its identifier.
    const KeptDeleted kept(fresh.deletions, uids);
    std::vector<const DeletedEntry*> deletedKept;
    std::vector<Opened> deleted;
    deleted.reserve(image.deleted.size());
    for (const auto& entry : image.deleted) {
        if (!kept(entry.uid))
            continue;
        Opened& opened = deleted.emplace_back();
        if (!open(from, entry.uid, DeletedItem, entry.content, opened.plain) ||
            !splitDeleted(opened.plain, opened.version, opened.history))
            return false;
        // Stays in step with deleted, so that index d finds the identifier again when sealing.
        deletedKept.push_back(&entry);
    }
    // Pointers are taken only now, when deleted has stopped growing.
    for (auto& opened : deleted)
        lists.push_back(&opened.history);
    boundHistories(lists, MaxVersions, HistoryBudget);

    for (size_t i = 0; i < accounts.size(); ++i) {
        fresh.accounts[i].history = {};
        if (histories[i].history.empty())
            continue;
        // The append functions add to what plain holds, so it is emptied before each item.
        plain.clear();
        appendVersions(histories[i].history, plain);
        seal(to, uids[i], HistoryItem, plain, fresh.accounts[i].history);
    }
    fresh.deleted.clear();
    for (size_t d = 0; d < deleted.size(); ++d) {
        plain.clear();
        appendDeleted(deleted[d].version, deleted[d].history, plain);
        DeletedEntry& entry = fresh.deleted.emplace_back();
        entry.uid = deletedKept[d]->uid;
        seal(to, entry.uid, DeletedItem, plain, entry.content);
    }

    // The zero Uid stands in for an account here, as this item belongs to none.
    fresh.fileUid = image.hasFileUid ? image.fileUid : freshUid();
    fresh.hasFileUid = true;
    seal(to, Uid{}, FileUidItem, fresh.fileUid, fresh.fileUidSealed);
    return true;
}

}  // namespace QX_KH::detail
