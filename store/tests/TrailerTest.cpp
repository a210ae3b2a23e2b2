// The sealed trailer: a file changed behind the store's back is refused with its own
// result and left as it is; files share no key; a file of the earlier form is re-keyed
// at its next save; a master password change is all or nothing.
#include "TestSupport.h"

#include "FileFormat.h"
#include "FileOps.h"
#include "crypto/CipherEngine.h"

#include <botan/pwdhash.h>
#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace khtest;
using QX_KH::Account;
using QX_KH::Accounts;
using QX_KH::KH;
using QX_KH::KHTestAccess;
using QX_KH::LoadResult;
namespace detail = QX_KH::detail;

namespace {

const char* resultName(LoadResult result)
{
    switch (result) {
    case LoadResult::Opened: return "Opened";
    case LoadResult::WrongPassword: return "WrongPassword";
    case LoadResult::Damaged: return "Damaged";
    case LoadResult::Unreadable: return "Unreadable";
    case LoadResult::Costly: return "Costly";
    }
    return "?";
}

// A record's bytes in a file: from its kind to its last flag.
struct Span {
    size_t begin;
    size_t end;
};

std::vector<Span> recordsOf(const std::string& bytes)
{
    detail::Image image;
    EXPECT_TRUE(detail::readImage(bytes, image));
    std::vector<Span> records;
    // The texts of a loaded account are views into image.file, so the distance between the two
    // pointers is the offset in the file. With texts of 100 bytes at offset 50, the record begins
    // at 48, two bytes earlier for its kind, and ends at 168, after 18 bytes of fixed fields. The
    // spans hold only numbers and stay valid once the image is gone.
    const char* base = image.file.view().data();
    for (const auto& account : image.accounts) {
        const auto begin = static_cast<size_t>(account.fileTexts.data() - base) - 2;
        records.push_back({begin, begin + 2 + account.fileTexts.size() + 18});
    }
    return records;
}

// Where a text with these contents lies in the file.
size_t textAt(const std::string& bytes, std::string_view text)
{
    // Finds the first occurrence, so the text looked for should occur only once in the bytes.
    const size_t at = bytes.find(text);
    EXPECT_NE(at, std::string::npos);
    return at;
}

size_t trailerStart(const std::string& bytes)
{
    // The search runs from the end, so the same characters earlier in the file would not be taken
    // for the trailer. Without a trailer the result is npos.
    return bytes.rfind("KHSEAL\r\n");
}

class Trailer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kh.create_KHFile(path, Password));
        // The accounts get the identifiers 1 to 3 in this order. The names alice and carol have
        // equal lengths, and the swap of their stored URLs depends on it.
        for (const char* name : {"alice", "bank", "carol"}) {
            Account account = sampleAccount(Accounts::WebSite, name, std::string("pw-") + name);
            account.WebSite.WebSiteUrl = std::string("https://") + name + ".example";
            ASSERT_TRUE(kh.set_Account(account));
        }
        ASSERT_TRUE(kh.save_KHFile());
    }

    // Returns the URL as it is stored, still enciphered. It is copied because the image it points
    // into ends with the function.
    std::string storedUrl(const std::string& bytes, int record)
    {
        detail::Image image;
        EXPECT_TRUE(detail::readImage(bytes, image));
        return std::string(image.accounts.at(static_cast<size_t>(record)).text(1));
    }

    TempDir dir;
    // Initialised from dir, which must therefore be declared first.
    const std::string path = dir.file("vault.kh");
    KH kh;  // keeps the file open, so that its key stays cached and each load is quick
};

TEST_F(Trailer, ChangedFilesAreRefusedAndLeftAsTheyAre)
{
    const std::string good = readBytes(path);
    // An older copy: the bank's secret code changes after it.
    const std::string older = good;
    Account bank = kh.get_Account_ByID(2, Accounts::WebSite);
    bank.Common.Credentials.SecretCode = "pw-new";
    ASSERT_TRUE(kh.set_Account(bank));
    ASSERT_TRUE(kh.save_KHFile());
    const std::string current = readBytes(path);

    const size_t trailer = trailerStart(current);
    ASSERT_NE(trailer, std::string::npos);
    const auto records = recordsOf(current);
    ASSERT_EQ(records.size(), 3u);

    struct Case {
        std::string name;
        std::string bytes;
        LoadResult expected;
    };
    std::vector<Case> cases;
    {
        std::string swapped = current;
        const std::string a = storedUrl(current, 0);
        const std::string c = storedUrl(current, 2);
        // Equal lengths keep the length fields and all later offsets right, so the swapped file
        // still reads as a well-formed one.
        ASSERT_EQ(a.size(), c.size());
        // Both places are looked up in current, not in swapped: after the first replacement the
        // second text is there twice, and a search would find the wrong one.
        swapped.replace(textAt(current, a), a.size(), c);
        swapped.replace(textAt(current, c), c.size(), a);
        cases.push_back({"two accounts' URL texts swapped", swapped, LoadResult::Damaged});
    }
    {
        std::string deleted = current;
        deleted.erase(records[1].begin, records[1].end - records[1].begin);
        // Lowers the stored count from 3 to 2, so that the missing record is not given away by the
        // count and has to be noticed by other means.
        deleted[2] = 2;  // the count follows
        cases.push_back({"a record deleted", deleted, LoadResult::Damaged});
    }
    {
        const std::string first = current.substr(records[0].begin, records[0].end - records[0].begin);
        const std::string second = current.substr(records[1].begin, records[1].end - records[1].begin);
        std::string swapped = current;
        // The replaced range runs from the start of the first record to the end of the second. The
        // two lie back to back, so the file keeps its length.
        swapped.replace(records[0].begin, records[1].end - records[0].begin, second + first);
        cases.push_back({"two records swapped", swapped, LoadResult::Damaged});
    }
    {
        // The older copy is measured separately, because its record may have another length:
        // "pw-bank" is one character longer than "pw-new".
        const auto old = recordsOf(older);
        std::string rolled = current;
        rolled.replace(records[1].begin, records[1].end - records[1].begin,
                       older.substr(old[1].begin, old[1].end - old[1].begin));
        ASSERT_NE(rolled, current);
        cases.push_back({"a record rolled back from an older copy", rolled, LoadResult::Damaged});
    }
    // A flipped bit in the salt or the costs would lead to another key, and the right password
    // would then look wrong. Damaged is expected all the same, so such a change must be told apart
    // from a wrong password.
    const struct {
        const char* field;
        size_t offset;  // from the trailer's start; past the end counts back from the file's end
    } fields[] = {{"magic", 0},  {"version", 8},  {"derivation", 10}, {"memory", 13}, {"passes", 12 + 4},
                  {"lanes", 20}, {"salt", 40},    {"header check", 60}};
    for (const auto& field : fields) {
        std::string flipped = current;
        flipped[trailer + field.offset] = static_cast<char>(flipped[trailer + field.offset] ^ 0x01);
        cases.push_back({std::string("a byte flipped in the ") + field.field, flipped, LoadResult::Damaged});
    }
    // These offsets count back from the end of the file: 1 is the last byte and belongs to the
    // seal, as does 32, while 36 falls in the trailer length just before it.
    for (const auto& [field, fromEnd] : {std::pair{"trailer length", 36}, {"seal", 1}, {"seal", 32}}) {
        std::string flipped = current;
        flipped[current.size() - fromEnd] = static_cast<char>(flipped[current.size() - fromEnd] ^ 0x80);
        cases.push_back({std::string("a byte flipped in the ") + field, flipped, LoadResult::Damaged});
    }
    // Starts one byte into the trailer, so that some of it always remains. The cut at its very
    // start is a case of its own below, with a different result.
    for (size_t length = trailer + 1; length < current.size(); ++length)
        cases.push_back({"cut " + std::to_string(current.size() - length) + " bytes into the trailer's end",
                         current.substr(0, length), LoadResult::Damaged});
    // Without its trailer the file is of the earlier form, whose key comes from the fixed
    // salt: the password no longer opens it, so the seal cannot be stripped.
    cases.push_back({"the whole trailer cut off", current.substr(0, trailer), LoadResult::WrongPassword});
    cases.push_back({"bytes appended", current + "more", LoadResult::Damaged});
    // The control case: the unaltered file still opens in the same reader after all the refusals.
    // It comes last so that the file is intact again for the wrong password check after the loop.
    cases.push_back({"as saved", current, LoadResult::Opened});

    // One reader takes all the cases, which also shows that each load replaces the result of the
    // one before.
    KH reader;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(path, c.bytes);
        EXPECT_EQ(reader.load_KHFile(path, Password), c.expected == LoadResult::Opened);
        EXPECT_STREQ(resultName(reader.get_LastLoadResult()), resultName(c.expected));
        EXPECT_EQ(readBytes(path), c.bytes) << "the file on disk is untouched";
    }
    // The file on disk is now the unaltered one, so the refusal can only be due to the password.
    EXPECT_FALSE(reader.load_KHFile(path, WrongPassword));
    EXPECT_EQ(reader.get_LastLoadResult(), LoadResult::WrongPassword);
    EXPECT_FALSE(reader.load_KHFile(dir.file("missing.kh"), Password));
    EXPECT_EQ(reader.get_LastLoadResult(), LoadResult::Unreadable);
}

TEST_F(Trailer, FilesWithTheSameMasterPasswordShareNothing)
{
    KH twin;
    const std::string other = dir.file("twin.kh");
    ASSERT_TRUE(twin.create_KHFile(other, Password));
    Account account = sampleAccount(Accounts::WebSite, "alice", "pw-alice");
    account.WebSite.WebSiteUrl = "https://alice.example";
    ASSERT_TRUE(twin.set_Account(account));
    ASSERT_TRUE(twin.save_KHFile());

    detail::Image a;
    detail::Image b;
    ASSERT_TRUE(detail::readImage(readBytes(path), a));
    ASSERT_TRUE(detail::readImage(readBytes(other), b));
    EXPECT_NE(a.trailer.salt, b.trailer.salt);
    // The verifier is a fixed text enciphered under the file's key. With the same password in both
    // files, it can differ only through the salt.
    EXPECT_NE(a.test, b.test) << "verifiers";
    // The same account in both files: not one stored text in common.
    std::set<std::string> first;
    for (const auto& stored : a.accounts)
        detail::forEachText(stored.texts(), [&](int, std::string_view text) { first.insert(std::string(text)); });
    // A text left empty is stored empty in both files and would count as shared, so it is taken
    // out. The check after it makes sure that something is left to compare.
    first.erase("");
    ASSERT_FALSE(first.empty());
    for (const auto& stored : b.accounts)
        detail::forEachText(stored.texts(), [&](int i, std::string_view text) {
            EXPECT_EQ(first.count(std::string(text)), 0u) << QX_KH::AccountTextNames[static_cast<size_t>(i)];
        });
}

TEST_F(Trailer, ChangingTheMasterPasswordIsAllOrNothing)
{
    enum Step { CreateTemp, Write, Flush, Close, Rename, None };
    // Passes each call on to the real file operations and reports a failure at one chosen step.
    class FailingOps : public detail::FileOps {
    public:
        explicit FailingOps(Step step) : step_(step) {}
        bool createTemp(const std::string& target, detail::TempFile& temp) override
        {
            // The real temporary file is made before the failure is reported, so the store has
            // something to clean up. The flush and close steps work in the same way.
            return FileOps::createTemp(target, temp) && step_ != CreateTemp;
        }
        bool write(detail::TempFile& temp, const char* data, size_t length) override
        {
            // Half of the bytes do reach the file before the step fails, as when a disk fills up.
            return step_ == Write ? FileOps::write(temp, data, length / 2) && false
                                  : FileOps::write(temp, data, length);
        }
        bool flush(detail::TempFile& temp) override { return FileOps::flush(temp) && step_ != Flush; }
        bool close(detail::TempFile& temp) override { return FileOps::close(temp) && step_ != Close; }
        bool rename(const detail::TempFile& temp, const std::string& target) override
        {
            // The order matters here: the step is tested first, so a failing rename never touches
            // the target. Called the other way round, it would replace the vault and then report a
            // failure.
            return step_ != Rename && FileOps::rename(temp, target);
        }

    private:
        Step step_;
    };

    const std::string newPassword = "a new passphrase";
    std::vector<std::string> before;
    // Copied into strings, so that the comparison does not depend on memory the failed change
    // might alter.
    for (const auto& stored : KHTestAccess::image(kh).accounts)
        before.push_back(std::string(stored.texts()));
    for (const Step step : {CreateTemp, Write, Flush, Close, Rename}) {
        SCOPED_TRACE(step);
        const std::string bytes = readBytes(path);
        KHTestAccess::setFileOps(kh, std::make_shared<FailingOps>(step));
        EXPECT_FALSE(kh.change_MasterPassword(newPassword));
        EXPECT_TRUE(kh.isLoaded());
        // A failed change must leave three things as they were: the password and records in
        // memory, the bytes on disk, and the folder without any extra file. A separate reader then
        // confirms that the old password still opens the vault and the new one does not.
        EXPECT_EQ(KHTestAccess::get_MasterPassword(kh), Password);
        ASSERT_EQ(KHTestAccess::image(kh).accounts.size(), before.size());
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(KHTestAccess::image(kh).accounts[i].texts(), before[i]) << "the image is as it was";
        EXPECT_EQ(readBytes(path), bytes);
        EXPECT_EQ(dir.entries(), 1u) << "no temporary file is left";
        KH reader;
        EXPECT_FALSE(reader.load_KHFile(path, newPassword));
        ASSERT_TRUE(reader.load_KHFile(path, Password));
        EXPECT_EQ(reader.get_Account_ByID(2, Accounts::WebSite).Common.Credentials.SecretCode, "pw-bank");
    }

    KHTestAccess::setFileOps(kh, detail::systemFileOps());
    // Taken as a copy before the change, since the image's own salt is about to be replaced.
    const auto salt = KHTestAccess::image(kh).trailer.salt;
    ASSERT_TRUE(kh.change_MasterPassword(newPassword));
    EXPECT_NE(KHTestAccess::image(kh).trailer.salt, salt) << "a new password brings a fresh salt";
    KH reader;
    EXPECT_FALSE(reader.load_KHFile(path, Password));
    ASSERT_TRUE(reader.load_KHFile(path, newPassword));
    for (const char* name : {"alice", "bank", "carol"}) {
        SCOPED_TRACE(name);
        std::vector<Account> found;
        // Finding exactly one account by its URL also proves that the URL was enciphered anew
        // correctly, as the loop below does not look at it.
        ASSERT_EQ(reader.find_Accounts(std::string("https://") + name + ".example", found), 1);
        const Account expected = sampleAccount(Accounts::WebSite, name, std::string("pw-") + name);
        const auto want = QX_KH::accountTexts(expected);
        const auto got = QX_KH::accountTexts(found[0]);
        // Only the common texts are compared. The fixture overwrote the URL that sampleAccount()
        // generates, so the texts of the kind would not all agree.
        for (int i = QX_KH::KindTextCount; i < QX_KH::AccountTextCount; ++i)
            EXPECT_EQ(*got[static_cast<size_t>(i)], *want[static_cast<size_t>(i)]) << i;
    }
}

TEST(EarlierForm, OpensAndIsRekeyedAtItsNextSave)
{
    TempDir dir;
    const std::string path = dir.file("old.kh");
    // Written as the earlier form was: texts under the fixed salt, nothing after the path.
    std::vector<Account> accounts;
    {
        KH cipher;
        // This object never creates or opens a file, so there is no salt of a file to use, and its
        // key is the one from the fixed salt.
        KHTestAccess::set_MasterPassword(cipher, Password);
        detail::Image image;
        for (const auto kind : {Accounts::Bank, Accounts::CreditCard, Accounts::WebSite}) {
            Account account = sampleAccount(kind, "owner " + std::to_string(static_cast<int>(kind)), "Grüße-ß");
            account.Common.ID = static_cast<int32_t>(image.accounts.size()) + 1;
            detail::StoredAccount stored;
            ASSERT_TRUE(KHTestAccess::encrypt_Account(cipher, account, stored));
            // No set_Account() is involved, so the identifiers are given by hand, 1 to 3 by
            // position. Both account and record need them, as the lookup after loading goes by
            // identifier.
            stored.ID = account.Common.ID;
            image.accounts.push_back(std::move(stored));
            accounts.push_back(account);
        }
        // The verifier has to be enciphered by the same object as the records, or the password
        // would be refused at loading.
        image.test = KHTestAccess::encrypt_Field(cipher, "abcdef");
        image.version = "4.0.118";
        image.fileName = path;
        std::string bytes;
        // Only the body is written. Leaving out appendTrailer() is what makes this a file of the
        // earlier form.
        ASSERT_TRUE(detail::writeImage(image, bytes));
        writeBytes(path, bytes);
    }
    auto expectAccounts = [&](KH& kh) {
        for (const auto& account : accounts) {
            const Account back = kh.get_Account_ByID(account.Common.ID, account.Type);
            const auto want = QX_KH::accountTexts(account);
            const auto got = QX_KH::accountTexts(back);
            for (size_t i = 0; i < want.size(); ++i)
                EXPECT_EQ(*got[i], *want[i]) << QX_KH::AccountTextNames[i];
            EXPECT_EQ(back.Common.Credentials.SecretCodeExpiration, account.Common.Credentials.SecretCodeExpiration);
            EXPECT_EQ(back.Common.Modified, account.Common.Modified);
            EXPECT_EQ(back.Common.ThisIsMyAccount, account.Common.ThisIsMyAccount);
        }
    };

    // Kept for two later uses: to show that loading leaves the file alone, and to compare the old
    // stored texts with the new ones.
    const std::string old = readBytes(path);
    KH kh;
    ASSERT_TRUE(kh.load_KHFile(path, Password));
    EXPECT_FALSE(KHTestAccess::image(kh).salted);
    expectAccounts(kh);
    EXPECT_EQ(readBytes(path), old) << "a load writes nothing";

    ASSERT_TRUE(kh.save_KHFile());
    detail::Image saved;
    ASSERT_TRUE(detail::readImage(readBytes(path), saved));
    EXPECT_TRUE(saved.salted);
    detail::Image before;
    ASSERT_TRUE(detail::readImage(old, before));
    // The secret code itself has not changed and encryption is deterministic, so a different
    // stored text means a different key. The records are matched by position, which the save has
    // to preserve.
    for (size_t i = 0; i < saved.accounts.size(); ++i)
        EXPECT_NE(saved.accounts[i].text(detail::SecretCodeText), before.accounts[i].text(detail::SecretCodeText))
            << "every text is enciphered anew";
    KH reader;
    ASSERT_TRUE(reader.load_KHFile(path, Password));
    expectAccounts(reader);
    EXPECT_FALSE(reader.load_KHFile(path, WrongPassword));
}

TEST(SaveTarget, FollowsLinksAndTakesLongNames)
{
    TempDir dir;
    std::filesystem::create_directory(dir.path("real"));
    const std::string target = dir.file("real/vault.kh");
    const std::string link = dir.file("link.kh");
    // 247 letters and the ending make 250 bytes. Many file systems stop at 255, so a temporary
    // name made by adding more than five characters to this one would be refused.
    const std::string longName = dir.file(std::string(247, 'n') + ".kh");
    // The link's target is relative and is resolved from the folder of the link, not from the
    // working directory of the test.
    std::filesystem::create_symlink("real/vault.kh", link);

    const struct {
        const char* name;
        std::string create;  // the path the file is created at
        std::string open;    // the path it is opened and saved through
        std::string holds;   // where the bytes must land
    } cases[] = {
        {"through a relative link", target, link, target},
        {"through a link whose target is not there yet", link, link, target},
        {"a 250-byte file name", longName, longName, longName},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the real files are removed and the link stays. It therefore points to nothing when
        // the second case creates its vault through it.
        std::filesystem::remove(target);
        std::filesystem::remove(longName);
        KH kh;
        ASSERT_TRUE(kh.create_KHFile(c.create, Password));
        ASSERT_TRUE(kh.load_KHFile(c.open, Password));
        Account account = sampleAccount(Accounts::Pin, "pin", "4321");
        ASSERT_TRUE(kh.set_Account(account));
        ASSERT_TRUE(kh.save_KHFile());
        // Renaming a temporary file onto the link's own path would replace the link with a regular
        // file and leave the real vault unchanged.
        EXPECT_TRUE(std::filesystem::is_symlink(link)) << "the link stays a link";
        KH reader;
        ASSERT_TRUE(reader.load_KHFile(c.holds, Password));
        EXPECT_EQ(reader.get_Account_ByID(1, Accounts::Pin).Common.Credentials.SecretCode, "4321");
        size_t entries = 0;
        // The count includes subfolders, because a temporary file could be left beside the link's
        // target in "real". Folders are skipped, and a link that points to nothing still counts as
        // one.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path("")))
            entries += entry.is_directory() ? 0 : 1;
        EXPECT_EQ(entries, 2u) << "the link and one file, no temporary file left";
    }
}

TEST(Argon2id, LibsodiumDerivesBotansKeys)
{
    const uint8_t salt[16] = {0x4b, 0x65, 0x79, 0x68, 0x6f, 0x6c, 0x64, 0x2e,
                              0x6b, 0x68, 0x2e, 0x66, 0x69, 0x65, 0x6c, 0x64};
    for (const std::string& password : {std::string("correct horse"), std::string("Kennwort-Grüße-àéîõü"),
                                       std::string(128, 'x')}) {
        SCOPED_TRACE(password);
        QX_KH::crypto::SecureBytes botan(64);
        Botan::PasswordHashFamily::create_or_throw("Argon2id")
            ->from_params(64 * 1024, 3, 1)
            ->derive_key(botan.data(), botan.size(), password.data(), password.size(), salt, sizeof salt);
        EXPECT_EQ(QX_KH::crypto::deriveArgon2id(password, salt, {}), botan);
    }
}

}  // namespace
