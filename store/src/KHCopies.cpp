#include <qx_kh/KH.h>

#include "FileFormat.h"
#include "Sections.h"
#include "State.h"

#include <algorithm>
#include <tuple>

namespace QX_KH {

using detail::Image;
using detail::ScrubOnExit;
using detail::StoredAccount;

namespace {

// What pairs the accounts of a file without identifiers: kind, account name and
// description, then the stored position among equals.
struct NameKey {
    int32_t type = 0;
    std::string name;
    std::string description;
    size_t index = 0;

    auto tied() const { return std::tie(type, name, description); }
};

// Scrubs the deciphered names and descriptions before their memory goes.
struct KeysScrub {
    std::vector<NameKey>& keys;
    ~KeysScrub()
    {
        for (auto& key : keys) {
            detail::scrub(key.name);
            detail::scrub(key.description);
        }
    }
};

}  // namespace

DiskStamp KH::get_LoadedStamp() const
{
    return d_->image.stamp;
}

LoadResult KH::reload_KHFile(const std::string* Password)
{
    const crypto::StackWipeOnExit wipe;
    if (!isLoaded())
        return lastLoad_ = LoadResult::Unreadable;
    std::string password = Password != nullptr ? *Password : get_MasterPassword();
    const ScrubOnExit scrub{password};
    // The file is read beside the image, which it replaces only once all is ready: a
    // failure at any step leaves the image, the keys and the kept password as they were.
    LoadResult result = LoadResult::Unreadable;
    try {
        Image fresh;
        crypto::CipherEngine* engine = nullptr;
        result = read_File(d_->image.fileName, password, fresh, engine);
        if (result == LoadResult::Opened) {
            renumber_Accounts(fresh);
            detail::settleLoaded(fresh, nowDate());
            fresh.fileName = d_->image.fileName;
            if (!fresh.seeded())
                fresh.itemSeed = detail::freshSeed();
            auto renumbered = pair_Reloaded(fresh, *engine);
            engine->keepKey();
            drop_Keyed();
            d_->image = std::move(fresh);
            d_->renumbered = std::move(renumbered);
            // Now under the file's salt, and the password that opened it.
            set_MasterPassword(password);
            renew_Test(d_->image);
        }
    } catch (...) {
        drop_Keyed();
        result = LoadResult::Unreadable;
    }
    return lastLoad_ = result;
}

std::vector<std::pair<int32_t, int32_t>> KH::pair_Reloaded(Image& fresh, crypto::CipherEngine& engine)
{
    const auto& old = d_->image.accounts;
    std::vector<std::pair<int32_t, int32_t>> pairs;
    pairs.reserve(old.size());
    if (fresh.uidsRead) {
        std::vector<std::pair<detail::Uid, int32_t>> byUid;
        byUid.reserve(fresh.accounts.size());
        for (const auto& account : fresh.accounts)
            byUid.emplace_back(account.uid, account.ID);
        std::sort(byUid.begin(), byUid.end());
        for (const auto& account : old) {
            const auto found = std::lower_bound(byUid.begin(), byUid.end(), std::make_pair(account.uid, INT32_MIN));
            if (found != byUid.end() && found->first == account.uid)
                pairs.emplace_back(account.ID, found->second);
        }
    } else {
        const auto keysOf = [&](const std::vector<StoredAccount>& accounts, detail::TextKey& key,
                                std::vector<NameKey>& keys) {
            keys.resize(accounts.size());
            for (size_t i = 0; i < accounts.size(); ++i) {
                keys[i].type = accounts[i].Type;
                keys[i].index = i;
                const detail::Prefix prefix = detail::accountPrefix(key, accounts[i].uid, accounts[i].nonce);
                detail::openText(*d_, key, prefix, detail::itemOf(detail::AccountNameText),
                                 accounts[i].text(detail::AccountNameText), keys[i].name);
                detail::openText(*d_, key, prefix, detail::itemOf(detail::DescriptionText),
                                 accounts[i].text(detail::DescriptionText), keys[i].description);
            }
        };
        std::vector<NameKey> oldKeys;
        std::vector<NameKey> freshKeys;
        const KeysScrub scrubOld{oldKeys};
        const KeysScrub scrubFresh{freshKeys};
        if (!key_FieldCipher())
            return pairs;
        keysOf(old, key_Texts(d_->master, d_->image), oldKeys);
        keysOf(fresh.accounts, key_Texts(engine, fresh), freshKeys);
        std::sort(freshKeys.begin(), freshKeys.end(), [](const NameKey& a, const NameKey& b) {
            return std::tie(a.type, a.name, a.description, a.index) < std::tie(b.type, b.name, b.description, b.index);
        });
        // Among equal keys, the first of the image pairs with the first of the file, and so on.
        std::vector<bool> taken(freshKeys.size(), false);
        const auto before = [](const NameKey& a, const NameKey& b) { return a.tied() < b.tied(); };
        for (const auto& key : oldKeys) {
            auto [first, last] = std::equal_range(freshKeys.begin(), freshKeys.end(), key, before);
            while (first != last && taken[static_cast<size_t>(first - freshKeys.begin())])
                ++first;
            if (first == last)
                continue;
            taken[static_cast<size_t>(first - freshKeys.begin())] = true;
            StoredAccount& paired = fresh.accounts[first->index];
            pairs.emplace_back(old[key.index].ID, paired.ID);
            // The identifiers the image gave these accounts stay theirs.
            paired.uid = old[key.index].uid;
            fresh.loadedUids[first->index] = paired.uid;
        }
    }
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

void KH::fill_Copy(const Image& image, crypto::CipherEngine& engine, bool withUids, StoredCopy& copy)
{
    detail::TextKey& key = key_Texts(engine, image);
    detail::TextKey& items = key_Items(engine, image);
    const auto& stored = image.accounts;
    copy.Accounts.resize(stored.size());
    copy.Uids.resize(stored.size());
    for (size_t i = 0; i < stored.size(); ++i) {
        decrypt_Account(stored[i], stored[i].AccountDate, copy.Accounts[i], key, &items);
        if (withUids)
            copy.Uids[i] = detail::uidText(stored[i].uid);
    }
    copy.Deletions = detail::deletionTexts(image.deletions);
    copy.FileUid = image.hasFileUid ? detail::uidText(image.fileUid) : std::string();
    copy.Archive = archive_Of(image, engine);
}

bool KH::get_CurrentCopy(StoredCopy& Copy)
{
    Copy = StoredCopy{};
    if (!isLoaded() || !key_FieldCipher())
        return false;
    try {
        fill_Copy(d_->image, d_->master, true, Copy);
        return true;
    } catch (...) {
        Copy = StoredCopy{};
        return false;
    }
}

bool KH::get_LoadedCopy(StoredCopy& Copy)
{
    Copy = StoredCopy{};
    if (!isLoaded() || !key_FieldCipher())
        return false;
    try {
        // The buffer of the last load is that file as it was read, under the key the
        // image still has: the same salt until the next load.
        Image loaded;
        if (!detail::readImage(d_->image.file.view(), loaded) ||
            loaded.accounts.size() != d_->image.loadedUids.size())
            return false;
        renumber_Accounts(loaded);
        // Deciphered first: the texts of trailer version 2 are bound to the identifiers
        // the file holds, which are the ones the load gave the accounts.
        detail::boundDeletions(loaded.deletions, nowDate());
        detail::settleDeleted(loaded);
        loaded.fileUid = d_->image.fileUid;
        loaded.hasFileUid = d_->image.hasFileUid;
        fill_Copy(loaded, d_->master, true, Copy);
        for (size_t i = 0; i < loaded.accounts.size(); ++i)
            Copy.Uids[i] = detail::uidText(d_->image.loadedUids[i]);
        return true;
    } catch (...) {
        Copy = StoredCopy{};
        return false;
    }
}

LoadResult KH::read_Copy(const std::string& FileName, StoredCopy& Copy, const std::string* Password)
{
    const crypto::StackWipeOnExit wipe;
    Copy = StoredCopy{};
    // With no file open there is no kept password, and an empty one never stands in.
    if (Password == nullptr && !isLoaded())
        return LoadResult::WrongPassword;
    std::string password = Password != nullptr ? *Password : get_MasterPassword();
    const ScrubOnExit scrub{password};
    LoadResult result = LoadResult::Unreadable;
    try {
        Image image;
        crypto::CipherEngine* engine = nullptr;
        result = read_File(FileName, password, image, engine);
        if (result == LoadResult::Opened) {
            renumber_Accounts(image);
            detail::boundDeletions(image.deletions, nowDate());
            detail::settleDeleted(image);
            fill_Copy(image, *engine, image.uidsRead, Copy);
        }
    } catch (...) {
        Copy = StoredCopy{};
        result = LoadResult::Unreadable;
    }
    // Another file's key never stays: it was not put in the cache, and goes here.
    drop_Keyed();
    return result;
}

}  // namespace QX_KH
