// The password store: one password file held in memory with every account text
// enciphered, its file operations, and the master-password check. Used from one
// thread. No operation throws; trouble becomes false, 0 or an empty text.
#pragma once

#include <qx_kh/Dates.h>
#include <qx_kh/DiskStamp.h>
#include <qx_kh/Kinds.h>
#include <qx_kh/Records.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace QX_KH {

// The bounds of the earlier versions a file keeps: at most MaxVersions per account, and at
// most HistoryBudget bytes of them (as deciphered) in the whole file; beyond that the
// oldest versions of the file go first.
inline constexpr size_t MaxVersions = 10;
inline constexpr size_t HistoryBudget = 32u << 20;
// A date later than now by more than this (another computer's clock running ahead) counts
// as now wherever dates decide: modification dates and deletions in a merge.
inline constexpr double ClockSkewDays = 5.0 / (24 * 60);

// What a long list shows of an account, deciphered without the rest of its texts.
struct AccountSummary {
    Accounts Type = Accounts::WebSite;
    int32_t ID = 0;
    std::string AccountName;
    std::string Description;
};

// Why the last load_KHFile ended as it did.
enum class LoadResult {
    Opened,
    WrongPassword,  // the password does not open the file
    Damaged,        // not a password file, cut short, or changed behind the store's back
    Unreadable,     // missing, not a regular file, or the system refused to read it
    Costly,         // its key derivation is unusually slow: opened only when the caller allows it
};

// An account deleted from a password file, remembered by the account's identifier so
// that a merge with another copy of the file does not bring it back.
struct AccountDeletion {
    std::string Uid;
    double When = 0;  // a date as in Dates.h
};

// An account deleted from a password file, kept enciphered beside its deletion for as long
// as the file remembers the deletion, so that it can be brought back.
struct DeletedAccount {
    std::string Uid;
    double When = 0;          // when it was deleted
    QX_KH::Account Account;   // as it was: AccountDate as stored, ID 0
    std::vector<QX_KH::Account> History;  // its earlier versions, newest first
};

// What a copy of a password file keeps enciphered beside its accounts, deciphered only when
// asked: a merge needs the earlier versions of the few accounts that differ, not of all.
class CopyArchive {
public:
    virtual ~CopyArchive() = default;
    // The earlier versions of the copy's account number Index (its position in Accounts),
    // newest first, each with its AccountDate as stored; empty when it has none.
    virtual std::vector<Account> history(size_t Index) const = 0;
    // The copy's recently deleted accounts, the latest deletion first.
    virtual std::vector<DeletedAccount> deleted() const = 0;
    // The recently deleted account with this identifier; false when there is none.
    virtual bool deleted(const std::string& Uid, DeletedAccount& Deleted) const = 0;
};

// One copy of a password file's accounts as stored, with what pairs them across copies:
// each account's stable identifier (32 lower-case hex digits, kept with the file) and the
// file's recent deletions. What a merge takes.
struct StoredCopy {
    std::vector<Account> Accounts;  // stored order; AccountDate as stored, IDs as in the image
    std::vector<std::string> Uids;  // one per account; empty texts for a file without them
    std::vector<AccountDeletion> Deletions;
    // The file's own identifier (32 lower-case hex digits), the same in every copy of one
    // file; empty for a file without one (the earlier form).
    std::string FileUid;
    // The accounts' earlier versions and the recently deleted accounts; never null in a
    // copy that the store filled.
    std::shared_ptr<const CopyArchive> Archive;
};

// Why restore_AccountVersion did or did not restore.
enum class RestoreResult {
    Restored,
    NoAccount,  // no account has the ID
    NoVersion,  // the account has no version of that number
    OtherKind,  // the version is of another kind than the account: nothing changed
    Failed,     // it could not be stored (a text too long for the file, no key)
};

namespace crypto {
class CipherEngine;
}

namespace detail {
struct State;
struct StoredAccount;
struct Image;
struct Listed;
struct TextKey;
struct DeletedEntry;
}  // namespace detail

class KH {
public:
    KH();
    ~KH();
    KH(const KH&) = delete;
    KH& operator=(const KH&) = delete;

    // Creates a password file at FileName protected by Password and leaves it loaded.
    // Accounts held from an earlier file are not carried into the new one.
    bool create_KHFile(const std::string& FileName, const std::string& Password);
    // Closes the current file, then loads KHFileName when Password opens it. A file whose
    // key derivation costs more than four times the default is refused (Costly) before
    // any derivation, unless AllowCostly or its key is at hand already.
    bool load_KHFile(const std::string& KHFileName, const std::string& Password, bool AllowCostly = false);
    // Why the last load (also the reload of a save or create) succeeded or failed.
    LoadResult get_LastLoadResult() const;
    // True when the open file's key derivation is cheaper than the default (less memory or
    // fewer passes): it opened, and its next save re-keys it under a fresh salt at the
    // default costs.
    bool get_CostsBelowDefaults() const;

    // The slow part of a load, for a worker thread: derives the key that load_KHFile of
    // this file with this password will use, so that the load finds it ready. Touches no
    // KH object and may run on any thread; the loads stay on the object's own thread.
    // Opened when the key is ready (the password is checked only by the load), or why
    // the load would fail before any derivation (Costly, Damaged, Unreadable).
    static LoadResult prepare_Key(const std::string& FileName, const std::string& Password,
                                  bool AllowCostly = false);
    // The same for the next file written under Password with a fresh salt (the create, a
    // master password change, a save that re-keys, a save under another name).
    static bool prepare_NewKey(const std::string& Password);
    // What reading FileName with the kept master password (a reload, a conflict copy, the
    // read of a save that merges) must derive first, as work for a worker thread that
    // touches no KH object: empty when the key is at hand (the open file's, or prepared),
    // when the file would be refused anyway (costly, damaged, not a password file) or when
    // no file is open. It reads only the file's last bytes.
    std::function<void()> keyWork_For(const std::string& FileName);
    // Wipes the keys prepared that no load or write took (a cancelled open).
    static void forget_PreparedKeys();
    // Writes the image to the loaded file's path (all or nothing) and loads it again,
    // which renumbers the identifiers.
    bool save_KHFile();
    // After a successful save: the new ID of the account that had OldID before it; 0 when
    // no account had it, or when the last load was not a save's.
    int32_t get_RenumberedID(int32_t OldID) const;
    // Saves the image with every text enciphered under a key from NewPassword and a
    // fresh salt, replacing the file all or nothing, and loads it again. On failure
    // the file still opens with the old password and the image is as it was (when the
    // write succeeded but the reload failed, the file is closed).
    bool change_MasterPassword(const std::string& NewPassword);
    // Forgets the image, the master password, its derived key, every scratch buffer and
    // every key prepared and not taken.
    void close_KHFile();

    // Copies of a password file, for a merge with the file on disk or with another file.
    // The file on disk as the last load (or a save's reload) found it, taken just before
    // it read the file: when the file's stamp differs now, another program changed it.
    DiskStamp get_LoadedStamp() const;
    // The open file again from disk, keeping the image when it fails; the renumbering
    // (get_RenumberedID) pairs the accounts by identifier, or else by kind, account name
    // and description, in stored order. With Password, the file is opened with that
    // password (when it changed elsewhere) and it becomes the kept master password.
    LoadResult reload_KHFile(const std::string* Password = nullptr);
    // The image as it is now, unsaved changes included.
    bool get_CurrentCopy(StoredCopy& Copy);
    // The file as the last load read it (the common base of the image and of the file on
    // disk), with the identifiers the image gave its accounts then.
    bool get_LoadedCopy(StoredCopy& Copy);
    // Reads a password file (another one, or the open file as it is on disk now) without
    // touching the image: with the kept master password, or with Password. IDs are 1 to n.
    LoadResult read_Copy(const std::string& FileName, StoredCopy& Copy, const std::string* Password = nullptr);
    // The identifier of the account with the ID; empty when there is none.
    std::string get_AccountUid(int32_t IDAccount) const;
    // Gives the account with the ID this identifier (32 hex digits), as a merge does for an
    // account it brings from another copy; false when no account has the ID, the text is
    // not an identifier, or another account holds it.
    bool set_AccountUid(int32_t IDAccount, const std::string& Uid);
    // The deletions the file remembers, and a way to add those of a merged copy (each
    // identifier once, with its latest time; the oldest are forgotten beyond a bound).
    std::vector<AccountDeletion> get_Deletions() const;
    void add_Deletions(const std::vector<AccountDeletion>& Deletions);
    // The open file's identifier: drawn at its create, kept by every save, master password
    // change and copy, so that only copies of one file merge without asking. Empty when
    // no file is open or the file is of the earlier form (a save then gives it one).
    std::string get_FileUid() const;
    // Takes another identifier (32 hex digits), kept from the next save on: for two copies of
    // one file that drew identifiers of their own (an earlier-form file first saved on two
    // computers) and that the user merged. False for a text that is no identifier.
    bool set_FileUid(const std::string& Uid);

    // Earlier versions. Every store of a changed account keeps the version it replaces, up to
    // MaxVersions per account and a budget for the whole file (the oldest go first).
    // The earlier versions of the account, newest first, each with the AccountDate it was
    // stored with and the account's ID; answers their number (0 also for no such account).
    int32_t get_AccountHistory(int32_t IDAccount, std::vector<Account>& Versions);
    // Makes the account's version number Version (0 the newest) its current content, stored
    // anew; the current content goes into the history.
    [[nodiscard]] RestoreResult restore_AccountVersion(int32_t IDAccount, int32_t Version);

    // Recently deleted accounts: every deletion keeps the account with its history until
    // its deletion is forgotten (DeletionDays) or the user empties them.
    // The latest deletion first; answers their number.
    int32_t get_DeletedAccounts(std::vector<DeletedAccount>& Deleted);
    // Brings the account back with its identifier and history, stored anew, and forgets its
    // deletion; its new ID, 0 when no deleted account has the identifier.
    int32_t undelete_Account(const std::string& Uid);
    // Forgets the deleted account's content for good; its deletion stays remembered, so that
    // a merge with a copy that still holds the account does not bring it back.
    bool purge_DeletedAccount(const std::string& Uid);
    void empty_DeletedAccounts();

    // What a merge does to the image.
    // Stores an account that a merge brings, like set_Account, but keeping its AccountDate (a
    // date later than now counts as now) and taking History, newest first, as its earlier
    // versions instead of adding the one it replaces. A new account (ID 0) takes Uid as its
    // identifier when Uid is given and free.
    bool set_AccountMerged(Account& NewAccount, const std::string& Uid, const std::vector<Account>& History);
    // Deletes the account as a deletion made at When (a date) elsewhere: it goes to the
    // recently deleted accounts with its history, and the deletion is remembered with When.
    bool delete_AccountAt(int32_t IDAccount, double When);
    // Takes recently deleted accounts of another copy that this image neither holds nor keeps
    // as deleted; a later deletion of one it keeps replaces it.
    void add_DeletedAccounts(const std::vector<DeletedAccount>& Deleted);

    // Writes the image, under the open file's key and identifier, to FileName (for the
    // recovery of a lock whose save failed), readable by its owner only; the open file
    // stays the open one and unchanged.
    bool write_Copy(const std::string& FileName);

    // Writes the image, every text enciphered anew under a fresh seed, to another file that
    // becomes the open one, all or nothing; the old file stays as it is. For an open file
    // deleted or replaced behind the program's back.
    bool save_KHFileAs(const std::string& FileName);
    void deleteKHFile(const std::string& KHFileName);
    bool isLoaded() const;
    std::string get_FullFileName() const;
    std::string get_FileName() const;
    std::string version() const;
    std::string credits() const;

    // Lower-case hex MD5 of the text; empty for an empty text.
    std::string get_MD5(const std::string& StringToHash) const;

    // Account operations on the image in memory; the file changes only on a save.
    // Every account handed out is a deciphered copy stamped with the time of the read.

    // Replaces the account with NewAccount's ID when there is one; otherwise adds it
    // as a new account and writes its new ID back. False, with nothing changed, for a
    // blank account name, a text too long for the file or a kind beyond 16 bits.
    bool set_Account(Account& NewAccount);
    void delete_Account(int32_t IDAccount, Accounts Account, bool Spool_DB = true);
    // An empty record when no account has the ID.
    Account get_Account_ByID(int32_t IDAccount, Accounts Account);
    // The stored position of the account with the ID; 0 when there is none.
    int32_t get_AccountArrayID(int32_t IDAccount) const;
    int32_t get_AccountNewID() const;
    bool get_AccountExist(const std::string& AccountName, const std::string& SecretCode, Accounts Account,
                          int32_t ID = 0);
    // Fills Accounts with every account of the kind, or of every kind in the
    // alphabetical kind order for nd; answers their number.
    int32_t get_Accounts(std::vector<Account>& Accounts, QX_KH::Accounts LimitedTo = QX_KH::Accounts::nd);
    // The same accounts in the same order as get_Accounts, with only their kind, ID, account
    // name and description: a fraction of the work for a list of many thousands.
    int32_t get_AccountSummaries(std::vector<AccountSummary>& Summaries,
                                 QX_KH::Accounts LimitedTo = QX_KH::Accounts::nd);
    // Every account in stored order, whatever its kind, with its AccountDate as stored:
    // when the account was last stored, not the time of this read. What a merge needs
    // to tell the later of two changes.
    int32_t get_AccountsAsStored(std::vector<Account>& Accounts);
    // Every account with a text that contains the key, ignoring letter case; a blank
    // key leaves the list as it is.
    int32_t find_Accounts(const std::string& KeyToSearch, std::vector<Account>& Accounts);
    // The same search with only what a list shows of each account found, so no other
    // text is deciphered for it; a blank key leaves the list as it is.
    int32_t find_AccountSummaries(const std::string& KeyToSearch, std::vector<AccountSummary>& Summaries);
    int32_t get_NumberOfAccounts(const std::vector<Account>& Accounts) const;

    // True when another stored account (not NotCheckIn, which must not be 0) has this
    // secret code; AccountIDFound then names the first such account.
    bool exists_Password(const std::string& PasswordToSearch, int32_t& AccountIDFound, int32_t NotCheckIn = 0);
    int32_t get_PasswordsCount() const;
    int32_t get_PasswordsCountSingle(Accounts CurrentType) const;
    std::string get_Description(Accounts Account) const;
    Accounts get_DescriptionR(const std::string& Account) const;
    std::string get_AccountString(Accounts Account) const;
    // The link of the account when it looks like an address ("www" or "http").
    std::string get_URL_ByID(int32_t IDAccount, Accounts Account);

    // Random passwords over 0-9, a-z, A-Z from the system's cryptographic generator.
    std::string get_RandomPassword(int32_t PasswordLen = 10) const;
    void get_TrainPasswords(int32_t Many, int32_t Lenght, std::vector<std::string>& Passwords) const;
    // Waits, on a monotonic clock, while running the installed event pump again and again.
    void WaitAndDoEventsMill(int32_t MillSecondsToWait = 500) const;
    // The function that processes the client's pending user-interface events.
    void setEventPump(std::function<void()> pump);

private:
    friend struct KHTestAccess;

    // A text in the form of the earlier files (no associated data, under the master
    // password's key itself), as files of that form hold them.
    std::string encrypt_Field(std::string_view plain);
    std::string decrypt_Field(std::string_view stored);
    std::string decrypt_Field(std::string_view stored, std::string_view key);
    // The key of image's texts under engine's key (master's or keyed's).
    detail::TextKey& key_Texts(crypto::CipherEngine& engine, const detail::Image& image);
    // Drops the key of another file: keyed, and the texts' key made from it.
    void drop_Keyed();
    // The plain text of one enciphered text of a stored account of the image; "" when it
    // does not decipher.
    std::string open_Text(const detail::StoredAccount& stored, int index);
    void set_MasterPassword(const std::string& password);
    std::string get_MasterPassword();
    void renew_Test(detail::Image& image);
    bool check_Password(const std::string& password, const detail::Image& image);
    // The engine keyed by password for image's salt: the master engine when it has that
    // key already (a save's reload), the other one otherwise.
    crypto::CipherEngine& key_For(const std::string& password, const detail::Image& image);
    LoadResult open_File(const std::string& fileName, const std::string& password, bool allowCostly);
    // Reads a password file into image (whose file buffer it reuses) and proves password
    // on it, seal and verifier, without touching the open file. When it opens, engine is
    // the one keyed for it: the master engine, or the other one, which the caller drops.
    LoadResult read_File(const std::string& fileName, const std::string& password, detail::Image& image,
                         crypto::CipherEngine*& engine, bool allowCostly = false);
    // Writes the image to fileName, every text enciphered anew under a fresh seed and fresh
    // nonces, then loads that: under password and a fresh salt with the default costs, or
    // (keepSalt) under the key and costs the image has. Nothing is written when a text
    // does not decipher.
    bool rekey_File(const std::string& password, const std::string& fileName, bool keepSalt);
    // Writes the image as rekey_File does; with reopen false the written file does not
    // become the open one (a copy under the open file's key).
    bool write_File(const std::string& password, const std::string& fileName, bool keepSalt, bool reopen);
    // Forgets the image, the keys and every scratch buffer (close_KHFile then wipes the stack).
    [[gnu::noinline]] void forget_File();
    // Loads the file again after a write and records how that renumbered the accounts.
    bool reload_Renumbered(const std::string& password, const std::string& fileName);
    // The IDs of the image's accounts (old, new) in the image read again, paired by
    // identifier, or by kind, account name and description when the file has none; the
    // accounts so paired then keep the image's identifiers.
    std::vector<std::pair<int32_t, int32_t>> pair_Reloaded(detail::Image& fresh, crypto::CipherEngine& engine);
    // The accounts of image as stored, deciphered under engine's key, with their identifiers
    // or none, the file's identifier and the archive of its versions and deleted accounts.
    void fill_Copy(const detail::Image& image, crypto::CipherEngine& engine, bool withUids, StoredCopy& copy);
    // Enciphers the account into stored under the image's key, with stored's identifier
    // (which the caller sets) and a fresh nonce.
    bool encrypt_Account(const Account& account, detail::StoredAccount& stored);
    Account decrypt_Account(const detail::StoredAccount& stored, double now);
    // Overwrites every field of into, reusing the memory its texts already hold.
    void decrypt_Account(const detail::StoredAccount& stored, double now, Account& into);
    // items: the key of the image's enciphered items, for the extras; null leaves them empty.
    void decrypt_Account(const detail::StoredAccount& stored, double now, Account& into, detail::TextKey& key,
                         detail::TextKey* items);
    // The key of image's enciphered items (extras, versions, deleted accounts) under engine's key.
    detail::TextKey& key_Items(crypto::CipherEngine& engine, const detail::Image& image);
    // Takes the file's identifier into image from its trailer under engine's key, or, for a
    // sealed file written before files had one, derives it from the key; false when the
    // trailer's identifier does not decipher (the file is damaged).
    bool settle_FileUid(detail::Image& image, crypto::CipherEngine& engine);
    // The copy's archive of versions and deleted accounts, under engine's key.
    std::shared_ptr<const CopyArchive> archive_Of(const detail::Image& image, crypto::CipherEngine& engine);
    // Stores NewAccount: stamped now (date null) or with *date, its history grown by the
    // version it replaces (history null) or *history; a new one takes *uid when free.
    bool put_Account(Account& NewAccount, const double* date, const std::vector<Account>* history,
                     const std::string* uid);
    // Moves the account at image position to the deleted accounts, deleted at when.
    bool remove_Account(size_t position, double when);
    // The image's deleted account with this identifier, deciphered; false when none.
    bool open_Deleted(const detail::DeletedEntry& entry, DeletedAccount& deleted);
    void decrypt_Summaries(const detail::StoredAccount* const* stored, AccountSummary* into, size_t count);
    // Makes sure the field cipher has its key; false when it cannot have one.
    bool key_FieldCipher();
    // The stored accounts of a kind, or of every kind in the walk order for nd.
    std::vector<const detail::StoredAccount*> choose_Accounts(Accounts LimitedTo) const;
    static void renumber_Accounts(detail::Image& image);
    void append_AccountsOfKind(std::vector<const detail::StoredAccount*>& list, Accounts kind) const;
    // Calls found with the image position of every account that holds the key.
    void search_Accounts(std::string_view key, const std::function<void(size_t)>& found);
    static void append_Account(std::vector<Account>& list, Account&& account, detail::Listed& listed);
    static std::string double_Quotes(std::string_view text);

    std::unique_ptr<detail::State> d_;
    LoadResult lastLoad_ = LoadResult::Unreadable;
    std::function<void()> eventPump_;
};

}  // namespace QX_KH
