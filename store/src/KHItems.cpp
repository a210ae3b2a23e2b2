/*
 * Stores, deletes and brings back accounts together with their earlier versions, and settles the
 * identifier of the file. New and changed accounts pass through put_Account, while deletions pass
 * through remove_Account, which moves the content to image.deleted and notes the time in
 * image.deletions. Histories and deleted accounts are sealed under the account's identifier and an
 * item name, so the same pair is needed to open them. A separate archive lets a copy read such
 * content later without the store.
 */
#include <qx_kh/KH.h>

#include "AccountBytes.h"
#include "Sealed.h"
#include "Sections.h"
#include "State.h"

#include <qx_kh/Extras.h>

#include <botan/kdf.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <span>

namespace QX_KH {

using detail::DeletedEntry;
using detail::Image;
using detail::StoredAccount;

namespace {

// Goes into the derivation in settle_FileUid, so changing a single character would give another
// identifier to every file that does not hold one itself.
constexpr char FileUidLabel[] = "Keyhold file identifier";

// Gives 0 when no deletion is remembered, so such an entry sorts behind those with a later time
// and gives way to any later one in add_DeletedAccounts.
double deletionTime(const Image& image, const detail::Uid& uid)
{
    for (const auto& deletion : image.deletions) {
        if (deletion.uid == uid)
            return deletion.when;
    }
    return 0;
}

// The newest versions that an account keeps of versions given newest first.
std::span<const Account> newest(const std::vector<Account>& versions)
{
    // A view and not a copy, so versions must outlive it. As the newest come first, the cut drops
    // the oldest.
    return {versions.data(), std::min(versions.size(), MaxVersions)};
}

// The account's earlier versions, as views into plain; false when they do not open.
bool openVersions(detail::TextKey& key, const StoredAccount& account, crypto::SecureBytes& plain,
                  std::vector<detail::Bytes>& versions)
{
    // The views point into plain, which the caller must keep as long as it uses them. An empty
    // plain text means that there are no earlier versions, and counts as success.
    return detail::open(key, account.uid, detail::HistoryItem, account.history, plain) &&
           (plain.empty() || detail::splitVersions(plain, versions));
}

// Opens the sealed content, splits it into the last version and the earlier ones, and reads each
// into an account. The pieces are views into plain, so all are read before it goes. When it
// returns false, deleted may be partly filled, so use it only on true.
bool openDeleted(detail::TextKey& key, const detail::Uid& uid, const detail::Sealed& content, double when,
                 DeletedAccount& deleted)
{
    crypto::SecureBytes plain;
    detail::Bytes version;
    std::vector<detail::Bytes> history;
    if (!detail::open(key, uid, detail::DeletedItem, content, plain) ||
        !detail::splitDeleted(plain, version, history) || !detail::readVersion(version, deleted.Account))
        return false;
    deleted.History.resize(history.size());
    for (size_t i = 0; i < history.size(); ++i) {
        if (!detail::readVersion(history[i], deleted.History[i]))
            return false;
    }
    deleted.Uid = detail::uidText(uid);
    deleted.When = when;
    return true;
}

// The versions and deleted accounts of a copy, enciphered as the image held them, with a key
// of their own: they stay readable after the store has moved on to another file.
class ImageArchive final : public CopyArchive, public crypto::InSecretPool {
public:
    ImageArchive(const Image& image, std::span<const uint8_t> masterKey)
    {
        // Both lists follow the order of image.accounts, so one index names the same account in
        // each.
        uids_.reserve(image.accounts.size());
        histories_.reserve(image.accounts.size());
        bool any = !image.deleted.empty();
        for (const auto& account : image.accounts) {
            uids_.push_back(account.uid);
            histories_.push_back(account.history);
            any = any || !account.history.empty();
        }
        // The time is copied into each entry, because the archive does not keep the image's
        // deletions.
        for (const auto& entry : image.deleted)
            deleted_.push_back({entry.uid, deletionTime(image, entry.uid), entry.content});
        std::stable_sort(deleted_.begin(), deleted_.end(),
                         [](const Kept& a, const Kept& b) { return a.when > b.when; });
        // The key is set up only when there is something to open. Without it no method reaches
        // key_, as history() returns early on an empty item and the deleted list is empty.
        if (any)
            detail::keyTexts(key_, masterKey, image.seeded() ? image.trailer.seed : image.itemSeed);
    }
    ~ImageArchive() override { key_.clear(); }

    std::vector<Account> history(size_t Index) const override
    {
        std::vector<Account> versions;
        // An index past the end gives no versions, just like an account without a history.
        if (Index >= histories_.size() || histories_[Index].empty())
            return versions;
        try {
            crypto::SecureBytes plain;
            if (detail::open(key_, uids_[Index], detail::HistoryItem, histories_[Index], plain))
                detail::readVersions(plain, versions);
        } catch (...) {
            versions.clear();
        }
        return versions;
    }

    std::vector<DeletedAccount> deleted() const override
    {
        std::vector<DeletedAccount> all;
        try {
            for (const auto& kept : deleted_) {
                DeletedAccount account;
                // An entry that does not open is left out and the others are still given; only an
                // exception empties the whole list.
                if (openDeleted(key_, kept.uid, kept.content, kept.when, account))
                    all.push_back(std::move(account));
            }
        } catch (...) {
            all.clear();
        }
        return all;
    }

    bool deleted(const std::string& Uid, DeletedAccount& Deleted) const override
    {
        const auto uid = detail::parseUid(Uid);
        if (!uid)
            return false;
        try {
            for (const auto& kept : deleted_) {
                // The first entry with the identifier decides, even when it does not open.
                if (kept.uid == *uid)
                    return openDeleted(key_, kept.uid, kept.content, kept.when, Deleted);
            }
        } catch (...) {
        }
        return false;
    }

private:
    struct Kept {
        detail::Uid uid;
        double when;
        detail::Sealed content;
    };
    // Mutable because opening takes the key by non-const reference, while the methods of the
    // archive are const.
    mutable detail::TextKey key_;
    std::vector<detail::Uid> uids_;
    std::vector<detail::Sealed> histories_;
    std::vector<Kept> deleted_;
};

}  // namespace

// Takes the identifier from the file when it holds one, and otherwise derives it. A file without a
// salt has none, which is no error. False means that a sealed identifier is there but did not open
// or has the wrong length; it is then not replaced by a derived one.
bool KH::settle_FileUid(Image& image, crypto::CipherEngine& engine)
{
    image.hasFileUid = false;
    if (!image.salted)
        return true;
    if (!image.fileUidSealed.empty()) {
        crypto::SecureBytes plain;
        // The item belongs to the file and to no account, so a default Uid takes the place of the
        // account's identifier.
        if (!image.seeded() || !detail::open(key_Texts(engine, image), detail::Uid{}, detail::FileUidItem,
                                             image.fileUidSealed, plain) ||
            plain.size() != image.fileUid.size())
            return false;
        std::copy(plain.begin(), plain.end(), image.fileUid.begin());
        image.hasFileUid = true;
        return true;
    }
    // Sealed files written before files had identifiers: every copy of one file has the
    // same key and salt, so every computer derives the same identifier, and nobody without
    // the master password can.
    const auto kdf = Botan::KDF::create_or_throw("HKDF(SHA-256)");
    const auto& key = engine.derivedKey();
    // The file's key is the secret input, its salt the salt, and the label sets this use apart
    // from others of the same key. Subtracting 1 leaves out the label's closing zero byte.
    const auto derived =
        kdf->derive_key(image.fileUid.size(), key.data(), key.size(), image.trailer.salt.data(),
                        image.trailer.salt.size(), reinterpret_cast<const uint8_t*>(FileUidLabel), sizeof FileUidLabel - 1);
    std::copy(derived.begin(), derived.end(), image.fileUid.begin());
    image.hasFileUid = true;
    return true;
}

// Returns work that readies the key for opening the named file with the kept password, so that the
// slow derivation can run apart from the store. An empty function means that there is nothing to
// run: no open store, no regular file, a damaged trailer, costly parameters, or a key that is
// already there.
std::function<void()> KH::keyWork_For(const std::string& FileName)
{
    std::error_code error;
    if (!isLoaded() || !std::filesystem::is_regular_file(FileName, error))
        return {};
    try {
        detail::Trailer trailer;
        const detail::TrailerRead read = detail::readTrailerHead(FileName, trailer);
        if (read == detail::TrailerRead::Damaged || (read == detail::TrailerRead::Found && trailer.params.costly()))
            return {};
        // A file without a trailer is handled with an empty salt and default parameters.
        const bool salted = read == detail::TrailerRead::Found;
        const std::span<const uint8_t> salt = salted ? std::span<const uint8_t>(trailer.salt) : std::span<const uint8_t>();
        const crypto::Argon2Params params = salted ? trailer.params : crypto::Argon2Params{};
        std::string password = get_MasterPassword();
        const detail::ScrubOnExit scrub{password};
        if (d_->master.isKey(password, salt, params) || crypto::CipherEngine::isKeyReady(password, salt, params))
            return {};
        // The work keeps its own copy of the password, in the secret pool, wiped with it.
        auto kept = std::make_shared<crypto::SecureString>(password.begin(), password.end());
        // The span points into the local trailer, which is gone when the work runs, so the bytes
        // are copied. The work captures nothing of this object.
        std::vector<uint8_t> saltCopy(salt.begin(), salt.end());
        return [kept, saltCopy, params] {
            crypto::CipherEngine::prepareKey(std::string_view(kept->data(), kept->size()), saltCopy, params);
        };
    } catch (...) {
        return {};
    }
}

std::string KH::get_FileUid() const
{
    return isLoaded() && d_->image.hasFileUid ? detail::uidText(d_->image.fileUid) : std::string();
}

bool KH::set_FileUid(const std::string& Uid)
{
    const auto uid = detail::parseUid(Uid);
    if (!uid || !isLoaded())
        return false;
    d_->image.fileUid = *uid;
    d_->image.hasFileUid = true;
    return true;
}

std::shared_ptr<const CopyArchive> KH::archive_Of(const Image& image, crypto::CipherEngine& engine)
{
    return std::shared_ptr<const CopyArchive>(new ImageArchive(image, engine.derivedKey()));
}

// Adds an account, or replaces the one with the same ID. A null date leaves the date that
// encrypt_Account set, a null history extends the one already there, and a null uid gives a new
// account a fresh identifier. The result is also true when nothing had to change. NewAccount
// receives its ID only when it was added.
bool KH::put_Account(Account& NewAccount, const double* date, const std::vector<Account>* history,
                     const std::string* uid)
{
    // With no file open there is nothing to store into: the account would vanish at
    // the next open.
    if (!isLoaded())
        return false;
    const auto blank = NewAccount.Common.Credentials.AccountName.find_first_not_of(' ') == std::string::npos;
    // An account of no kind could never be listed or deleted.
    if (blank || findKind(NewAccount.Type) == nullptr)
        return false;
    auto& accounts = d_->image.accounts;
    const int32_t id = NewAccount.Common.ID;
    // An ID below 1 is always a new account: no other account is ever overwritten.
    const auto found = id >= 1 ? std::find_if(accounts.begin(), accounts.end(),
                                              [&](const StoredAccount& a) { return a.ID == id; })
                               : accounts.end();
    // An ID of 1 or more that is not in the image also counts as new, and is exchanged for the
    // next free number below.
    const bool replacing = found != accounts.end();
    try {
        // Enciphered first (bound to the account's identifier), so that a text too long for
        // the file refuses the account before anything changes.
        StoredAccount stored;
        // Serves twice: to see whether anything changed, and as the newest earlier version once it
        // is replaced.
        Account before;
        if (replacing) {
            decrypt_Account(*found, found->AccountDate, before);
            // Storing what the account holds already changes nothing: no version, no new date.
            if (history == nullptr && sameStoredContent(before, NewAccount))
                return true;
            stored.uid = found->uid;
        } else {
            const auto given = uid != nullptr ? detail::parseUid(*uid) : std::nullopt;
            const bool taken = given && std::any_of(accounts.begin(), accounts.end(),
                                                    [&](const StoredAccount& a) { return a.uid == *given; });
            // An identifier that does not parse or is already in use does not refuse the account;
            // it gets a fresh one.
            stored.uid = given && !taken ? *given : detail::freshUid();
        }
        if (!encrypt_Account(NewAccount, stored))
            return false;
        // clampedDate gets the present time as its bound, so a date given from outside is not
        // stored unchecked.
        if (date != nullptr)
            stored.AccountDate = detail::clampedDate(*date, nowDate());

        // The earlier versions: those given, or those it had with the one it replaces first.
        crypto::SecureBytes plain;
        // A history that is given but empty differs from none given: the account then ends up
        // without earlier versions.
        if (history != nullptr) {
            if (!history->empty())
                detail::appendVersions(newest(*history), plain);
        } else if (replacing) {
            crypto::SecureBytes old;
            std::vector<detail::Bytes> versions;
            if (!openVersions(key_Items(d_->master, d_->image), *found, old, versions))
                return false;
            // The views in versions point into this buffer and into old, so both must live until
            // appendVersions has written them out.
            crypto::SecureBytes replaced;
            detail::appendVersion(before, replaced);
            versions.insert(versions.begin(), detail::Bytes(replaced));
            // The replaced content went in at the front, so a full history loses its oldest
            // version here.
            if (versions.size() > MaxVersions)
                versions.resize(MaxVersions);
            detail::appendVersions(versions, plain);
        }
        if (!plain.empty())
            detail::seal(key_Items(d_->master, d_->image), stored.uid, detail::HistoryItem, plain, stored.history);

        if (replacing) {
            // The ID and the position stay, as only the content of the element is exchanged.
            stored.ID = found->ID;
            *found = std::move(stored);
            return true;
        }
        stored.ID = get_AccountNewID();
        // Read before stored is moved away, for the comparison further down.
        const detail::Uid added = stored.uid;
        accounts.push_back(std::move(stored));
        // An account back in the file is no longer a deleted one.
        std::erase_if(d_->image.deleted, [&](const DeletedEntry& entry) { return entry.uid == added; });
    } catch (...) {
        return false;
    }
    // Only an added account gets here. get_AccountNewID has made highestID known by now: with 7 as
    // the highest the account took 8, and 8 is noted.
    d_->image.highestID = std::max(d_->image.highestID, accounts.back().ID);
    NewAccount.Common.ID = accounts.back().ID;
    return true;
}

// The given history is stored as it is, cut to MaxVersions, and the replaced content is not put in
// front of it. The account's own date is kept, within the clamp.
bool KH::set_AccountMerged(Account& NewAccount, const std::string& Uid, const std::vector<Account>& History)
{
    const crypto::StackWipeOnExit wipe;
    const double date = NewAccount.Common.AccountDate;
    return put_Account(NewAccount, &date, &History, &Uid);
}

// Builds the sealed entry for the deleted account first and erases the account last, so that
// content which cannot be opened or sealed leaves the account in place with false as the result.
bool KH::remove_Account(size_t position, double when)
{
    auto& image = d_->image;
    const StoredAccount& account = image.accounts[position];
    try {
        // Kept with its history beside its deletion, so that it can be brought back.
        Account last;
        decrypt_Account(account, account.AccountDate, last);
        detail::TextKey& items = key_Items(d_->master, image);
        crypto::SecureBytes history;
        std::vector<detail::Bytes> versions;
        if (!openVersions(items, account, history, versions))
            return false;
        crypto::SecureBytes version;
        detail::appendVersion(last, version);
        crypto::SecureBytes plain;
        detail::appendDeleted(version, versions, plain);
        DeletedEntry entry;
        entry.uid = account.uid;
        detail::seal(items, entry.uid, detail::DeletedItem, plain, entry.content);
        // An earlier entry under the same identifier gives way, so each identifier has one deleted
        // content.
        std::erase_if(image.deleted, [&](const DeletedEntry& e) { return e.uid == entry.uid; });
        // Remembered, so that a merge with a copy that still holds the account does not
        // bring it back.
        detail::addDeletion(image.deletions, {entry.uid, when});
        image.deleted.push_back(std::move(entry));
    } catch (...) {
        return false;
    }
    // Read before the erase, after which the reference no longer names this account.
    const int32_t id = account.ID;
    image.accounts.erase(image.accounts.begin() + static_cast<std::ptrdiff_t>(position));
    // The next new account takes the highest ID left plus one, as it always has.
    if (id == image.highestID)
        image.highestID = -1;
    return true;
}

// Removes the first account with the ID and returns at once, as the positions have shifted by
// then. The time is clamped like other dates from outside.
bool KH::delete_AccountAt(int32_t IDAccount, double When)
{
    const crypto::StackWipeOnExit wipe;
    const auto& accounts = d_->image.accounts;
    for (size_t i = 0; i < accounts.size(); ++i) {
        if (accounts[i].ID == IDAccount)
            return remove_Account(i, detail::clampedDate(When, nowDate()));
    }
    return false;
}

int32_t KH::get_AccountHistory(int32_t IDAccount, std::vector<Account>& Versions)
{
    Versions.clear();
    try {
        for (const auto& account : d_->image.accounts) {
            if (account.ID != IDAccount)
                continue;
            crypto::SecureBytes plain;
            // The cipher is keyed before key_Items is asked for a key. Any failure clears what was
            // read, so the result is the same as for no history.
            if (!key_FieldCipher() ||
                !detail::open(key_Items(d_->master, d_->image), account.uid, detail::HistoryItem, account.history,
                              plain) ||
                (!plain.empty() && !detail::readVersions(plain, Versions)))
                Versions.clear();
            // The versions get the ID of their account, so that storing one again would replace
            // that account.
            for (auto& version : Versions)
                version.Common.ID = IDAccount;
            break;
        }
    } catch (...) {
        Versions.clear();
    }
    return static_cast<int32_t>(Versions.size());
}

// Version counts from 0 for the newest, the order in which get_AccountHistory gives them.
RestoreResult KH::restore_AccountVersion(int32_t IDAccount, int32_t Version)
{
    const crypto::StackWipeOnExit wipe;
    const auto& accounts = d_->image.accounts;
    const auto found = std::find_if(accounts.begin(), accounts.end(),
                                    [&](const StoredAccount& a) { return a.ID == IDAccount; });
    if (found == accounts.end())
        return RestoreResult::NoAccount;
    std::vector<Account> versions;
    get_AccountHistory(IDAccount, versions);
    if (Version < 0 || static_cast<size_t>(Version) >= versions.size())
        return RestoreResult::NoVersion;
    Account restored = std::move(versions[static_cast<size_t>(Version)]);
    // A version of another kind is refused and leaves the account unchanged.
    if (static_cast<int32_t>(restored.Type) != found->Type)
        return RestoreResult::OtherKind;
    restored.Common.ID = IDAccount;
    // Goes through the usual way of storing, so the present content becomes the newest earlier
    // version and the restore can itself be taken back.
    return set_Account(restored) ? RestoreResult::Restored : RestoreResult::Failed;
}

bool KH::open_Deleted(const DeletedEntry& entry, DeletedAccount& deleted)
{
    try {
        return key_FieldCipher() && openDeleted(key_Items(d_->master, d_->image), entry.uid, entry.content,
                                                deletionTime(d_->image, entry.uid), deleted);
    } catch (...) {
        return false;
    }
}

// Lists the newest deletion first. Entries that do not open are left out, so the count can be
// lower than the number kept.
int32_t KH::get_DeletedAccounts(std::vector<DeletedAccount>& Deleted)
{
    Deleted.clear();
    for (const auto& entry : d_->image.deleted) {
        DeletedAccount account;
        if (open_Deleted(entry, account))
            Deleted.push_back(std::move(account));
    }
    std::stable_sort(Deleted.begin(), Deleted.end(),
                     [](const DeletedAccount& a, const DeletedAccount& b) { return a.When > b.When; });
    return static_cast<int32_t>(std::min<size_t>(Deleted.size(), std::numeric_limits<int32_t>::max()));
}

int32_t KH::undelete_Account(const std::string& Uid)
{
    const crypto::StackWipeOnExit wipe;
    const auto uid = detail::parseUid(Uid);
    if (!uid || !isLoaded())
        return 0;
    auto& image = d_->image;
    const auto entry = std::find_if(image.deleted.begin(), image.deleted.end(),
                                    [&](const DeletedEntry& e) { return e.uid == *uid; });
    // The content is opened into a local before storing, because put_Account erases the entry from
    // image.deleted and leaves the iterator invalid.
    DeletedAccount deleted;
    if (entry == image.deleted.end() || !open_Deleted(*entry, deleted))
        return 0;
    // Stored anew, so that it is later than the deletion wherever another copy remembers it.
    Account account = std::move(deleted.Account);
    // An ID below 1 makes put_Account add a new account, since the old number may belong to
    // another by now.
    account.Common.ID = 0;
    const double now = nowDate();
    if (!put_Account(account, &now, &deleted.History, &Uid))
        return 0;
    // Forgotten only after the account is stored; a failed attempt keeps the deletion remembered.
    std::erase_if(image.deletions, [&](const detail::Deletion& d) { return d.uid == *uid; });
    return account.Common.ID;
}

// Only the kept content goes. The deletion itself stays in image.deletions, so the identifier is
// still remembered as deleted.
bool KH::purge_DeletedAccount(const std::string& Uid)
{
    const auto uid = detail::parseUid(Uid);
    if (!uid)
        return false;
    return std::erase_if(d_->image.deleted, [&](const DeletedEntry& e) { return e.uid == *uid; }) > 0;
}

void KH::empty_DeletedAccounts()
{
    // As with a single purge, image.deletions is left alone.
    d_->image.deleted.clear();
}

// Takes in deleted accounts from elsewhere. One whose identifier belongs to a present account is
// passed over, and so is one that does not parse.
void KH::add_DeletedAccounts(const std::vector<DeletedAccount>& Deleted)
{
    if (!isLoaded())
        return;
    const crypto::StackWipeOnExit wipe;
    auto& image = d_->image;
    const double now = nowDate();
    for (const auto& deleted : Deleted) {
        const auto uid = detail::parseUid(deleted.Uid);
        if (!uid || std::any_of(image.accounts.begin(), image.accounts.end(),
                                [&](const StoredAccount& a) { return a.uid == *uid; }))
            continue;
        const double when = detail::clampedDate(deleted.When, now);
        const auto kept = std::find_if(image.deleted.begin(), image.deleted.end(),
                                       [&](const DeletedEntry& e) { return e.uid == *uid; });
        // Of two deletions the later wins, and on a tie the kept one stays: against a kept time of
        // 100, both 90 and 100 are skipped and 101 replaces it.
        if (kept != image.deleted.end() && deletionTime(image, *uid) >= when)
            continue;
        // Caught for each account by itself, so one that cannot be sealed does not stop those
        // after it.
        try {
            crypto::SecureBytes plain;
            detail::appendDeleted(deleted.Account, newest(deleted.History), plain);
            DeletedEntry entry;
            entry.uid = *uid;
            detail::seal(key_Items(d_->master, image), entry.uid, detail::DeletedItem, plain, entry.content);
            if (kept != image.deleted.end())
                *kept = std::move(entry);
            else
                image.deleted.push_back(std::move(entry));
            detail::addDeletion(image.deletions, {*uid, when});
        } catch (...) {
        }
    }
}

}  // namespace QX_KH
