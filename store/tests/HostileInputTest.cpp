// Password files that are not what they claim: other kinds of files, things that are
// no files at all, texts at the limit of their 16-bit counts, bytes that are no UTF-8,
// and every case the fuzzer has kept. Each one ends in the neutral result: a refused
// load with nothing loaded, or an account refused with nothing changed.
#include "TestSupport.h"

#include "FileFormat.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

using namespace khtest;
using QX_KH::KH;
using QX_KH::KHTestAccess;
namespace detail = QX_KH::detail;
namespace fs = std::filesystem;

namespace {

// The password of the files in the fuzz corpus.
constexpr const char* CorpusPassword = "fuzz";

std::vector<fs::path> corpusFiles(std::string_view target)
{
    std::vector<fs::path> files;
    const fs::path dir = fs::path(KEYHOLD_FUZZ_CORPUS) / target;
    if (fs::is_directory(dir))
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.is_regular_file())
                files.push_back(entry.path());
    return files;
}

// Runs load with a deadline; a load that hangs (a FIFO waiting for its writer) is
// released by opening the FIFO's other end, and fails the test.
bool loadWithDeadline(KH& kh, const std::string& path, const std::string& fifoToRelease = {})
{
    auto result = std::async(std::launch::async, [&] { return kh.load_KHFile(path, Password); });
    if (result.wait_for(std::chrono::seconds(20)) == std::future_status::timeout) {
        ADD_FAILURE() << "the load of " << path << " does not return";
        if (!fifoToRelease.empty()) {
            const int fd = ::open(fifoToRelease.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
    }
    return result.get();
}

}  // namespace

TEST(HostileInput, WhatIsNoPasswordFileIsRefused)
{
    TempDir dir;
    const std::string good = dir.file("good.kh");
    KH kh;
    ASSERT_TRUE(kh.create_KHFile(good, Password));

    const std::string fifo = dir.file("fifo.kh");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink(dir.path("nowhere.kh"), dir.path("dangling.kh"));
    fs::create_symlink(dir.path("loop-b.kh"), dir.path("loop-a.kh"));
    fs::create_symlink(dir.path("loop-a.kh"), dir.path("loop-b.kh"));
    writeBytes(dir.file("plain"), "not a folder");
    // Root reads any file whatever its permission bits, so unreadable paths are made
    // from the path itself: a file used as a folder, a name longer than any allowed.
    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"a FIFO", fifo},
        {"a character device without end", "/dev/zero"},
        {"a folder", dir.path("").string()},
        {"a dangling link", dir.file("dangling.kh")},
        {"a link loop", dir.file("loop-a.kh")},
        {"a file used as a folder", dir.file("plain") + "/x.kh"},
        {"a name too long", dir.file(std::string(300, 'n'))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(kh.load_KHFile(good, Password));
        EXPECT_FALSE(loadWithDeadline(kh, c.path, fifo));
        EXPECT_FALSE(kh.isLoaded());
    }
}

TEST(HostileInput, LanguageAndIniFilesAreRefused)
{
    std::vector<fs::path> files = corpusFiles("kh_language_file_fuzz");
    const auto ini = corpusFiles("kh_ini_fuzz");
    files.insert(files.end(), ini.begin(), ini.end());
    ASSERT_FALSE(files.empty());
    TempDir dir;
    KH kh;
    ASSERT_TRUE(kh.create_KHFile(dir.file("good.kh"), Password));
    for (const auto& file : files) {
        if (file.filename().string().starts_with("regress-"))
            continue;
        SCOPED_TRACE(file.string());
        ASSERT_TRUE(kh.load_KHFile(dir.file("good.kh"), Password));
        EXPECT_FALSE(kh.load_KHFile(file.string(), Password));
        EXPECT_FALSE(kh.isLoaded());
    }
}

// The committed fuzz cases load or are refused, and never misbehave (the sanitizer
// run checks the rest); the seed with one account of every kind opens whole.
TEST(HostileInput, EveryFuzzCaseLoadsOrIsRefused)
{
    const auto files = corpusFiles("kh_store_fuzz");
    ASSERT_FALSE(files.empty());
    bool sawEveryKind = false;
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        KH kh;
        if (!kh.load_KHFile(file.string(), CorpusPassword)) {
            EXPECT_FALSE(kh.isLoaded());
            continue;
        }
        std::vector<QX_KH::Account> accounts;
        const int32_t count = kh.get_Accounts(accounts);
        // Accounts of no known kind are kept but listed under no kind.
        EXPECT_LE(static_cast<size_t>(count), KHTestAccess::image(kh).accounts.size());
        if (file.filename() == "every-kind") {
            sawEveryKind = true;
            EXPECT_EQ(count, 13);
            for (const auto& account : accounts) {
                EXPECT_FALSE(account.Common.Credentials.AccountName.empty());
            }
        }
    }
    EXPECT_TRUE(sawEveryKind);
}

// A text fits the file up to 65,535 bytes in its stored form; one byte more refuses
// the account and leaves the image as it was. Texts of other kinds are stored as they
// are, the account's own texts in their enciphered form.
TEST(HostileInput, TextsAtTheLimitOfTheirCount)
{
    TempDir dir;
    const std::string path = dir.file("limits.kh");
    KH kh;
    ASSERT_TRUE(kh.create_KHFile(path, Password));

    // The longest plain text whose enciphered form still fits 65,535 bytes: padded to
    // 16-byte steps, the stored form of the next length is a step longer.
    size_t longestSecret = 0;
    for (size_t length = 49100; length < 49200; ++length) {
        if (KHTestAccess::encrypt_Text(kh, std::string(length, 's')).size() > detail::MaxTextLength)
            break;
        longestSecret = length;
    }
    ASSERT_GT(longestSecret, 0u);
    ASSERT_LE(KHTestAccess::encrypt_Text(kh, std::string(longestSecret, 's')).size(), 65535u);

    struct Case {
        const char* name;
        size_t otherKindText;  // Bank.BankName of a web site, dropped
        size_t notes;          // enciphered
        bool fits;
    };
    const Case cases[] = {
        {"another kind's text of 65,535 bytes", 65535, 0, true},
        {"another kind's text of 65,536 bytes", 65536, 0, true},
        {"the longest enciphered text that fits", 0, longestSecret, true},
        {"an enciphered text one byte longer", 0, longestSecret + 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QX_KH::Account account = sampleAccount(QX_KH::Accounts::WebSite, "limit", "secret");
        account.Bank.BankName = std::string(c.otherKindText, 'b');
        account.Common.Notes = std::string(c.notes, 'n');
        const size_t before = KHTestAccess::image(kh).accounts.size();
        EXPECT_EQ(kh.set_Account(account), c.fits);
        ASSERT_EQ(KHTestAccess::image(kh).accounts.size(), before + (c.fits ? 1 : 0));
        if (!c.fits)
            continue;
        ASSERT_TRUE(kh.save_KHFile());
        KH reader;
        ASSERT_TRUE(reader.load_KHFile(path, Password));
        const QX_KH::Account back = reader.get_Account_ByID(static_cast<int32_t>(before + 1), account.Type);
        EXPECT_EQ(back.Bank.BankName.size(), 0u) << "not the account's own kind";
        EXPECT_EQ(back.Common.Notes.size(), c.notes);
        ASSERT_TRUE(kh.load_KHFile(path, Password));
    }
}

// The store keeps texts as bytes: bytes that are no UTF-8 survive where texts are
// plain, and a damaged enciphered text reads as empty without touching its neighbours.
TEST(HostileInput, BytesThatAreNoUtf8)
{
    TempDir dir;
    const std::string path = dir.file("bytes.kh");
    KH kh;
    ASSERT_TRUE(kh.create_KHFile(path, Password));
    QX_KH::Account account = sampleAccount(QX_KH::Accounts::Pin, "pin", "1234");
    const std::string invalid = "\xff\xfe\xc3(\xed\xa0\x80\xf8\x88\x80\x80\x80";
    account.Common.Notes = invalid;
    account.Pin.What = invalid;  // the kind's own text
    ASSERT_TRUE(kh.set_Account(account));
    ASSERT_TRUE(kh.save_KHFile());

    KH reader;
    ASSERT_TRUE(reader.load_KHFile(path, Password));
    QX_KH::Account back = reader.get_Account_ByID(1, QX_KH::Accounts::Pin);
    EXPECT_EQ(back.Common.Notes, invalid);
    EXPECT_EQ(back.Pin.What, invalid);

    // Damage the stored account name with bytes that are no Base64 and no UTF-8.
    auto& stored = KHTestAccess::image(reader).accounts.at(0);
    std::string texts;
    detail::forEachText(stored.texts(), [&](int index, std::string_view text) {
        detail::appendText(texts, index,
                           index == detail::AccountNameText ? std::string_view("\xc3\x28\xff==KH_MP//") : text);
    });
    stored.ownTexts = texts;
    back = reader.get_Account_ByID(1, QX_KH::Accounts::Pin);
    EXPECT_EQ(back.Common.Credentials.AccountName, "");
    EXPECT_EQ(back.Common.Credentials.SecretCode, "1234");
    EXPECT_EQ(back.Common.Notes, invalid);
}
