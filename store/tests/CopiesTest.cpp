// The copies a merge takes: the open file read again from disk, the file as the last load
// read it, another file read without touching the image, and the image saved as another file.
#include "TestSupport.h"

#include "FileOps.h"
#include "crypto/CipherEngine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

using namespace khtest;
using QX_KH::Account;
using QX_KH::Accounts;
using QX_KH::DiskStamp;
using QX_KH::KH;
using QX_KH::KHTestAccess;
using QX_KH::LoadResult;
using QX_KH::StoredCopy;
using QX_KH::crypto::CipherEngine;
namespace detail = QX_KH::detail;

namespace {

const std::string OtherPassword = "another passphrase";

// EXPECT rather than ASSERT, because ASSERT returns without a value and cannot stand in a function
// that returns one. After a failure the caller still gets a copy to compare.
StoredCopy currentOf(KH& kh)
{
    StoredCopy copy;
    EXPECT_TRUE(kh.get_CurrentCopy(copy));
    return copy;
}

// Name and secret code joined, in the copy's order, so one comparison checks names, deciphered
// secrets and order; the secret is also what tells the two twins apart.
std::vector<std::string> namesOf(const StoredCopy& copy)
{
    std::vector<std::string> names;
    for (const auto& account : copy.Accounts)
        names.push_back(account.Common.Credentials.AccountName + "/" + account.Common.Credentials.SecretCode);
    return names;
}

// Replaces the file the way saves and synchronisation services do: a new file renamed over it.
void replaceByRename(const std::string& path, const std::string& bytes)
{
    // Beside the target, so that the rename stays within one file system and replaces the file in
    // a single step.
    const std::string other = path + ".new";
    writeBytes(other, bytes);
    ASSERT_EQ(std::rename(other.c_str(), path.c_str()), 0);
}

// alice, bob, carol and two accounts alike but for their secret codes, saved.
void fillVault(KH& kh, const std::string& path)
{
    // A failing ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(kh.create_KHFile(path, Password));
    // Numbers the secrets pw-1 to pw-5 in stored order, which are also the accounts' IDs 1 to 5
    // that the tests use.
    int added = 0;
    for (const char* name : {"alice", "bob", "carol", "twin", "twin"}) {
        Account account = sampleAccount(Accounts::WebSite, name, "pw-" + std::to_string(++added));
        ASSERT_TRUE(kh.set_Account(account));
    }
    ASSERT_TRUE(kh.save_KHFile());
}

// Each test gets a new object of this class, and so its own directory and a freshly saved vault.
class Copies : public ::testing::Test {
protected:
    void SetUp() override { fillVault(kh, path); }

    // Declared before path, which is made from it, and before kh, so that the directory outlives
    // the object that has a file open in it.
    TempDir dir;
    const std::string path = dir.file("vault.kh");
    KH kh;  // keeps the file's key cached, so that other objects open it quickly
};

// Another program deletes bob, renames carol and adds erin; the image follows by identifier,
// or by kind, account name and description when the file has no identifiers.
TEST(Reload, PairsTheAccountsOfTheFileChangedElsewhere)
{
    const struct {
        const char* name;
        bool stripIdentifiers;
        // With bob gone, carol moves from 3 to 2 and the twins from 4 and 5 to 3 and 4. ID 6 is
        // frank, who was never saved and so leads nowhere; erin, now 5, had no ID here before.
        std::map<int32_t, int32_t> renumbered;  // old ID -> new ID, 0 for gone
    } cases[] = {
        {"by identifier", false, {{1, 1}, {2, 0}, {3, 2}, {4, 3}, {5, 4}, {6, 0}}},
        // Renamed, carol no longer pairs: to a merge she looks deleted and added.
        {"by names", true, {{1, 1}, {2, 0}, {3, 0}, {4, 3}, {5, 4}, {6, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.file("vault.kh");
        KH kh;
        fillVault(kh, path);
        // Index id - 1: uids[1] is bob's, uids[2] carol's, uids[3] and uids[4] the twins'.
        std::vector<std::string> uids;
        for (int32_t id = 1; id <= 5; ++id)
            uids.push_back(kh.get_AccountUid(id));

        // Stands for the other program: it has its own image and changes the file without kh
        // knowing.
        KH other;
        ASSERT_TRUE(other.load_KHFile(path, Password));
        other.delete_Account(2, Accounts::WebSite);
        Account carol = other.get_Account_ByID(3, Accounts::WebSite);
        carol.Common.Credentials.AccountName = "carol renamed";
        ASSERT_TRUE(other.set_Account(carol));
        Account erin = sampleAccount(Accounts::Bank, "erin", "pw-erin");
        ASSERT_TRUE(other.set_Account(erin));
        ASSERT_TRUE(other.save_KHFile());
        // Clearing the sections drops identifiers, nonces and deletions alike. The file is written
        // as trailer version 1 because the texts of version 2 cannot be read without the first
        // two.
        if (c.stripIdentifiers)
            KHTestAccess::writeResealed(
                kh, path, readBytes(path), [](std::string& sections) { sections.clear(); }, 1);

        // An unsaved change of the image, which the reload drops, and an account it added.
        Account frank = sampleAccount(Accounts::Pin, "frank", "pw-frank");
        // Stored only in memory, where it takes the next ID, 6.
        ASSERT_TRUE(kh.set_Account(frank));
        ASSERT_EQ(frank.Common.ID, 6);

        // Read only now, after the other object's load and save, so that the comparison below
        // counts the reload's derivations alone.
        const auto derivations = CipherEngine::slowDerivations();
        ASSERT_EQ(kh.reload_KHFile(), LoadResult::Opened);
        EXPECT_EQ(kh.get_LastLoadResult(), LoadResult::Opened);
        EXPECT_EQ(CipherEngine::slowDerivations(), derivations) << "the same salt: the key is reused";
        for (const auto& [before, after] : c.renumbered)
            EXPECT_EQ(kh.get_RenumberedID(before), after) << "old ID " << before;
        // Neither frank nor bob is left: the reload takes the file's accounts and does not merge
        // the image's into them.
        EXPECT_EQ(namesOf(currentOf(kh)),
                  (std::vector<std::string>{"alice/pw-1", "carol renamed/pw-3", "twin/pw-4", "twin/pw-5",
                                            "erin/pw-erin"}));
        // The accounts paired keep their identifiers, whether the file had them or not.
        EXPECT_EQ(kh.get_AccountUid(1), uids[0]);
        EXPECT_EQ(kh.get_AccountUid(3), uids[3]);
        EXPECT_EQ(kh.get_AccountUid(4), uids[4]);
        // Carol is at ID 2 now. Paired by identifier she keeps uids[2]; paired by names her new
        // name matches nothing, so she must have a different one.
        EXPECT_EQ(kh.get_AccountUid(2) == uids[2], !c.stripIdentifiers);
        // Without sections the file brings neither erin's identifier nor bob's deletion, so there
        // is nothing to compare in the other case.
        if (!c.stripIdentifiers) {
            EXPECT_EQ(kh.get_AccountUid(5), other.get_AccountUid(5));
            ASSERT_EQ(kh.get_Deletions().size(), 1u);
            EXPECT_EQ(kh.get_Deletions()[0].Uid, uids[1]) << "the other's deletion came along";
        }
        EXPECT_EQ(kh.get_LoadedStamp(), DiskStamp::of(path));
        StoredCopy loaded;
        ASSERT_TRUE(kh.get_LoadedCopy(loaded));
        EXPECT_EQ(loaded.Uids, currentOf(kh).Uids) << "the loaded copy has the identifiers of the reload";
    }
}

TEST_F(Copies, AFailedReloadLeavesTheImageAsItWas)
{
    // Unsaved changes, so that an image wrongly replaced by the file's accounts would differ from
    // the one remembered below.
    kh.delete_Account(2, Accounts::WebSite);
    Account dave = sampleAccount(Accounts::Bank, "dave", "pw-dave");
    ASSERT_TRUE(kh.set_Account(dave));
    const auto image = fieldsOf(currentOf(kh));
    const DiskStamp stamp = kh.get_LoadedStamp();
    const std::string bytes = readBytes(path);
    // Run after every failure against the same remembered values, so a change left by one case
    // would also show in the later ones.
    auto expectUnchanged = [&] {
        EXPECT_TRUE(kh.isLoaded());
        EXPECT_EQ(kh.get_FullFileName(), path);
        EXPECT_EQ(fieldsOf(currentOf(kh)), image);
        EXPECT_EQ(kh.get_LoadedStamp(), stamp);
        EXPECT_EQ(KHTestAccess::get_MasterPassword(kh), Password);
    };

    // The seal is the file's last 32 bytes, so the last byte belongs to it. All else stays whole,
    // and the result must be Damaged, not WrongPassword.
    std::string sealFlipped = bytes;
    sealFlipped.back() = static_cast<char>(sealFlipped.back() ^ 1);
    const struct {
        const char* name;
        std::string bytes;  // empty: no file
        LoadResult expected;
    } cases[] = {
        {"a byte of the seal changed", sealFlipped, LoadResult::Damaged},
        {"no password file", "junk", LoadResult::Damaged},
        {"the file gone", "", LoadResult::Unreadable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed for every case, so that the one with empty bytes finds no file at all.
        std::remove(path.c_str());
        if (!c.bytes.empty())
            replaceByRename(path, c.bytes);
        EXPECT_EQ(kh.reload_KHFile(), c.expected);
        EXPECT_EQ(kh.get_LastLoadResult(), c.expected);
        expectUnchanged();
    }

    // The master password changed elsewhere: the kept one no longer opens the file.
    replaceByRename(path, bytes);
    {
        // In a scope of its own: its keys leave the cache when it goes, before the cached keys are
        // counted and before the new password's derivation is.
        KH other;
        ASSERT_TRUE(other.load_KHFile(path, Password));
        ASSERT_TRUE(other.change_MasterPassword(OtherPassword));
    }
    const size_t cached = CipherEngine::cachedKeys();
    const std::string wrong = WrongPassword;
    // First with the kept password, then with one passed in. Both must fail alike and leave the
    // kept password in place.
    EXPECT_EQ(kh.reload_KHFile(), LoadResult::WrongPassword);
    EXPECT_EQ(kh.reload_KHFile(&wrong), LoadResult::WrongPassword);
    expectUnchanged();
    EXPECT_EQ(CipherEngine::cachedKeys(), cached) << "no key of a failed reload stays";

    // Given the new password, the reload opens the file and keeps that password.
    const auto derivations = CipherEngine::slowDerivations();
    ASSERT_EQ(kh.reload_KHFile(&OtherPassword), LoadResult::Opened);
    EXPECT_EQ(CipherEngine::slowDerivations(), derivations + 1) << "the new key is derived once";
    EXPECT_EQ(KHTestAccess::get_MasterPassword(kh), OtherPassword);
    // Bob is back and dave is gone: this reload succeeded, so it dropped the unsaved changes that
    // the failed ones had kept.
    EXPECT_EQ(namesOf(currentOf(kh)),
              (std::vector<std::string>{"alice/pw-1", "bob/pw-2", "carol/pw-3", "twin/pw-4", "twin/pw-5"}));
    // Saved without naming a password, so that opening the result shows the save used the one the
    // reload kept.
    ASSERT_TRUE(kh.save_KHFile());
    KH reader;
    EXPECT_TRUE(reader.load_KHFile(path, OtherPassword));

    // An object that never opened a file has no path to read again.
    KH closed;
    EXPECT_EQ(closed.reload_KHFile(), LoadResult::Unreadable);
}

TEST_F(Copies, TheLoadedCopyIsTheFileAsTheLastLoadReadIt)
{
    // A deletion dated a day back that belongs to no account here, saved so that the file has one
    // to bring along.
    kh.add_Deletions({{std::string(32, 'd'), QX_KH::nowDate() - 1}});
    ASSERT_TRUE(kh.save_KHFile());
    // The reference for the comparison at the end, read before anything changes in the image or on
    // disk.
    StoredCopy onDisk;
    ASSERT_EQ(kh.read_Copy(path, onDisk), LoadResult::Opened);
    ASSERT_EQ(onDisk.Deletions.size(), 1u);

    // Unsaved changes of the image, and a change of the file on disk since.
    Account alice = kh.get_Account_ByID(1, Accounts::WebSite);
    alice.Common.Credentials.SecretCode = "changed";
    ASSERT_TRUE(kh.set_Account(alice));
    kh.delete_Account(2, Accounts::WebSite);
    Account dave = sampleAccount(Accounts::Bank, "dave", "pw-dave");
    ASSERT_TRUE(kh.set_Account(dave));
    // In the image alone, unlike the one saved above.
    kh.add_Deletions({{std::string(32, 'e'), QX_KH::nowDate()}});
    {
        // Changes the file after kh loaded it; a loaded copy that read the disk again would lack
        // carol.
        KH other;
        ASSERT_TRUE(other.load_KHFile(path, Password));
        other.delete_Account(3, Accounts::WebSite);
        ASSERT_TRUE(other.save_KHFile());
    }

    StoredCopy loaded;
    ASSERT_TRUE(kh.get_LoadedCopy(loaded));
    EXPECT_EQ(fieldsOf(loaded), fieldsOf(onDisk));
    // Guards the comparison above: had the changes not reached the image, a copy of the current
    // image would pass as the loaded one.
    EXPECT_NE(fieldsOf(loaded), fieldsOf(currentOf(kh)));
}

TEST_F(Copies, AFileWithoutIdentifiersHasThoseOfItsLoad)
{
    // A file of trailer version 1 from a writer without identifiers.
    KHTestAccess::writeResealed(kh, path, readBytes(path), [](std::string& sections) { sections.clear(); }, 1);
    ASSERT_TRUE(kh.load_KHFile(path, Password));
    // Taken before the changes below, since the loaded copy must keep the identifiers as they were
    // at the load.
    const auto drawn = currentOf(kh).Uids;
    kh.delete_Account(1, Accounts::WebSite);
    // Gives the account at ID 2 another identifier, which must not show in the loaded copy.
    ASSERT_TRUE(kh.set_AccountUid(2, std::string(32, 'f')));

    StoredCopy onDisk;
    ASSERT_EQ(kh.read_Copy(path, onDisk), LoadResult::Opened);
    // One empty string for each of the five accounts: reading a copy draws no identifiers, a load
    // does.
    EXPECT_EQ(onDisk.Uids, std::vector<std::string>(5)) << "none in the file";
    StoredCopy loaded;
    ASSERT_TRUE(kh.get_LoadedCopy(loaded));
    EXPECT_EQ(loaded.Uids, drawn) << "those the image drew at the load";
    // The identifiers are the one expected difference, so they are made equal to compare all the
    // rest.
    loaded.Uids = onDisk.Uids;
    EXPECT_EQ(fieldsOf(loaded), fieldsOf(onDisk));
}

TEST_F(Copies, ReadCopyLeavesTheImageAndNoKey)
{
    const std::string same = dir.file("same.kh");
    const std::string other = dir.file("other.kh");
    std::vector<std::string> sameUids;
    {
        // Lives only in this block, so the cached keys counted below do not include its own.
        KH writer;
        ASSERT_TRUE(writer.create_KHFile(same, Password));
        Account zed = sampleAccount(Accounts::Forum, "zed", "pw-zed");
        ASSERT_TRUE(writer.set_Account(zed));
        ASSERT_TRUE(writer.save_KHFile());
        // Taken now, because the same object goes on to create the next file.
        sameUids = currentOf(writer).Uids;
        ASSERT_TRUE(writer.create_KHFile(other, OtherPassword));
        Account yan = sampleAccount(Accounts::Pin, "yan", "pw-yan");
        ASSERT_TRUE(writer.set_Account(yan));
        ASSERT_TRUE(writer.save_KHFile());
    }  // the writer's keys leave the cache with it
    // Left unsaved: it must still be in the image after the reads, and must be missing from the
    // copy of the open file.
    Account dave = sampleAccount(Accounts::Bank, "dave", "pw-dave");
    ASSERT_TRUE(kh.set_Account(dave));
    const auto image = fieldsOf(currentOf(kh));
    const size_t cached = CipherEngine::cachedKeys();

    StoredCopy copy;
    EXPECT_EQ(kh.read_Copy(same, copy), LoadResult::Opened) << "with the kept password";
    EXPECT_EQ(namesOf(copy), std::vector<std::string>{"zed/pw-zed"});
    EXPECT_EQ(copy.Uids, sameUids);
    ASSERT_EQ(copy.Accounts.size(), 1u);
    EXPECT_EQ(copy.Accounts[0].Common.ID, 1);
    // The copy still holds zed from the read before, so finding it empty shows that a failed read
    // clears it.
    EXPECT_EQ(kh.read_Copy(other, copy), LoadResult::WrongPassword);
    EXPECT_TRUE(copy.Accounts.empty());
    EXPECT_EQ(kh.read_Copy(other, copy, &OtherPassword), LoadResult::Opened);
    EXPECT_EQ(namesOf(copy), std::vector<std::string>{"yan/pw-yan"});
    EXPECT_EQ(kh.read_Copy(dir.file("missing.kh"), copy), LoadResult::Unreadable);

    EXPECT_EQ(CipherEngine::cachedKeys(), cached) << "no other file's key stays";
    EXPECT_EQ(fieldsOf(currentOf(kh)), image);
    // A password passed for one read must not take the place of the kept one.
    EXPECT_EQ(KHTestAccess::get_MasterPassword(kh), Password);
    EXPECT_EQ(kh.get_FullFileName(), path);
    EXPECT_EQ(kh.get_LastLoadResult(), LoadResult::Opened) << "no load";

    const auto derivations = CipherEngine::slowDerivations();
    EXPECT_EQ(kh.read_Copy(path, copy), LoadResult::Opened);
    EXPECT_EQ(CipherEngine::slowDerivations(), derivations) << "the open file's key is reused";
    EXPECT_EQ(copy.Accounts.size(), 5u) << "the file on disk, without the unsaved account";
}

TEST_F(Copies, TheLoadedStampIsTakenBeforeTheRead)
{
    EXPECT_TRUE(kh.get_LoadedStamp().exists);
    EXPECT_EQ(kh.get_LoadedStamp(), DiskStamp::of(path));
    const std::string bytes = readBytes(path);
    // The same bytes in a new file: the stamp tells files apart by more than their content.
    replaceByRename(path, bytes);
    EXPECT_NE(DiskStamp::of(path), kh.get_LoadedStamp()) << "replaced, even by the same bytes";
    ASSERT_EQ(kh.reload_KHFile(), LoadResult::Opened);
    EXPECT_EQ(kh.get_LoadedStamp(), DiskStamp::of(path));

    // Replaced just after the store read it: the stamp must not be the replacement's.
    class ReplacedAfterRead : public detail::FileOps {
    public:
        ReplacedAfterRead(std::string path, std::string bytes) : path_(std::move(path)), bytes_(std::move(bytes)) {}
        bool readAll(const std::string& path, detail::FileContent& content) override
        {
            const bool read = FileOps::readAll(path, content);
            // Equal bytes, so the reload itself succeeds and only the stamp can tell the two files
            // apart.
            writeBytes(path_ + ".new", bytes_);
            EXPECT_EQ(std::rename((path_ + ".new").c_str(), path_.c_str()), 0);
            return read;
        }

    private:
        std::string path_;
        std::string bytes_;
    };
    KHTestAccess::setFileOps(kh, std::make_shared<ReplacedAfterRead>(path, bytes));
    ASSERT_EQ(kh.reload_KHFile(), LoadResult::Opened);
    EXPECT_NE(kh.get_LoadedStamp(), DiskStamp::of(path));
    // Put back before the save, or a later read through kh would replace the file once more.
    KHTestAccess::setFileOps(kh, detail::systemFileOps());

    ASSERT_TRUE(kh.save_KHFile());
    EXPECT_EQ(kh.get_LoadedStamp(), DiskStamp::of(path)) << "a save's reload";
    kh.close_KHFile();
    EXPECT_FALSE(kh.get_LoadedStamp().exists);
}

TEST_F(Copies, SaveAsWritesAnotherFileThatBecomesTheOpenOne)
{
    // The file's bytes, and below the salt and seed, from before the save, to see which of them it
    // changes.
    const std::string old = readBytes(path);
    const auto uids = currentOf(kh).Uids;
    const auto salt = KHTestAccess::image(kh).trailer.salt;
    const auto oldSeed = KHTestAccess::image(kh).trailer.seed;
    kh.delete_Account(2, Accounts::WebSite);
    Account dave = sampleAccount(Accounts::Bank, "dave", "pw-dave");
    ASSERT_TRUE(kh.set_Account(dave));
    const auto image = fieldsOf(currentOf(kh));

    // The directory does not exist, so nothing can be written; the open file's name and the
    // unsaved changes must survive that.
    EXPECT_FALSE(kh.save_KHFileAs(dir.file("missing/vault.kh")));
    EXPECT_EQ(kh.get_FullFileName(), path);
    EXPECT_EQ(fieldsOf(currentOf(kh)), image);
    EXPECT_FALSE(KH().save_KHFileAs(dir.file("nothing.kh"))) << "nothing open";

    const std::string moved = dir.file("moved.kh");
    ASSERT_TRUE(kh.save_KHFileAs(moved));
    EXPECT_EQ(kh.get_FullFileName(), moved);
    EXPECT_EQ(readBytes(path), old) << "the old file stays as it was";
    EXPECT_EQ(KHTestAccess::image(kh).trailer.salt, salt) << "the master key stays: nothing slow derived";
    EXPECT_NE(KHTestAccess::image(kh).trailer.seed, oldSeed) << "every text enciphered anew";
    // Bob's place closes up as in any save: carol moves from 3 to 2, and dave, added last, becomes
    // the fifth.
    EXPECT_EQ(kh.get_RenumberedID(3), 2);
    EXPECT_EQ(kh.get_RenumberedID(dave.Common.ID), 5);
    // Dave was not there when uids was taken, so his identifier comes from the copy itself; the
    // comparison covers the other four and the count.
    EXPECT_EQ(currentOf(kh).Uids, (std::vector<std::string>{uids[0], uids[2], uids[3], uids[4], currentOf(kh).Uids[4]}));
    EXPECT_EQ(kh.get_LoadedStamp(), DiskStamp::of(moved));
    KH reader;
    ASSERT_TRUE(reader.load_KHFile(moved, Password));
    EXPECT_EQ(fieldsOf(currentOf(reader)), fieldsOf(currentOf(kh)));
}

}  // namespace
