// Create, load, save and close, with renumbering, path replacement and failed saves.
#include "TestSupport.h"

#include "FileFormat.h"
#include "crypto/CipherEngine.h"

#include "FileOps.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace khtest;
using QX_KH::KH;
using QX_KH::KHTestAccess;
namespace detail = QX_KH::detail;

namespace {

// Goes round set_Account and appends to the image directly, so a test can choose any ID, even one
// already in use. The account is enciphered by kh itself, which therefore must have a file open.
void addStored(KH& kh, const std::string& name, int32_t id)
{
    detail::StoredAccount stored;
    auto account = sampleAccount(QX_KH::Accounts::WebSite, name, "pw-" + name);
    account.Common.ID = id;
    ASSERT_TRUE(KHTestAccess::encrypt_Account(kh, account, stored));
    KHTestAccess::image(kh).accounts.push_back(stored);
}

std::vector<int32_t> ids(KH& kh)
{
    std::vector<int32_t> result;
    for (const auto& account : KHTestAccess::image(kh).accounts)
        result.push_back(account.ID);
    return result;
}

// Keeps the permission bits and drops the file type. The struct starts zeroed, so a failed stat
// gives 0, which none of the tests expects.
unsigned modeOf(const std::string& path)
{
    struct stat info{};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

}  // namespace

TEST(Lifecycle, CreateLoadAndPasswords)
{
    TempDir dir;
    const std::string path = dir.file("vault.kh");
    KH kh;
    EXPECT_FALSE(kh.isLoaded());
    ASSERT_TRUE(kh.create_KHFile(path, Password));
    EXPECT_TRUE(kh.isLoaded());
    EXPECT_EQ(kh.get_FullFileName(), path);
    EXPECT_EQ(kh.get_FileName(), "vault.kh");
    EXPECT_EQ(modeOf(path), 0600u) << "a new file is its owner's alone";

    // A refused load also drops the file that was open, even when it is the same one.
    EXPECT_FALSE(kh.load_KHFile(path, WrongPassword));
    EXPECT_FALSE(kh.isLoaded());
    EXPECT_FALSE(kh.load_KHFile(path, "")) << "the kept master password never stands in for an empty one";
    EXPECT_TRUE(kh.load_KHFile(path, Password));

    const std::string open = dir.file("open.kh");
    // An empty password is a valid one, and a blank is a different password: it is not trimmed
    // away.
    ASSERT_TRUE(kh.create_KHFile(open, ""));
    EXPECT_TRUE(kh.load_KHFile(open, ""));
    EXPECT_FALSE(kh.load_KHFile(open, " "));
    EXPECT_FALSE(kh.load_KHFile(open, Password));
}

TEST(Lifecycle, FailedLoadOfAnotherFileLeavesNothingLoaded)
{
    TempDir dir;
    KH kh;
    ASSERT_TRUE(kh.create_KHFile(dir.file("a.kh"), Password));
    addStored(kh, "alice", 1);
    // b.kh was never created. Alice, held only in memory, is gone with the failed load.
    EXPECT_FALSE(kh.load_KHFile(dir.file("b.kh"), Password));
    EXPECT_FALSE(kh.isLoaded());
    EXPECT_TRUE(KHTestAccess::image(kh).accounts.empty());
    EXPECT_FALSE(kh.save_KHFile()) << "nothing loaded, nothing to save";
}

TEST(Lifecycle, SaveRenumbersRenewsAndReloads)
{
    TempDir dir;
    const std::string path = dir.file("vault.kh");
    KH kh;
    ASSERT_TRUE(kh.create_KHFile(path, Password));
    // The IDs 5, 9 and 9 have a gap and a duplicate; the save turns them into 1, 2 and 3 by
    // position.
    addStored(kh, "alice", 5);
    addStored(kh, "bob", 9);
    addStored(kh, "carol", 9);
    const double before = QX_KH::nowDate();
    ASSERT_TRUE(kh.save_KHFile());
    EXPECT_TRUE(kh.isLoaded());
    EXPECT_EQ(ids(kh), (std::vector<int32_t>{1, 2, 3}));

    QX_KH::detail::Image saved;
    // Parses the file's bytes directly, so these checks see what was written and not what kh holds
    // in memory.
    ASSERT_TRUE(QX_KH::detail::readImage(readBytes(path), saved));
    EXPECT_EQ(saved.version, "4.0.118");
    EXPECT_EQ(saved.fileName, path);
    EXPECT_GE(saved.lastTest, before) << "the file's verifier is renewed at the save";

    // Moved elsewhere, the file answers to its new path; the stored one is ignored.
    const std::string moved = dir.file(" moved.kh ");
    std::filesystem::rename(path, moved);
    KH other;
    ASSERT_TRUE(other.load_KHFile(moved, Password));
    // The full name keeps the blanks around the file name, because it must still lead to the file;
    // only get_FileName trims them.
    EXPECT_EQ(other.get_FullFileName(), moved);
    EXPECT_EQ(other.get_FileName(), "moved.kh");
    ASSERT_EQ(KHTestAccess::image(other).accounts.size(), 3u);
    // Index 1 is bob: the renumbering keeps the order in which the accounts were added.
    const auto bob = KHTestAccess::decrypt_Account(other, KHTestAccess::image(other).accounts[1]);
    EXPECT_EQ(bob.Common.Credentials.AccountName, "bob");
    EXPECT_EQ(bob.Common.Credentials.SecretCode, "pw-bob");
}

TEST(Lifecycle, CloseForgetsTheKeysAndTouchesNoFile)
{
    using QX_KH::crypto::CipherEngine;
    TempDir dir;
    const std::string path = dir.file("vault.kh");
    // The key cache is shared by the whole process, so the test compares with the count at its
    // start and not with zero.
    const size_t cached = CipherEngine::cachedKeys();
    KH kh;
    ASSERT_TRUE(kh.create_KHFile(path, Password));
    EXPECT_EQ(CipherEngine::cachedKeys(), cached + 1);
    // While the file stays open, a save derives no key.
    const auto derivations = CipherEngine::slowDerivations();
    ASSERT_TRUE(kh.save_KHFile());
    EXPECT_EQ(CipherEngine::slowDerivations(), derivations);

    const std::string bytes = readBytes(path);
    kh.close_KHFile();
    EXPECT_FALSE(kh.isLoaded());
    EXPECT_EQ(kh.get_FileName(), "");
    EXPECT_EQ(KHTestAccess::get_MasterPassword(kh), "");
    EXPECT_EQ(CipherEngine::cachedKeys(), cached) << "the file's key left the cache";
    EXPECT_EQ(readBytes(path), bytes);

    // A wrong password's key is never cached; the right one's is, until the close.
    EXPECT_FALSE(kh.load_KHFile(path, WrongPassword));
    EXPECT_EQ(kh.get_LastLoadResult(), QX_KH::LoadResult::WrongPassword);
    // Still the starting count: the close emptied the cache of this file's key, and the refused
    // load added none.
    EXPECT_EQ(CipherEngine::cachedKeys(), cached);
    ASSERT_TRUE(kh.load_KHFile(path, Password));
    EXPECT_EQ(CipherEngine::cachedKeys(), cached + 1);
    kh.close_KHFile();
    EXPECT_EQ(CipherEngine::cachedKeys(), cached);
    {
        // The inner block ends the object without a close, so its destructor has to remove the
        // key.
        KH other;
        ASSERT_TRUE(other.load_KHFile(path, Password));
    }
    EXPECT_EQ(CipherEngine::cachedKeys(), cached) << "nor does it outlive its object";
}

TEST(Lifecycle, CreateWhileAccountsAreHeldStartsEmpty)
{
    TempDir dir;
    KH kh;
    ASSERT_TRUE(kh.create_KHFile(dir.file("old.kh"), Password));
    addStored(kh, "alice", 1);
    // The new file has another password, so accounts enciphered under the old one must not be
    // carried over.
    ASSERT_TRUE(kh.create_KHFile(dir.file("new.kh"), WrongPassword));
    EXPECT_TRUE(KHTestAccess::image(kh).accounts.empty());
    EXPECT_EQ(kh.get_FullFileName(), dir.file("new.kh"));
    EXPECT_EQ(getU16(readBytes(dir.file("new.kh")), 0), 0);
}

TEST(Lifecycle, SaveKeepsTheFilesPermissions)
{
    TempDir dir;
    const std::string path = dir.file("vault.kh");
    KH kh;
    ASSERT_TRUE(kh.create_KHFile(path, Password));
    // Creation gives 0600, so 0640 can only remain if the save carries the mode over to the file
    // it puts in place.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(kh.save_KHFile());
    EXPECT_EQ(modeOf(path), 0640u);
}

TEST(Lifecycle, FileNameIsTheTrimmedLastComponent)
{
    // Both kinds of slash separate on every platform, and the last one of either kind counts.
    // Blanks are trimmed from the component only, and a path that ends in a separator has an empty
    // name.
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"C:\\Users\\me\\ my file.kh ", "my file.kh"},
        {"/home/me/ vault.kh  ", "vault.kh"},
        {"  plain.kh ", "plain.kh"},
        {"C:\\mixed/sep\\last.kh", "last.kh"},
        {"/ends/with/", ""},
    };
    KH kh;
    for (const auto& c : cases) {
        // Sets the name straight into the image, so no file of that name has to exist.
        KHTestAccess::image(kh).fileName = c.path;
        EXPECT_EQ(kh.get_FileName(), c.name) << c.path;
        EXPECT_EQ(kh.get_FullFileName(), c.path);
    }
}

TEST(Lifecycle, DeleteRemovesExactlyTheNamedFile)
{
    TempDir dir;
    writeBytes(dir.file("a.kh"), "a");
    writeBytes(dir.file("b.kh"), "b");
    KH kh;
    // The asterisk is taken as a plain character: no file has that name, so both remain.
    kh.deleteKHFile(dir.file("*.kh"));
    EXPECT_EQ(dir.entries(), 2u);
    kh.deleteKHFile(dir.file("a.kh"));
    // Deleting a file that is already gone, or an empty path, has no effect.
    kh.deleteKHFile(dir.file("a.kh"));
    kh.deleteKHFile("");
    EXPECT_FALSE(std::filesystem::exists(dir.path("a.kh")));
    EXPECT_TRUE(std::filesystem::exists(dir.path("b.kh")));
}

namespace {

// The steps of a save in the order in which they run. Failing at each one leaves a different state
// to clean up, from no temporary file to a complete one.
enum class Step { CreateTemp, Write, Flush, Close, Rename };

// The real file operations, except that one step of a save fails; a failing write
// still puts half of its bytes into the temporary file first.
class FailingFileOps : public detail::FileOps {
public:
    explicit FailingFileOps(Step step) : step_(step) {}
    bool createTemp(const std::string& target, detail::TempFile& temp) override
    {
        // The real operation is not called when this step is to fail, so no temporary file comes
        // into being.
        return step_ != Step::CreateTemp && FileOps::createTemp(target, temp);
    }
    bool write(detail::TempFile& temp, const char* data, size_t length) override
    {
        if (step_ == Step::Write) {
            // Leaves a temporary file with partial content, as a full disk would, which the save
            // then has to remove.
            FileOps::write(temp, data, length / 2);
            return false;
        }
        return FileOps::write(temp, data, length);
    }
    bool flush(detail::TempFile& temp) override { return step_ != Step::Flush && FileOps::flush(temp); }
    // Here the real operation runs first, unlike in flush and rename: the file is really closed
    // and only the result is a failure, so the test leaks no descriptor.
    bool close(detail::TempFile& temp) override { return FileOps::close(temp) && step_ != Step::Close; }
    bool rename(const detail::TempFile& temp, const std::string& target) override
    {
        // The target is not touched, while a complete and closed temporary file still lies beside
        // it.
        return step_ != Step::Rename && FileOps::rename(temp, target);
    }

private:
    Step step_;
};

}  // namespace

TEST(Lifecycle, FailedSaveLeavesThePreviousContent)
{
    for (const Step step : {Step::CreateTemp, Step::Write, Step::Flush, Step::Close, Step::Rename}) {
        SCOPED_TRACE(static_cast<int>(step));
        TempDir dir;
        const std::string path = dir.file("vault.kh");
        KH kh;
        ASSERT_TRUE(kh.create_KHFile(path, Password));
        addStored(kh, "alice", 1);
        ASSERT_TRUE(kh.save_KHFile());
        const std::string before = readBytes(path);
        addStored(kh, "bob", 2);

        KHTestAccess::setFileOps(kh, std::make_shared<FailingFileOps>(step));
        EXPECT_FALSE(kh.save_KHFile());
        EXPECT_EQ(readBytes(path), before);
        // The one entry is vault.kh itself.
        EXPECT_EQ(dir.entries(), 1u) << "no temporary file is left behind";
        EXPECT_TRUE(kh.isLoaded()) << "the accounts stay in memory when the write failed";
        EXPECT_EQ(KHTestAccess::image(kh).accounts.size(), 2u);

        // The same object must be able to save again once the operations work, with both accounts
        // and without a new load.
        KHTestAccess::setFileOps(kh, detail::systemFileOps());
        ASSERT_TRUE(kh.save_KHFile());
        KH reader;
        ASSERT_TRUE(reader.load_KHFile(path, Password));
        EXPECT_EQ(KHTestAccess::image(reader).accounts.size(), 2u);
    }
}

TEST(Lifecycle, FailedCreateKeepsTheOpenFileUsable)
{
    TempDir dir;
    const std::string path = dir.file("vault.kh");
    KH kh;
    ASSERT_TRUE(kh.create_KHFile(path, Password));
    addStored(kh, "alice", 1);

    KHTestAccess::setFileOps(kh, std::make_shared<FailingFileOps>(Step::Write));
    // Uses another password on purpose: if the failed creation had already switched to it, the
    // accounts held in memory could no longer be deciphered.
    EXPECT_FALSE(kh.create_KHFile(dir.file("new.kh"), WrongPassword));
    EXPECT_FALSE(std::filesystem::exists(dir.path("new.kh")));
    KHTestAccess::setFileOps(kh, detail::systemFileOps());

    // The held accounts are still enciphered under the master password that is kept.
    ASSERT_TRUE(kh.save_KHFile());
    KH reader;
    // Opening with the first password shows that neither the path nor the password of the open
    // file was replaced.
    ASSERT_TRUE(reader.load_KHFile(path, Password));
    ASSERT_EQ(KHTestAccess::image(reader).accounts.size(), 1u);
    EXPECT_EQ(KHTestAccess::decrypt_Account(reader, KHTestAccess::image(reader).accounts[0])
                  .Common.Credentials.AccountName,
              "alice");
}

TEST(Lifecycle, CreateInAMissingFolderFails)
{
    TempDir dir;
    KH kh;
    // Missing parent folders are not created, and an empty path is refused as well.
    EXPECT_FALSE(kh.create_KHFile(dir.file("no/such/folder.kh"), Password));
    EXPECT_FALSE(kh.isLoaded());
    EXPECT_FALSE(kh.create_KHFile("", Password));
}

// Accounts read from a file point into the memory it was read into, which the next
// load of a file that fits reuses; accounts written since hold their own texts.
TEST(Lifecycle, OneObjectOpensLargerAndSmallerFilesInTurn)
{
    TempDir dir;
    // The writer ends with the lambda, so the files are read back by an object that had no part in
    // writing them.
    auto makeFile = [&](const std::string& path, const std::string& prefix, int count) {
        KH writer;
        ASSERT_TRUE(writer.create_KHFile(path, Password));
        for (int i = 0; i < count; ++i) {
            auto account = sampleAccount(QX_KH::Accounts::WebSite, prefix + std::to_string(i), "pw");
            ASSERT_TRUE(writer.set_Account(account));
        }
        ASSERT_TRUE(writer.save_KHFile());
    };
    auto names = [](KH& kh) {
        std::vector<QX_KH::Account> list;
        kh.get_Accounts(list, QX_KH::Accounts::nd);
        std::vector<std::string> result;
        for (const auto& account : list)
            result.push_back(account.Common.Credentials.AccountName);
        return result;
    };
    makeFile(dir.file("large.kh"), "large-", 40);
    makeFile(dir.file("small.kh"), "small-", 2);

    KH kh;
    ASSERT_TRUE(kh.load_KHFile(dir.file("large.kh"), Password));
    ASSERT_EQ(names(kh).size(), 40u);
    // The smaller file goes into memory that held the larger one; a leftover of the old content
    // would show in the names.
    ASSERT_TRUE(kh.load_KHFile(dir.file("small.kh"), Password));
    EXPECT_EQ(names(kh), (std::vector<std::string>{"small-0", "small-1"}));

    // From here the image mixes both kinds of text: small-0 still points into the loaded memory,
    // while the changed small-1 and the new small-2 hold their own.
    auto changed = kh.get_Account_ByID(2, QX_KH::Accounts::WebSite);
    changed.Common.Notes = "changed";
    ASSERT_TRUE(kh.set_Account(changed));
    auto added = sampleAccount(QX_KH::Accounts::WebSite, "small-2", "pw");
    ASSERT_TRUE(kh.set_Account(added));
    ASSERT_TRUE(kh.save_KHFile());
    ASSERT_TRUE(kh.save_KHFile()) << "a save reads its file back into the same memory";
    EXPECT_EQ(names(kh), (std::vector<std::string>{"small-0", "small-1", "small-2"}));
    EXPECT_EQ(kh.get_Account_ByID(2, QX_KH::Accounts::WebSite).Common.Notes, "changed");
    // The untouched account is the one at risk, as its texts lie in the memory that both saves
    // read into again.
    EXPECT_EQ(kh.get_Account_ByID(1, QX_KH::Accounts::WebSite).Common.Notes, "Common.Notes of small-0");

    ASSERT_TRUE(kh.load_KHFile(dir.file("large.kh"), Password));
    const auto large = names(kh);
    ASSERT_EQ(large.size(), 40u);
    EXPECT_EQ(large.front(), "large-0");
    // File order, not alphabetical order, which would put large-9 last.
    EXPECT_EQ(large.back(), "large-39");
    std::vector<QX_KH::AccountSummary> summaries;
    kh.get_AccountSummaries(summaries, QX_KH::Accounts::nd);
    ASSERT_EQ(summaries.size(), 40u);
    EXPECT_EQ(summaries.back().AccountName, "large-39");
    EXPECT_EQ(summaries.back().Description, "Common.Description of large-39");
}
