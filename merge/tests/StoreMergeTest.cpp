// Two computers change one password file kept on a synchronised folder: the second save
// finds the first on disk and merges, whichever computer saves first. Also: the master
// password changed on one side, and a merged save that fails at each step of the write.
#include "TestSupport.h"

#include "FileFormat.h"
#include "FileOps.h"

#include <kh_merge/SaveMerging.h>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

using namespace khtest;
using QX_KH::Account;
using QX_KH::KH;

namespace {

// "name|description|secret code|notes" of every account of the file on disk.
std::multiset<std::string> accountsOnDisk(const std::string &path, const std::string &password = Password)
{
    // A fresh store reads the file, so the result shows what was written and not what either
    // computer holds in memory. The multiset ignores order but still counts an account that
    // appears twice.
    KH reader;
    EXPECT_TRUE(reader.load_KHFile(path, password)) << "the file must open";
    std::vector<Account> accounts;
    reader.get_Accounts(accounts);
    std::multiset<std::string> shown;
    for (const auto &a : accounts)
        shown.insert(a.Common.Credentials.AccountName + "|" + a.Common.Description + "|" +
                     a.Common.Credentials.SecretCode + "|" + a.Common.Notes);
    return shown;
}

int32_t idOf(KH &kh, const std::string &name)
{
    std::vector<Account> accounts;
    kh.get_Accounts(accounts);
    // The first account with the name is taken. A missing name records a failure without stopping
    // the test, and the caller goes on with 0.
    for (const auto &a : accounts) {
        if (a.Common.Credentials.AccountName == name)
            return a.Common.ID;
    }
    ADD_FAILURE() << "no account " << name;
    return 0;
}

void add(KH &kh, const std::string &name, const std::string &secret)
{
    Account account;
    account.Type = QX_KH::Accounts::WebSite;
    account.Common.Credentials.AccountName = name;
    account.Common.Credentials.SecretCode = secret;
    // A failing ASSERT leaves this function alone, not the test that called it, and needs the
    // function to return void.
    ASSERT_TRUE(kh.set_Account(account));
}

// Changes one field of the named account; "delete" deletes it.
std::function<void(KH &)> edit(const std::string &name, const std::string &field, const std::string &value)
{
    // Captures by value because the returned function is run later, when the arguments may be
    // gone. The identifier is looked up at that moment, in whichever store the change is applied
    // to.
    return [=](KH &kh) {
        const int32_t id = idOf(kh, name);
        if (field == "delete") {
            kh.delete_Account(id, QX_KH::Accounts::nd);
            return;
        }
        // The whole account is read and stored back with one field replaced, so the other fields
        // keep their values. Any field name other than "secret" and "url" means the notes.
        Account account = kh.get_Account_ByID(id, QX_KH::Accounts::nd);
        (field == "secret" ? account.Common.Credentials.SecretCode
         : field == "url"  ? account.WebSite.WebSiteUrl
                           : account.Common.Notes) = value;
        ASSERT_TRUE(kh.set_Account(account));
    };
}

std::function<void(KH &)> adding(const std::string &name, const std::string &secret)
{
    return [=](KH &kh) { add(kh, name, secret); };
}

// A file with A, B and C, open on two computers.
struct TwoComputers {
    // Declared first because `path` is built from it, and so destroyed last, after both stores.
    TempDir dir;
    std::string path = dir.file("vault.kh");
    KH laptop;
    KH desktop;

    // The file is saved before either computer loads it, so both start from the same three
    // accounts and the same file identity. The checks here are EXPECT because ASSERT cannot be
    // used in a constructor.
    TwoComputers()
    {
        KH maker;
        EXPECT_TRUE(maker.create_KHFile(path, Password));
        add(maker, "A", "a1");
        add(maker, "B", "b1");
        add(maker, "C", "c1");
        EXPECT_TRUE(maker.save_KHFile());
        EXPECT_TRUE(laptop.load_KHFile(path, Password));
        EXPECT_TRUE(desktop.load_KHFile(path, Password));
    }
};

// Runs each pair of changes twice, once with each computer saving first, and expects the same
// accounts on disk both times.
TEST(StoreMerge, TwoSidedChangesMergedWhicheverSideSavesFirst)
{
    struct Case {
        const char *what;
        std::function<void(KH &)> laptop;
        std::function<void(KH &)> desktop;
        // One set serves both save orders; a case whose result depended on the order would not fit
        // this table.
        std::multiset<std::string> expected;
    };
    // In "edit/delete" the laptop sets B to b2 while the desktop deletes B, and B with b2 is
    // expected to remain: an edit outweighs a deletion. In the last case C is deleted on one side
    // and untouched on the other, so the deletion holds.
    const Case cases[] = {
        {"add/add", adding("D", "d1"), adding("E", "e1"),
         {"A||a1|", "B||b1|", "C||c1|", "D||d1|", "E||e1|"}},
        {"edit/edit, other fields", edit("A", "secret", "a2"), edit("A", "notes", "n"),
         {"A||a2|n", "B||b1|", "C||c1|"}},
        {"edit/delete", edit("B", "secret", "b2"), edit("B", "delete", ""), {"A||a1|", "B||b2|", "C||c1|"}},
        {"delete/delete", edit("C", "delete", ""), edit("C", "delete", ""), {"A||a1|", "B||b1|"}},
        {"unchanged/delete and edit elsewhere", edit("A", "notes", "n"), edit("C", "delete", ""),
         {"A||a1|n", "B||b1|"}},
    };
    for (const auto &c : cases) {
        for (const bool laptopFirst : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (laptopFirst ? ", laptop saves first" : ", desktop saves first"));
            // Made anew for each order, since the saves below change both the file and the stores.
            TwoComputers scene;
            c.laptop(scene.laptop);
            c.desktop(scene.desktop);
            KH &first = laptopFirst ? scene.laptop : scene.desktop;
            KH &second = laptopFirst ? scene.desktop : scene.laptop;
            // Nobody has written since both loaded, so this save is plain; the second one then
            // finds a file it did not load and has to merge.
            EXPECT_EQ(KhMerge::saveMerging(first).status, KhMerge::SaveStatus::Saved);
            const KhMerge::SaveOutcome outcome = KhMerge::saveMerging(second);
            EXPECT_EQ(outcome.status, KhMerge::SaveStatus::Merged);
            EXPECT_EQ(accountsOnDisk(scene.path), c.expected);
            // The merged file is now what the second computer holds, so its next save is plain.
            EXPECT_EQ(KhMerge::saveMerging(second).status, KhMerge::SaveStatus::Saved);
            EXPECT_EQ(accountsOnDisk(scene.path), c.expected);
        }
    }
}

TEST(StoreMerge, FileOfTheEarlierFormOpenOnTwoComputers)
{
    // Written as before identifiers: each computer gives the accounts identifiers of its own
    // when it opens the file, so the two copies pair by names and content.
    TempDir dir;
    const std::string path = dir.file("old.kh");
    {
        // This store opens no file. It is given the master password so that it can encrypt the
        // accounts and the test field of an image put together by hand.
        KH cipher;
        QX_KH::KHTestAccess::set_MasterPassword(cipher, Password);
        QX_KH::detail::Image image;
        for (const char *name : {"A", "B", "C"}) {
            Account account;
            account.Common.Credentials.AccountName = name;
            // Adding 32 turns an ASCII capital into its small letter: 'A' is 65 and 'a' is 97, so
            // account A gets the secret "a1".
            account.Common.Credentials.SecretCode = std::string(1, static_cast<char>(name[0] + 32)) + "1";
            QX_KH::detail::StoredAccount stored;
            ASSERT_TRUE(QX_KH::KHTestAccess::encrypt_Account(cipher, account, stored));
            // The size is read before the push, so the three accounts are numbered 1, 2 and 3.
            stored.ID = static_cast<int32_t>(image.accounts.size()) + 1;
            image.accounts.push_back(std::move(stored));
        }
        image.test = QX_KH::KHTestAccess::encrypt_Field(cipher, "abcdef");
        image.version = "4.0.118";
        image.fileName = path;
        std::string bytes;
        ASSERT_TRUE(QX_KH::detail::writeImage(image, bytes));
        // Written as raw bytes and not through a store's save, which would give the file an
        // identifier and spoil the case.
        writeBytes(path, bytes);
    }
    KH laptop;
    KH desktop;
    ASSERT_TRUE(laptop.load_KHFile(path, Password));
    ASSERT_TRUE(desktop.load_KHFile(path, Password));
    edit("A", "notes", "n")(laptop);
    edit("B", "secret", "b2")(desktop);
    // The desktop loaded exactly what is on disk, so its save is plain even for this form of file;
    // the question of another file arises for the laptop, which saves second.
    ASSERT_EQ(KhMerge::saveMerging(desktop).status, KhMerge::SaveStatus::Saved);
    // A file of the earlier form has no identifier (its first save gives it one), and its
    // unsealed dates can be moved by anyone: the save merges it only when asked to.
    const std::string desktopSaved = readBytes(path);
    EXPECT_EQ(KhMerge::saveMerging(laptop).status, KhMerge::SaveStatus::OtherFile);
    EXPECT_EQ(readBytes(path), desktopSaved);
    KhMerge::SaveOptions options;
    options.merge.acceptForeign = true;
    EXPECT_EQ(KhMerge::saveMerging(laptop, options).status, KhMerge::SaveStatus::Merged);
    // Three accounts and not six: A and B each pair up with their counterpart, so the laptop's
    // note and the desktop's secret arrive without duplicates.
    EXPECT_EQ(accountsOnDisk(path), (std::multiset<std::string>{"A||a1|n", "B||b2|", "C||c1|"}));
    // Once merged, they are one file: neither asks about the other again.
    EXPECT_EQ(laptop.get_FileUid(), desktop.get_FileUid());
    // This round passes no options, so both merges must succeed without acceptForeign. The desktop
    // merges the file the laptop wrote, then the laptop merges the desktop's.
    edit("C", "notes", "c")(desktop);
    EXPECT_EQ(KhMerge::saveMerging(desktop).status, KhMerge::SaveStatus::Merged);
    edit("A", "secret", "a2")(laptop);
    EXPECT_EQ(KhMerge::saveMerging(laptop).status, KhMerge::SaveStatus::Merged);
    EXPECT_EQ(accountsOnDisk(path), (std::multiset<std::string>{"A||a2|n", "B||b2|", "C||c1|c"}));
}

TEST(StoreMerge, SameFieldChangedOnBothSidesKeepsBothVersions)
{
    TwoComputers scene;
    // The order of these two edits decides the outcome: the later change keeps the account's
    // place. Swapping them would swap the two versions expected below.
    edit("A", "secret", "laptop")(scene.laptop);
    edit("A", "secret", "desktop")(scene.desktop);
    ASSERT_EQ(KhMerge::saveMerging(scene.desktop).status, KhMerge::SaveStatus::Saved);
    KhMerge::SaveOptions options;
    // The suffix is added to the description, which is empty for A, so the copy reads "A|
    // (conflict)|laptop|".
    options.merge.conflictSuffix = " (conflict)";
    const KhMerge::SaveOutcome outcome = KhMerge::saveMerging(scene.laptop, options);
    ASSERT_EQ(outcome.status, KhMerge::SaveStatus::Merged);
    // The desktop changed A last: its version takes A's place, the laptop's is the copy.
    EXPECT_EQ(accountsOnDisk(scene.path),
              (std::multiset<std::string>{"A||desktop|", "A| (conflict)|laptop|", "B||b1|", "C||c1|"}));
    ASSERT_EQ(outcome.summary.conflicts.size(), 1u);
    EXPECT_EQ(outcome.summary.conflicts[0].description, " (conflict)");
}

TEST(StoreMerge, MasterPasswordChangedOnTheOtherComputer)
{
    TwoComputers scene;
    const std::string newPassword = "a new pass phrase";
    edit("A", "secret", "a2")(scene.desktop);
    // No save follows: the test counts on this call to write the file, with the a2 edit in it,
    // under the new password.
    ASSERT_TRUE(scene.desktop.change_MasterPassword(newPassword));
    adding("D", "d1")(scene.laptop);

    // The laptop still holds the old password and was given no other, so it cannot read the file
    // to merge it.
    EXPECT_EQ(KhMerge::saveMerging(scene.laptop).status, KhMerge::SaveStatus::PasswordNeeded);
    KhMerge::SaveOptions options;
    const std::string wrong = WrongPassword;
    // The options hold a pointer, so the password must be a variable that outlives the save, not a
    // temporary.
    options.password = &wrong;
    // A wrong password gives the same answer as none, and the laptop keeps its unsaved D for the
    // next attempt.
    EXPECT_EQ(KhMerge::saveMerging(scene.laptop, options).status, KhMerge::SaveStatus::PasswordNeeded);
    options.password = &newPassword;
    EXPECT_EQ(KhMerge::saveMerging(scene.laptop, options).status, KhMerge::SaveStatus::Merged);
    // The file keeps the password it was changed to, and holds both sides' changes.
    EXPECT_EQ(accountsOnDisk(scene.path, newPassword),
              (std::multiset<std::string>{"A||a2|", "B||b1|", "C||c1|", "D||d1|"}));
}

// The hook saves from the desktop between the laptop's merge and its write, so the laptop finds
// the file changed once more. With one such change it merges again and succeeds; with three it
// runs out of tries and must give up without writing.
TEST(StoreMerge, FileChangedAgainDuringTheMergeIsMergedAgain)
{
    // The expected sets below are written out for exactly these counts, D1 for the first and D1 to
    // D3 for the second. Changing a count, or options.tries, means changing the sets too.
    for (const int changes : {1, 3}) {
        SCOPED_TRACE(std::to_string(changes) + " more changes during the merges");
        TwoComputers scene;
        adding("Mine", "m")(scene.laptop);
        adding("D0", "d")(scene.desktop);
        ASSERT_EQ(KhMerge::saveMerging(scene.desktop).status, KhMerge::SaveStatus::Saved);
        int made = 0;
        KhMerge::SaveOptions options;
        options.afterMerge = [&] {
            // Once the wanted number of changes is made the hook does nothing, which lets the next
            // write go through.
            if (made == changes)
                return;
            adding("D" + std::to_string(++made), "d")(scene.desktop);
            // Plain, because the laptop has written nothing yet and the file is still the one the
            // desktop saved last.
            EXPECT_EQ(KhMerge::saveMerging(scene.desktop).status, KhMerge::SaveStatus::Saved);
        };
        const KhMerge::SaveOutcome outcome = KhMerge::saveMerging(scene.laptop, options);
        if (changes < options.tries) {
            EXPECT_EQ(outcome.status, KhMerge::SaveStatus::Merged);
            EXPECT_EQ(accountsOnDisk(scene.path),
                      (std::multiset<std::string>{"A||a1|", "B||b1|", "C||c1|", "D0||d|", "D1||d|", "Mine||m|"}));
        } else {
            // "Mine" is missing from the set below: the laptop's account stays in its store and
            // does not reach the disk.
            EXPECT_EQ(outcome.status, KhMerge::SaveStatus::KeptChanging);
            EXPECT_EQ(accountsOnDisk(scene.path),
                      (std::multiset<std::string>{"A||a1|", "B||b1|", "C||c1|", "D0||d|", "D1||d|", "D2||d|",
                                                  "D3||d|"}))
                << "the other computer's saves are all there, nothing written over them";
        }
    }
}

TEST(StoreMerge, FileGoneOrReplacedIsNeverWrittenOver)
{
    {
        TwoComputers scene;
        adding("D", "d1")(scene.laptop);
        // The laptop has an unsaved account at this point, so a save that recreated the file would
        // be noticed.
        std::filesystem::remove(scene.path);
        EXPECT_EQ(KhMerge::saveMerging(scene.laptop).status, KhMerge::SaveStatus::Gone);
        EXPECT_FALSE(std::filesystem::exists(scene.path));
    }
    {
        TwoComputers scene;
        adding("D", "d1")(scene.laptop);
        writeBytes(scene.path + ".new", "not a password file");
        // Renaming puts a different file at the path in one step, instead of changing the contents
        // of the one the laptop loaded.
        std::filesystem::rename(scene.path + ".new", scene.path);
        EXPECT_EQ(KhMerge::saveMerging(scene.laptop).status, KhMerge::SaveStatus::Foreign);
        EXPECT_EQ(readBytes(scene.path), "not a password file");
        std::vector<Account> accounts;
        // Four are A, B, C and the unsaved D: the refused save takes nothing from the store.
        EXPECT_EQ(scene.laptop.get_Accounts(accounts), 4) << "the image keeps every account";
    }
}

// Fails one step of every save.
class FailingStep : public QX_KH::detail::FileOps {
public:
    // Steps are numbered in the order of a save: 0 creates the temporary file, 1 writes, 2
    // flushes, 3 closes, 4 renames. Any other number fails nothing.
    explicit FailingStep(int step) : step_(step) {}
    bool createTemp(const std::string &target, QX_KH::detail::TempFile &temp) override
    {
        // The check comes first, so at the failing step the real operation is not carried out;
        // write, flush and rename work the same way.
        return step_ != 0 && FileOps::createTemp(target, temp);
    }
    bool write(QX_KH::detail::TempFile &temp, const char *data, size_t length) override
    {
        return step_ != 1 && FileOps::write(temp, data, length);
    }
    bool flush(QX_KH::detail::TempFile &temp) override { return step_ != 2 && FileOps::flush(temp); }
    // Here the real close runs first and then its result is turned into a failure, so that the
    // temporary file is not left open.
    bool close(QX_KH::detail::TempFile &temp) override { return FileOps::close(temp) && step_ != 3; }
    bool rename(const QX_KH::detail::TempFile &temp, const std::string &target) override
    {
        return step_ != 4 && FileOps::rename(temp, target);
    }

private:
    int step_;
};

TEST(StoreMerge, MergedSaveFailingAtEachStepLeavesTheOtherSideIntact)
{
    // Covers steps 0 to 4 of FailingStep; a step added there needs a higher bound here.
    for (int step = 0; step < 5; ++step) {
        SCOPED_TRACE("failing step " + std::to_string(step));
        TwoComputers scene;
        edit("A", "secret", "laptop")(scene.laptop);
        edit("A", "secret", "desktop")(scene.desktop);
        // An account known to the desktop alone, so the final set also shows that its save was
        // merged in and not replaced.
        adding("D", "d1")(scene.desktop);
        ASSERT_EQ(KhMerge::saveMerging(scene.desktop).status, KhMerge::SaveStatus::Saved);
        // Taken after the desktop's save and before the laptop tries, to compare the file byte for
        // byte.
        const std::string theirs = readBytes(scene.path);

        // Set on the laptop alone and after the desktop has saved, so that the failure hits just
        // the merged save.
        QX_KH::KHTestAccess::setFileOps(scene.laptop, std::make_shared<FailingStep>(step));
        EXPECT_EQ(KhMerge::saveMerging(scene.laptop).status, KhMerge::SaveStatus::Failed);
        EXPECT_EQ(readBytes(scene.path), theirs) << "the other computer's save is untouched";
        // The one entry is the password file itself.
        EXPECT_EQ(scene.dir.entries(), 1u) << "no temporary file is left";

        // Saved again once the disk works: one merge, one conflict copy, nothing twice.
        QX_KH::KHTestAccess::setFileOps(scene.laptop, QX_KH::detail::systemFileOps());
        // The failed attempt must not have left its merge in the laptop's store, or A's conflict
        // copy could come out twice here. No options are given, so the suffix is the default one.
        EXPECT_EQ(KhMerge::saveMerging(scene.laptop).status, KhMerge::SaveStatus::Merged);
        EXPECT_EQ(accountsOnDisk(scene.path), (std::multiset<std::string>{"A||desktop|", "A| (conflict)|laptop|",
                                                                          "B||b1|", "C||c1|", "D||d1|"}));
    }
}

// The versions of the named account's history, "secret|notes" each, newest first.
std::vector<std::string> historyOf(KH &kh, const std::string &name)
{
    std::vector<Account> versions;
    kh.get_AccountHistory(idOf(kh, name), versions);
    std::vector<std::string> shown;
    for (const auto &v : versions)
        shown.push_back(v.Common.Credentials.SecretCode + "|" + v.WebSite.WebSiteUrl);
    return shown;
}

// Two computers apart: the conflict copy the synchronisation made of one is merged into
// the other without a base, as the main program merges a conflict copy.
TEST(StoreMerge, ConflictCopyCombinesWhatEachComputerChanged)
{
    TwoComputers scene;
    const std::string copyPath = scene.dir.file("vault.sync-conflict-20261216-120000-ABCDEFG.kh");
    edit("A", "secret", "laptop")(scene.laptop);
    edit("A", "url", "https://desktop.example")(scene.desktop);
    edit("B", "secret", "b2")(scene.laptop);
    edit("C", "delete", "")(scene.laptop);
    // Writes the laptop's state to the copy's path and leaves the shared file alone, so the
    // desktop's save on the next line meets no foreign change.
    ASSERT_TRUE(scene.laptop.save_KHFileAs(copyPath));
    ASSERT_TRUE(scene.desktop.save_KHFile());
    std::vector<Account> stored;
    scene.laptop.get_AccountsAsStored(stored);
    // The laptop's date for B is kept to compare with the desktop's after the merge.
    double laptopB = 0;
    for (const auto &a : stored) {
        if (a.Common.Credentials.AccountName == "B")
            laptopB = a.Common.AccountDate;
    }

    QX_KH::StoredCopy copy;
    ASSERT_EQ(scene.desktop.read_Copy(copyPath, copy), QX_KH::LoadResult::Opened);
    // The copy is moved into the merge and cannot be used again, which is why the second merge
    // below reads the file into a new one.
    const KhMerge::StoreMergeResult result = KhMerge::mergeIntoStore(scene.desktop, std::move(copy));

    ASSERT_TRUE(result.ok);
    EXPECT_TRUE(result.changed);
    // One account falls into each list: A is combined from the laptop's secret and the desktop's
    // address, B takes the laptop's b2, and C is deleted.
    EXPECT_EQ(result.summary.combined.size(), 1u);
    EXPECT_EQ(result.summary.updated.size(), 1u);
    EXPECT_EQ(result.summary.deleted.size(), 1u);
    const Account a = scene.desktop.get_Account_ByID(idOf(scene.desktop, "A"), QX_KH::Accounts::nd);
    EXPECT_EQ(a.Common.Credentials.SecretCode, "laptop");
    EXPECT_EQ(a.WebSite.WebSiteUrl, "https://desktop.example");
    // The merged account keeps both computers' versions and the one it replaced.
    EXPECT_EQ(historyOf(scene.desktop, "A"),
              (std::vector<std::string>{"a1|https://desktop.example", "laptop|", "a1|"}));
    // The version taken keeps the laptop's date: a merge does not make it newer.
    stored.clear();
    scene.desktop.get_AccountsAsStored(stored);
    for (const auto &account : stored) {
        if (account.Common.Credentials.AccountName == "B") {
            EXPECT_EQ(account.Common.AccountDate, laptopB);
        }
    }
    // C, unchanged here, is deleted into the recently deleted accounts, not destroyed.
    std::vector<QX_KH::DeletedAccount> deleted;
    ASSERT_EQ(scene.desktop.get_DeletedAccounts(deleted), 1);
    EXPECT_EQ(deleted[0].Account.Common.Credentials.AccountName, "C");

    // The merged file written, the copy has nothing more to give.
    ASSERT_TRUE(scene.desktop.save_KHFile());
    QX_KH::StoredCopy again;
    ASSERT_EQ(scene.desktop.read_Copy(copyPath, again), QX_KH::LoadResult::Opened);
    const KhMerge::StoreMergeResult second = KhMerge::mergeIntoStore(scene.desktop, std::move(again));
    EXPECT_TRUE(second.ok);
    EXPECT_FALSE(second.changed);
}

// Merges in both directions, as the side that receives the copy may hold either the edit or the
// deletion. In both, C must end up present with c2 and be reported as restored.
TEST(StoreMerge, DeletionAgainstAnEditKeepsTheEdit)
{
    for (const bool intoTheEdit : {true, false}) {
        SCOPED_TRACE(intoTheEdit ? "the deletion merged into the edit" : "the edit merged into the deletion");
        TwoComputers scene;
        edit("C", "secret", "c2")(scene.laptop);
        edit("C", "delete", "")(scene.desktop);
        KH &into = intoTheEdit ? scene.laptop : scene.desktop;
        KH &from = intoTheEdit ? scene.desktop : scene.laptop;
        const std::string copyPath = scene.dir.file("vault (conflicted copy 2026-12-16 120000).kh");
        // The copy has a path of its own and the shared file is never saved here, so both stores
        // still start from the same version of it.
        ASSERT_TRUE(from.save_KHFileAs(copyPath));
        QX_KH::StoredCopy copy;
        ASSERT_EQ(into.read_Copy(copyPath, copy), QX_KH::LoadResult::Opened);

        const KhMerge::StoreMergeResult result = KhMerge::mergeIntoStore(into, std::move(copy));

        ASSERT_TRUE(result.ok);
        EXPECT_EQ(result.summary.restored.size(), 1u);
        // Checked in the receiving store's memory, as mergeIntoStore is not followed by a save.
        EXPECT_EQ(into.get_Account_ByID(idOf(into, "C"), QX_KH::Accounts::nd).Common.Credentials.SecretCode, "c2");
    }
}

// The file on disk replaced by another password file under the same master password: never
// merged unasked; merged when asked, its deletions cannot take this file's accounts.
TEST(StoreMerge, AnotherFileOnDiskIsMergedOnlyWhenAsked)
{
    // D is unsaved on the laptop when the file is replaced, so the last check also shows that its
    // own change gets through the refusal and the merge.
    TwoComputers scene;
    adding("D", "d1")(scene.laptop);
    const std::string other = scene.dir.file("other.kh");
    {
        KH maker;
        ASSERT_TRUE(maker.create_KHFile(other, Password));
        add(maker, "E", "e1");
        // Shares its name with the laptop's A but is another account. It is saved before it is
        // deleted, so that the file records the deletion of an account it really held.
        add(maker, "A", "stranger");
        ASSERT_TRUE(maker.save_KHFile());
        edit("A", "delete", "")(maker);
        ASSERT_TRUE(maker.save_KHFile());
    }
    // The block above has ended, so the store that made the file is gone before the file takes the
    // shared path.
    std::filesystem::rename(other, scene.path);
    const std::string replaced = readBytes(scene.path);

    // Both files open with the same master password, so it is the file's identity and not the
    // password that makes the save stop.
    EXPECT_EQ(KhMerge::saveMerging(scene.laptop).status, KhMerge::SaveStatus::OtherFile);
    EXPECT_EQ(readBytes(scene.path), replaced);

    KhMerge::SaveOptions options;
    options.merge.acceptForeign = true;
    EXPECT_EQ(KhMerge::saveMerging(scene.laptop, options).status, KhMerge::SaveStatus::Merged);
    // E comes in from the other file, while A stays with a1: the deletion recorded there belongs
    // to the other A. The secret "stranger" appears nowhere.
    EXPECT_EQ(accountsOnDisk(scene.path),
              (std::multiset<std::string>{"A||a1|", "B||b1|", "C||c1|", "D||d1|", "E||e1|"}));
}

}  // namespace
