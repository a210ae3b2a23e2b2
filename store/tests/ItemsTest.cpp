// What the trailer's enciphered items keep: each account's extras and earlier versions,
// the deleted accounts, and the file's identifier; through stores, saves, master password
// changes and copies, bounded, and refused when damaged.
#include "TestSupport.h"

#include "Sections.h"

#include <qx_kh/Extras.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>

using namespace khtest;
using QX_KH::Account;
using QX_KH::AccountExtras;
using QX_KH::Accounts;
using QX_KH::DeletedAccount;
using QX_KH::ExtrasCheck;
using QX_KH::KH;
using QX_KH::KHTestAccess;
using QX_KH::LoadResult;
using QX_KH::RestoreResult;
using QX_KH::StoredCopy;
namespace detail = QX_KH::detail;

namespace {

// Fills each member of the extras with a value of its own, including a protected and an
// unprotected field, so that a member lost or swapped on the way shows in the comparison.
AccountExtras sampleExtras()
{
    AccountExtras extras;
    extras.Fields = {{"PIN", "4711", true}, {"Recovery code", "rc-0815-xyz", false}};
    extras.TwoFactor = "otpauth://totp/Example:alice?secret=JBFHX9CSUMMI2IFV&issuer=Example";
    // The length is given because the data holds a zero byte: 8 letters, the zero and 5 letters
    // make 14. Without it the string would end after "recovery", and the test would not show that
    // attachments may hold binary data.
    extras.Attachments = {{"sheet.txt", std::string("recovery\0sheet", 14)}};
    extras.AutoType = "{USERNAME}{ENTER}{DELAY 500}{PASSWORD}{ENTER}";
    extras.SecretService = true;
    return extras;
}

// The sizes are asserted before the loops because the loops index both lists with the length of
// the first. A failed assertion leaves only this helper; the calling test goes on.
void expectSameExtras(const AccountExtras& a, const AccountExtras& b)
{
    ASSERT_EQ(a.Fields.size(), b.Fields.size());
    for (size_t i = 0; i < a.Fields.size(); ++i) {
        EXPECT_EQ(a.Fields[i].Name, b.Fields[i].Name);
        EXPECT_EQ(a.Fields[i].Value, b.Fields[i].Value);
        EXPECT_EQ(a.Fields[i].Protected, b.Fields[i].Protected);
    }
    ASSERT_EQ(a.Attachments.size(), b.Attachments.size());
    for (size_t i = 0; i < a.Attachments.size(); ++i) {
        EXPECT_EQ(a.Attachments[i].Name, b.Attachments[i].Name);
        EXPECT_EQ(a.Attachments[i].Data, b.Attachments[i].Data);
    }
    EXPECT_EQ(a.TwoFactor, b.TwoFactor);
    EXPECT_EQ(a.AutoType, b.AutoType);
    EXPECT_EQ(a.SecretService, b.SecretService);
}

// Starts with alice, a web site with extras, and bob, a bank account without. Nothing but the
// empty file has been saved when a test begins, so a test that reads the file's bytes has to save
// first.
class Items : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir.file("vault.kh");
        ASSERT_TRUE(kh.create_KHFile(path, Password));
        alice = sampleAccount(Accounts::WebSite, "alice", "pw-alice");
        alice.Extras = sampleExtras();
        ASSERT_TRUE(kh.set_Account(alice));
        Account bob = sampleAccount(Accounts::Bank, "bob", "pw-bob");
        ASSERT_TRUE(kh.set_Account(bob));
        // The ID from before any save. A save's reload may renumber the accounts, so this is for
        // tests that have not saved yet; the others look bob up by name.
        bobID = bob.Common.ID;
    }

    // Fetches the account anew from the store, so its ID is valid at the time of the call. A
    // missing name records a failure and returns an empty account, and the test goes on with that.
    Account byName(const std::string& name)
    {
        std::vector<Account> all;
        kh.get_Accounts(all);
        for (auto& account : all) {
            if (account.Common.Credentials.AccountName == name)
                return account;
        }
        ADD_FAILURE() << "no account " << name;
        return {};
    }

    // Stores the account with a new secret code, as an edit does.
    void edit(const std::string& name, const std::string& secret)
    {
        // Starts from the stored account, so that the extras and other texts go back unchanged and
        // the secret code is the only difference. A secret equal to the current one would be no
        // change and leave no version.
        Account account = byName(name);
        account.Common.Credentials.SecretCode = secret;
        ASSERT_TRUE(kh.set_Account(account));
    }

    // Gives the secrets in the order of the history, newest version first. The current secret is
    // not among them.
    std::vector<std::string> historySecrets(const std::string& name)
    {
        std::vector<Account> versions;
        kh.get_AccountHistory(byName(name).Common.ID, versions);
        std::vector<std::string> secrets;
        for (const auto& version : versions)
            secrets.push_back(version.Common.Credentials.SecretCode);
        return secrets;
    }

    // Closes the file before loading it, so that what follows is read from the file and not left
    // over in memory. It uses the fixture's password and so cannot follow a master password
    // change.
    void reopen()
    {
        ASSERT_TRUE(kh.save_KHFile());
        kh.close_KHFile();
        ASSERT_TRUE(kh.load_KHFile(path, Password));
    }

    TempDir dir;
    std::string path;
    KH kh;
    Account alice;
    int32_t bobID = 0;
};

TEST_F(Items, ExtrasSurviveSaveReloadAndPasswordChangeAndNeverLieInTheFileInTheClear)
{
    // Checked before the first save too, which tells a loss in the store from a loss in the file.
    expectSameExtras(byName("alice").Extras, alice.Extras);
    reopen();
    expectSameExtras(byName("alice").Extras, alice.Extras);
    EXPECT_TRUE(byName("bob").Extras.empty());
    // One piece each of a field's value, the two-factor secret, the attachment's data and name,
    // and the auto-type text. They are searched in the raw bytes of the whole file.
    for (const char* secret : {"rc-0815-xyz", "JBFHX9CSUMMI2IFV", "recovery", "sheet.txt", "DELAY 500"})
        EXPECT_EQ(readBytes(path).find(secret), std::string::npos) << secret;

    ASSERT_TRUE(kh.change_MasterPassword("a new master password"));
    kh.close_KHFile();
    ASSERT_TRUE(kh.load_KHFile(path, "a new master password"));
    expectSameExtras(byName("alice").Extras, alice.Extras);
}

// Gives bob extras that each break one bound, and checks both the reason checkExtras names and
// that set_Account refuses the account as a whole.
TEST_F(Items, ExtrasOutOfBoundsAreRefusedWithTheirReasonAndNothingChanges)
{
    // The name under test goes behind a valid field called PIN. That way the same helper makes an
    // empty name, one that is too long and, with PIN again, a duplicate.
    const auto withField = [](const std::string& name) {
        AccountExtras extras;
        extras.Fields = {{"PIN", "1", false}, {name, "2", false}};
        return extras;
    };
    AccountExtras big;
    big.Attachments = {{"big.bin", std::string(QX_KH::MaxAttachmentBytes + 1, 'x')}};
    AccountExtras twins;
    twins.Attachments = {{"a.txt", "1"}, {"a.txt", "2"}};
    AccountExtras many;
    many.Fields.resize(QX_KH::MaxCustomFields + 1);
    // The fields get distinct names, f0, f1 and so on, so that their number is the only thing
    // wrong; left empty, the names would break another rule as well.
    for (size_t i = 0; i < many.Fields.size(); ++i)
        many.Fields[i].Name = "f" + std::to_string(i);
    const struct {
        AccountExtras extras;
        ExtrasCheck expected;
    } cases[] = {
        {withField(" "), ExtrasCheck::EmptyFieldName},
        {withField("PIN"), ExtrasCheck::DuplicateFieldName},
        {withField(std::string(QX_KH::MaxCustomFieldName + 1, 'n')), ExtrasCheck::FieldNameTooLong},
        {big, ExtrasCheck::AttachmentTooBig},
        {twins, ExtrasCheck::DuplicateAttachmentName},
        {many, ExtrasCheck::TooManyFields},
        {sampleExtras(), ExtrasCheck::Fine},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QX_KH::checkExtras(c.extras), c.expected);
        if (c.expected == ExtrasCheck::Fine)
            continue;
        Account account = byName("bob");
        account.Extras = c.extras;
        // A valid change is sent along with the bad extras. If the store took over the account
        // before checking its extras, the new secret would show here.
        account.Common.Credentials.SecretCode = "changed";
        EXPECT_FALSE(kh.set_Account(account));
        EXPECT_EQ(byName("bob").Common.Credentials.SecretCode, "pw-bob");
        EXPECT_TRUE(byName("bob").Extras.empty());
    }
}

// Follows alice's history through an edit that changes nothing, two real ones, a reload and more
// edits than the history holds.
TEST_F(Items, EveryChangeKeepsTheVersionItReplacesNewestFirstWithItsDate)
{
    std::vector<Account> asStored;
    kh.get_AccountsAsStored(asStored);
    // The date alice was first stored with. Her oldest version must still carry it after the edits
    // below.
    const double firstDate = asStored.front().Common.AccountDate;

    // Storing what the account holds already is no change: no version, the date stays.
    Account same = byName("alice");
    ASSERT_TRUE(kh.set_Account(same));
    EXPECT_TRUE(historySecrets("alice").empty());

    edit("alice", "second");
    edit("alice", "third");
    // The third secret is the current one and so not in the list; the two it and its forerunner
    // replaced are, the latest replaced first.
    EXPECT_EQ(historySecrets("alice"), (std::vector<std::string>{"second", "pw-alice"}));
    std::vector<Account> versions;
    kh.get_AccountHistory(byName("alice").Common.ID, versions);
    EXPECT_EQ(versions.back().Common.AccountDate, firstDate);
    expectSameExtras(versions.back().Extras, alice.Extras);
    // A version is listed under the ID its account has now, so a caller can relate it to the
    // account.
    EXPECT_EQ(versions.back().Common.ID, byName("alice").Common.ID);

    reopen();
    EXPECT_EQ(historySecrets("alice"), (std::vector<std::string>{"second", "pw-alice"}));
    for (int i = 0; i < 12; ++i)
        edit("alice", "edit " + std::to_string(i));
    // Two versions and twelve more edits would make 14, so the list has been cut to its limit. The
    // current secret is "edit 11", which makes "edit 10" the newest version.
    EXPECT_EQ(historySecrets("alice").size(), QX_KH::MaxVersions);
    EXPECT_EQ(historySecrets("alice").front(), "edit 10");
    // The twelve edits are not saved, so the file still has the history written by the reopen,
    // with this secret as a version. It must not be readable there.
    EXPECT_EQ(readBytes(path).find("pw-alice"), std::string::npos);
}

TEST_F(Items, RestoreMakesAVersionCurrentAndKeepsTheCurrentOne)
{
    edit("alice", "second");
    const int32_t id = byName("alice").Common.ID;
    // Index 0 is the newest version, here the one with pw-alice. Restoring counts as a change: the
    // replaced secret becomes the newest version, and the restored version stays in the list as
    // well.
    EXPECT_EQ(kh.restore_AccountVersion(id, 0), RestoreResult::Restored);
    EXPECT_EQ(byName("alice").Common.Credentials.SecretCode, "pw-alice");
    expectSameExtras(byName("alice").Extras, alice.Extras);
    EXPECT_EQ(historySecrets("alice"), (std::vector<std::string>{"second", "pw-alice"}));

    // The history holds two versions, so 5 lies beyond its end and -1 before its start.
    EXPECT_EQ(kh.restore_AccountVersion(id, 5), RestoreResult::NoVersion);
    EXPECT_EQ(kh.restore_AccountVersion(id, -1), RestoreResult::NoVersion);
    EXPECT_EQ(kh.restore_AccountVersion(999, 0), RestoreResult::NoAccount);

    // A version of another kind (a merge can bring one) is not restored over the account.
    Account bank = byName("alice");
    std::vector<Account> history;
    kh.get_AccountHistory(id, history);
    // Only the version's kind is changed, so the refusal below can have no other cause. The index
    // and the ID are still valid, as nothing was saved in between.
    history[0].Type = Accounts::Bank;
    ASSERT_TRUE(kh.set_AccountMerged(bank, "", history));
    EXPECT_EQ(kh.restore_AccountVersion(id, 0), RestoreResult::OtherKind);
    EXPECT_EQ(byName("alice").Common.Credentials.SecretCode, "pw-alice");
}

TEST_F(Items, TheHistoryBudgetDropsTheOldestVersionsOfTheFileAtTheSave)
{
    // Ten versions with an attachment near the limit each are over the file's budget.
    for (int i = 0; i < 10; ++i) {
        Account account = byName("bob");
        // Another letter each time makes each store a real change and marks which version is
        // which. The 16 bytes less keep the attachment within its own limit, so only the budget of
        // the whole history is exceeded.
        account.Extras.Attachments = {{"key.bin", std::string(QX_KH::MaxAttachmentBytes - 16, static_cast<char>('a' + i))}};
        ASSERT_TRUE(kh.set_Account(account));
    }
    // All ten are still there before the save: storing an account does not apply the budget. The
    // oldest is bob without an attachment, the other nine hold the letters a to i, and j is
    // current.
    EXPECT_EQ(historySecrets("bob").size(), 10u);
    reopen();
    std::vector<Account> versions;
    kh.get_AccountHistory(byName("bob").Common.ID, versions);
    // Adds up the attachments only. The texts of the versions come on top, so this is a lower
    // bound of what the history takes.
    size_t bytes = 0;
    for (const auto& version : versions) {
        for (const auto& attachment : version.Extras.Attachments)
            bytes += attachment.Data.size();
    }
    EXPECT_LE(bytes, QX_KH::HistoryBudget);
    ASSERT_FALSE(versions.empty());
    EXPECT_LT(versions.size(), 10u);
    // The newest stay: the last version before the current one holds the ninth attachment.
    EXPECT_EQ(versions.front().Extras.Attachments.at(0).Data[0], 'a' + 8);
}

// Takes one account through deletion, undeletion, a second deletion and purging. The identifier is
// the thread, since the account has no lasting ID while it is deleted.
TEST_F(Items, ADeletedAccountIsKeptWithItsHistoryAndComesBackWithItsIdentifier)
{
    edit("alice", "second");
    const std::string uid = kh.get_AccountUid(byName("alice").Common.ID);
    kh.delete_Account(byName("alice").Common.ID, Accounts::WebSite);
    // The checks below then show what the file keeps, not just what the object remembers.
    reopen();

    std::vector<DeletedAccount> deleted;
    ASSERT_EQ(kh.get_DeletedAccounts(deleted), 1);
    EXPECT_EQ(deleted[0].Uid, uid);
    // The deleted account is kept in its last state, and the version it had replaced stays in its
    // history instead of being mixed with it.
    EXPECT_EQ(deleted[0].Account.Common.Credentials.SecretCode, "second");
    expectSameExtras(deleted[0].Account.Extras, alice.Extras);
    ASSERT_EQ(deleted[0].History.size(), 1u);
    EXPECT_EQ(deleted[0].History[0].Common.Credentials.SecretCode, "pw-alice");
    EXPECT_EQ(readBytes(path).find("second"), std::string::npos);

    // Returns the ID the account has now, or 0 if no deleted account has the identifier, as the
    // second call below shows.
    const int32_t id = kh.undelete_Account(uid);
    ASSERT_GT(id, 0);
    EXPECT_EQ(kh.get_AccountUid(id), uid);
    EXPECT_EQ(historySecrets("alice"), (std::vector<std::string>{"pw-alice"}));
    EXPECT_EQ(kh.get_DeletedAccounts(deleted), 0);
    for (const auto& deletion : kh.get_Deletions())
        EXPECT_NE(deletion.Uid, uid) << "the undeleted account is no longer remembered as deleted";
    EXPECT_EQ(kh.undelete_Account(uid), 0);

    // Purging keeps the deletion, so that a merge does not bring the account back.
    kh.delete_Account(id, Accounts::WebSite);
    // Removes the kept account but not the record of its deletion: after the reload the first list
    // is empty and the second still names the identifier.
    EXPECT_TRUE(kh.purge_DeletedAccount(uid));
    reopen();
    EXPECT_EQ(kh.get_DeletedAccounts(deleted), 0);
    ASSERT_EQ(kh.get_Deletions().size(), 1u);
    EXPECT_EQ(kh.get_Deletions()[0].Uid, uid);
}

TEST_F(Items, DeletedAccountsLiveAsLongAsTheirDeletion)
{
    // Three accounts that differ in identifier and time only: 401 days old and past the limit of
    // 400, one day old, and 30 days ahead of the clock.
    DeletedAccount old;
    old.Uid = std::string(32, 'a');
    old.When = QX_KH::nowDate() - 401;
    old.Account = sampleAccount(Accounts::Pin, "gone", "pw-gone");
    DeletedAccount recent = old;
    recent.Uid = std::string(32, 'b');
    recent.When = QX_KH::nowDate() - 1;
    DeletedAccount ahead = old;
    ahead.Uid = std::string(32, 'c');
    ahead.When = QX_KH::nowDate() + 30;
    kh.add_DeletedAccounts({old, recent, ahead});
    reopen();
    std::vector<DeletedAccount> deleted;
    ASSERT_EQ(kh.get_DeletedAccounts(deleted), 2);
    // A deletion dated ahead of the clock counts as made now: it sorts first, but not forever.
    EXPECT_EQ(deleted[0].Uid, ahead.Uid);
    // The future time was replaced when the account was taken in. Kept as it was, it would outlast
    // the 400 days by another 30.
    EXPECT_LE(deleted[0].When, QX_KH::nowDate());
    EXPECT_EQ(deleted[1].Uid, recent.Uid);
    // The reload afterwards checks that the emptied list was written too, and that the accounts do
    // not come back from the file.
    kh.empty_DeletedAccounts();
    reopen();
    EXPECT_EQ(kh.get_DeletedAccounts(deleted), 0);
}

// Uses the calls that take dates, identifier and history from outside, and checks that they are
// kept as given unless a date lies in the future.
TEST_F(Items, AMergedAccountKeepsItsDateAndTheHistoryGiven)
{
    const double yesterday = QX_KH::nowDate() - 1;
    Account incoming = sampleAccount(Accounts::Forum, "carol", "pw-carol");
    incoming.Common.AccountDate = yesterday;
    Account earlier = incoming;
    earlier.Common.Credentials.SecretCode = "pw-carol-old";
    earlier.Common.AccountDate = yesterday - 1;
    const std::string uid(32, 'e');
    // No account has this identifier yet, so a new one is added under it, and its ID is written
    // into the argument for the next line.
    ASSERT_TRUE(kh.set_AccountMerged(incoming, uid, {earlier}));
    EXPECT_EQ(kh.get_AccountUid(incoming.Common.ID), uid);
    EXPECT_EQ(historySecrets("carol"), (std::vector<std::string>{"pw-carol-old"}));
    std::vector<Account> asStored;
    kh.get_AccountsAsStored(asStored);
    EXPECT_EQ(asStored.back().Common.AccountDate, yesterday);

    // A date ahead of the clock counts as now.
    Account ahead = byName("bob");
    ahead.Common.AccountDate = QX_KH::nowDate() + 10;
    // The date is limited when the account is stored. Otherwise an account from a computer with a
    // fast clock would look newer than any edit made here for the next ten days.
    ASSERT_TRUE(kh.set_AccountMerged(ahead, "", {}));
    kh.get_AccountsAsStored(asStored);
    for (const auto& account : asStored)
        EXPECT_LE(account.Common.AccountDate, QX_KH::nowDate());

    // Deletes at the time given, and the record must hold exactly that time and not the moment of
    // the call. The account still goes to the deleted ones.
    ASSERT_TRUE(kh.delete_AccountAt(bobID, yesterday));
    ASSERT_EQ(kh.get_Deletions().size(), 1u);
    EXPECT_EQ(kh.get_Deletions()[0].When, yesterday);
    std::vector<DeletedAccount> deleted;
    EXPECT_EQ(kh.get_DeletedAccounts(deleted), 1);
}

TEST_F(Items, CopiesCarryTheFileIdentifierAndAnArchiveOfVersionsAndDeletedAccounts)
{
    edit("alice", "second");
    kh.delete_Account(bobID, Accounts::Bank);
    StoredCopy current;
    ASSERT_TRUE(kh.get_CurrentCopy(current));
    ASSERT_TRUE(current.Archive);
    EXPECT_EQ(current.FileUid, kh.get_FileUid());
    EXPECT_EQ(current.FileUid.size(), 32u);
    // The archive is asked by the position in the copy's account list, not by ID: 0 is alice, the
    // first account stored.
    ASSERT_EQ(current.Archive->history(0).size(), 1u);
    EXPECT_EQ(current.Archive->history(0)[0].Common.Credentials.SecretCode, "pw-alice");
    ASSERT_EQ(current.Archive->deleted().size(), 1u);
    DeletedAccount bob;
    // Called without arguments, deleted() lists the entries; with an identifier it fills in the
    // whole account and reports whether it was found.
    EXPECT_TRUE(current.Archive->deleted(current.Archive->deleted()[0].Uid, bob));
    EXPECT_EQ(bob.Account.Common.Credentials.SecretCode, "pw-bob");
    ASSERT_TRUE(kh.save_KHFile());

    // Another file read beside the open one; its archive stays readable after the read.
    KH other;
    StoredCopy copy;
    const std::string password = Password;
    // Reads the file into the copy with the password handed over for this one call. The result is
    // then compared with the copy taken from the open file before it was saved.
    ASSERT_EQ(other.read_Copy(path, copy, &password), LoadResult::Opened);
    EXPECT_EQ(copy.FileUid, current.FileUid);
    EXPECT_EQ(copy.Archive->history(0).at(0).Common.Credentials.SecretCode, "pw-alice");
    EXPECT_EQ(copy.Archive->deleted().size(), 1u);
    expectSameExtras(copy.Accounts.at(0).Extras, alice.Extras);
}

// The identifier must outlast a reload, a password change and saving under another name, while a
// newly created file gets a different one.
TEST_F(Items, TheFileIdentifierStaysWithTheFileAndItsCopiesOnly)
{
    const std::string uid = kh.get_FileUid();
    ASSERT_EQ(uid.size(), 32u);
    reopen();
    EXPECT_EQ(kh.get_FileUid(), uid);
    ASSERT_TRUE(kh.change_MasterPassword("a new master password"));
    EXPECT_EQ(kh.get_FileUid(), uid);
    ASSERT_TRUE(kh.save_KHFileAs(dir.file("copy.kh")));
    EXPECT_EQ(kh.get_FileUid(), uid);

    KH another;
    ASSERT_TRUE(another.create_KHFile(dir.file("another.kh"), Password));
    EXPECT_NE(another.get_FileUid(), uid);
    // Searches for the 32 digits as text, in the file as the password change last wrote it.
    EXPECT_EQ(readBytes(path).find(uid), std::string::npos);
}

TEST_F(Items, ASealedFileWrittenWithoutAnIdentifierDerivesTheSameOneOnEveryComputer)
{
    ASSERT_TRUE(kh.save_KHFile());
    const std::string older = dir.file("older.kh");
    KHTestAccess::writeResealed(kh, older, readBytes(path), [](std::string& sections) {
        detail::Image image;
        image.trailer.sections = sections;
        std::string kept;
        // Every section but the identifier's, as the writers before it wrote them.
        size_t at = 0;
        // A section is a type of 2 bytes, a size of 4 and then that many bytes of content. The
        // loop goes on only while a whole header is left, and steps by 6 plus the size, so a
        // content of 48 bytes moves it by 54.
        while (at + 6 <= sections.size()) {
            uint16_t type;
            uint32_t size;
            // Copied instead of read through a pointer, because a section can start at an odd
            // offset where a direct read of a number would not be aligned.
            std::memcpy(&type, sections.data() + at, 2);
            std::memcpy(&size, sections.data() + at + 2, 4);
            if (type != detail::FileUidSection)
                kept.append(sections, at, 6 + size);
            at += 6 + size;
        }
        sections = kept;
    });
    // Two separate objects load the same bytes. Drawn at random, their identifiers would differ;
    // being equal, they must follow from the file itself.
    KH laptop;
    KH desktop;
    ASSERT_TRUE(laptop.load_KHFile(older, Password));
    ASSERT_TRUE(desktop.load_KHFile(older, Password));
    EXPECT_EQ(laptop.get_FileUid().size(), 32u);
    EXPECT_EQ(laptop.get_FileUid(), desktop.get_FileUid());
    // The save writes the derived identifier into the file, and the reload must find the same one.
    // A different one would make the file look like another file to its copies.
    ASSERT_TRUE(laptop.save_KHFile());
    const std::string kept = laptop.get_FileUid();
    laptop.close_KHFile();
    ASSERT_TRUE(laptop.load_KHFile(older, Password));
    EXPECT_EQ(laptop.get_FileUid(), kept);
}

TEST_F(Items, ACopyForRecoveryIsTheImageUnderTheSameKeyAndLeavesTheOpenFileAsItIs)
{
    // This change stays unsaved, so the file and the open image differ, and the checks below can
    // tell which of them the copy was made from.
    edit("alice", "unsaved");
    const std::string before = readBytes(path);
    const std::string recovery = dir.file("recovery.kh");
    ASSERT_TRUE(kh.write_Copy(recovery));
    // Compares byte for byte: writing the copy must not save the open file in passing, nor make
    // the copy the current file.
    EXPECT_EQ(readBytes(path), before);
    EXPECT_EQ(kh.get_FullFileName(), path);
    EXPECT_EQ(byName("alice").Common.Credentials.SecretCode, "unsaved");
    struct stat info {};
    ASSERT_EQ(::stat(recovery.c_str(), &info), 0);
    // Of the mode only the permission bits are compared: read and write for the owner, nothing for
    // the group and others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    KH other;
    StoredCopy copy;
    const std::string password = Password;
    ASSERT_EQ(other.read_Copy(recovery, copy, &password), LoadResult::Opened);
    EXPECT_EQ(copy.FileUid, kh.get_FileUid());
    EXPECT_EQ(copy.Accounts.at(0).Common.Credentials.SecretCode, "unsaved");
}

TEST_F(Items, DamagedOrMovedItemsMakeTheFileDamaged)
{
    // The edit gives alice a version, so that the saved file has a history section for the cases
    // to damage.
    edit("alice", "second");
    ASSERT_TRUE(kh.save_KHFile());
    const std::string bytes = readBytes(path);
    using Edit = std::function<void(std::string& sections)>;
    // Changes the content of the first section of a type, keeping its byte count right.
    const auto inSection = [](uint16_t wanted, std::function<void(std::string&, const std::string&)> change) {
        return [=](std::string& sections) {
            // Collects the identifiers on the way to the wanted section. They are handed on empty
            // if section 1 comes after it, so the case that moves a history depends on the
            // identifiers being written first.
            std::string uids;
            for (size_t at = 0; at + 6 <= sections.size();) {
                uint16_t type;
                uint32_t size;
                std::memcpy(&type, sections.data() + at, 2);
                std::memcpy(&size, sections.data() + at + 2, 4);
                if (type == detail::AccountUidsSection)
                    uids = sections.substr(at + 6, size);
                if (type == wanted) {
                    std::string content = sections.substr(at + 6, size);
                    change(content, uids);
                    // The new size goes into the header first, and the old size is still needed to
                    // replace the content. With the header right again, the sections can be walked
                    // as before, and a refusal comes from the content and not from a broken frame.
                    const auto length = static_cast<uint32_t>(content.size());
                    sections.replace(at + 2, 4, reinterpret_cast<const char*>(&length), 4);
                    sections.replace(at + 6, size, content);
                    return;
                }
                at += 6 + size;
            }
            // Reached only if the section was not found. Without this, a case would load an
            // unchanged file and fail for a reason hard to see.
            FAIL() << "no section " << wanted;
        };
    };
    // An entry of the history starts with the 16 bytes of its account's identifier, which two
    // cases overwrite, once with bytes that belong to no account and once with bob's. The last two
    // cases flip a single bit, the smallest change there is.
    const struct {
        const char* what;
        Edit edit;
    } cases[] = {
        {"history cut short", inSection(detail::HistorySection, [](std::string& s, const std::string&) { s.pop_back(); })},
        {"history of no account",
         inSection(detail::HistorySection, [](std::string& s, const std::string&) { s.replace(0, 16, 16, '\x42'); })},
        // bob is the second account: his identifier is the second of section 1.
        {"history moved to another account",
         inSection(detail::HistorySection, [](std::string& s, const std::string& uids) { s.replace(0, 16, uids.substr(16, 16)); })},
        {"extras changed",
         inSection(detail::ExtrasSection, [](std::string& s, const std::string&) { s[s.size() - 1] ^= 1; })},
        {"file identifier changed",
         inSection(detail::FileUidSection, [](std::string& s, const std::string&) { s[0] ^= 1; })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string damaged = dir.file("damaged.kh");
        // Starts from the saved bytes each time and seals the result again, so the file as a whole
        // is in order and the items' own protection has to notice the change.
        KHTestAccess::writeResealed(kh, damaged, bytes, c.edit);
        KH reader;
        EXPECT_FALSE(reader.load_KHFile(damaged, Password));
        EXPECT_EQ(reader.get_LastLoadResult(), LoadResult::Damaged);
    }
}

// Items are tied to the identifier of their account, as the case of the moved history shows, so a
// new identifier has to carry the extras and the versions over.
TEST_F(Items, ANewIdentifierTakesTheAccountsItemsAlong)
{
    edit("alice", "second");
    const int32_t id = byName("alice").Common.ID;
    ASSERT_TRUE(kh.set_AccountUid(id, std::string(32, 'd')));
    // Checked in memory first and again after the reload, since items left under the old
    // identifier could still look right until the file is read back.
    expectSameExtras(byName("alice").Extras, alice.Extras);
    EXPECT_EQ(historySecrets("alice"), (std::vector<std::string>{"pw-alice"}));
    reopen();
    expectSameExtras(byName("alice").Extras, alice.Extras);
    EXPECT_EQ(historySecrets("alice"), (std::vector<std::string>{"pw-alice"}));
}

}  // namespace
