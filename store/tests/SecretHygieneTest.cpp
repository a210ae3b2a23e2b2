// No master password and no secret code leaves the store in the clear: a whole working
// session (create, fill, save, reopen, search, a wrong password, close) runs in a child
// process whose standard output, standard error, home, configuration and temporary
// folders are files of the test; afterwards none of them, and not the password file
// either, holds a secret. And after a session that deciphers every secret (open, show,
// search, export, merge, save, reload, close), no 8-byte piece of the master password,
// its derived key, a secret code or a remind answer is left in the process's memory.
#include "TestSupport.h"

#include "FileFormat.h"
#include "crypto/CipherEngine.h"

#include <botan/hex.h>
#include <botan/mem_ops.h>
#include <botan/system_rng.h>
#include <gtest/gtest.h>
#include <kh_csv/AccountCsv.h>
#include <kh_csv/Csv.h>
#include <kh_merge/StoreMerge.h>

#include <csignal>
#include <cstdio>
#include <fstream>

#include <cstdlib>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace khtest;
using QX_KH::KH;
namespace fs = std::filesystem;

namespace {

const std::string MasterPassword = "Mast3r-Pa55-7f1c9e";
const std::string SecretCode = "S3cret-C0de-4b2d8a";
const std::string RemindAnswer = "Ans-w3r-91e0";

void session(const fs::path& sandbox)
{
    KH kh;
    const std::string path = (sandbox / "vault.kh").string();
    if (!kh.create_KHFile(path, MasterPassword))
        ::_exit(10);
    auto account = sampleAccount(QX_KH::Accounts::Bank, "bank login", SecretCode);
    account.Common.Credentials.RemindAnswer = RemindAnswer;
    if (!kh.set_Account(account) || !kh.save_KHFile())
        ::_exit(11);
    int32_t found = 0;
    if (!kh.exists_Password(SecretCode, found, 999))
        ::_exit(12);
    std::vector<QX_KH::Account> accounts;
    kh.find_Accounts(SecretCode, accounts);
    kh.get_MD5(SecretCode);
    kh.close_KHFile();
    if (kh.load_KHFile(path, MasterPassword + "x") || !kh.load_KHFile(path, MasterPassword))
        ::_exit(13);
    if (kh.get_Account_ByID(1, QX_KH::Accounts::Bank).Common.Credentials.SecretCode != SecretCode)
        ::_exit(14);
    if (!kh.save_KHFile())
        ::_exit(15);
    kh.deleteKHFile((sandbox / "missing.kh").string());
}

}  // namespace

TEST(SecretHygiene, NoSecretLeavesTheStoreInTheClear)
{
    TempDir dir;
    const fs::path sandbox = dir.path("sandbox");
    for (const char* sub : {"home", "config", "cache", "data", "tmp"})
        fs::create_directories(sandbox / sub);
    const std::string out = dir.file("stdout.txt");
    const std::string err = dir.file("stderr.txt");

    const pid_t pid = ::fork();
    if (pid == 0) {
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (o < 0 || e < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0)
            ::_exit(2);
        ::setenv("HOME", (sandbox / "home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (sandbox / "config").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (sandbox / "cache").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (sandbox / "data").c_str(), 1);
        ::setenv("TMPDIR", (sandbox / "tmp").c_str(), 1);
        session(sandbox);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << readBytes(err);

    size_t scanned = 0;
    bool sawPasswordFile = false;
    for (const auto& entry : fs::recursive_directory_iterator(dir.path(""))) {
        if (!entry.is_regular_file())
            continue;
        ++scanned;
        sawPasswordFile |= entry.path().filename() == "vault.kh";
        const std::string bytes = readBytes(entry.path().string());
        for (const std::string& secret : {MasterPassword, SecretCode, RemindAnswer})
            EXPECT_EQ(bytes.find(secret), std::string::npos) << entry.path() << " holds " << secret;
    }
    EXPECT_TRUE(sawPasswordFile);
    EXPECT_GE(scanned, 3u) << "standard output, standard error and the password file";
}

namespace {

// 24 random letters and digits: a secret that exists nowhere in the program's image, with
// 47 bits in every 8-byte piece, so that no piece turns up in memory by chance.
std::string randomSecret()
{
    constexpr std::string_view Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string secret;
    Botan::System_RNG rng;
    while (secret.size() < 24) {
        const uint8_t byte = rng.next_byte();
        if (byte < 248)
            secret.push_back(Alphabet[byte % Alphabet.size()]);
    }
    return secret;
}

// Every 8-byte piece of a secret: a copy cut short, or a text that holds a part of the
// secret, is as much a leak as a whole one.
std::vector<std::string> piecesOf(std::string_view secret)
{
    std::vector<std::string> pieces;
    for (size_t at = 0; at + 8 <= secret.size(); ++at)
        pieces.emplace_back(secret.substr(at, 8));
    return pieces;
}

// Which needles any readable mapping of a stopped process holds.
std::vector<bool> scanMemory(pid_t pid, const std::vector<std::string>& needles)
{
    std::vector<bool> found(needles.size(), false);
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    const int mem = ::open(("/proc/" + std::to_string(pid) + "/mem").c_str(), O_RDONLY);
    EXPECT_GE(mem, 0) << "cannot read the child's memory";
    std::string line;
    std::string chunk;
    while (mem >= 0 && std::getline(maps, line)) {
        unsigned long begin = 0;
        unsigned long end = 0;
        char perms[5] = {};
        if (std::sscanf(line.c_str(), "%lx-%lx %4s", &begin, &end, perms) != 3 || perms[0] != 'r' ||
            line.find("[vvar]") != std::string::npos)
            continue;
        chunk.resize(end - begin);
        const ssize_t n = ::pread(mem, chunk.data(), chunk.size(), static_cast<off_t>(begin));
        if (n <= 0)
            continue;
        const std::string_view bytes(chunk.data(), static_cast<size_t>(n));
        for (size_t i = 0; i < needles.size(); ++i)
            found[i] = found[i] || bytes.find(needles[i]) != std::string_view::npos;
    }
    if (mem >= 0)
        ::close(mem);
    return found;
}

// What the child does with every secret of the file before it stops: each step deciphers
// them along another path of the store. Exits with the number of the step that failed.
void decipherEverything(const std::string& path, const std::string& copyPath, const std::string& csvPath,
                        int passwordPipe)
{
    char buffer[256] = {};
    size_t length = 0;
    ssize_t n = 0;
    while (length < sizeof buffer && (n = ::read(passwordPipe, buffer + length, sizeof buffer - length)) > 0)
        length += static_cast<size_t>(n);
    KH kh;
    std::string password(buffer, length);
    Botan::secure_scrub_memory(buffer, sizeof buffer);
    if (!kh.load_KHFile(path, password))
        ::_exit(3);
    {
        std::vector<QX_KH::AccountSummary> list;
        if (kh.get_AccountSummaries(list) != 2)
            ::_exit(4);
    }
    if (kh.get_Account_ByID(1, QX_KH::Accounts::nd).Common.ID != 1)
        ::_exit(5);
    {
        std::vector<QX_KH::Account> found;
        if (kh.find_Accounts("login", found) != 2)
            ::_exit(6);
    }
    {
        // kh-cli's export: every account as a CSV row, written out and wiped.
        const int csv = ::open(csvPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<QX_KH::Account> accounts;
        for (const auto kind : QX_KH::KindWalkOrder) {
            kh.get_Accounts(accounts, kind);
            for (const auto& account : accounts) {
                KhCsv::Csv::Row row = KhCsv::AccountCsv::toRow(account);
                std::string line = KhCsv::Csv::formatRow(row);
                if (::write(csv, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
                    ::_exit(7);
                Botan::secure_scrub_memory(line.data(), line.size());
                for (std::string& field : row)
                    Botan::secure_scrub_memory(field.data(), field.size());
            }
        }
        ::close(csv);
    }
    {
        QX_KH::StoredCopy copy;
        if (kh.read_Copy(copyPath, copy, &password) != QX_KH::LoadResult::Opened)
            ::_exit(8);
        const auto merged = KhMerge::mergeIntoStore(kh, std::move(copy));
        if (!merged.ok || !merged.changed || !kh.save_KHFile())
            ::_exit(9);
    }
    if (kh.reload_KHFile(&password) != QX_KH::LoadResult::Opened)
        ::_exit(10);
    {
        std::vector<QX_KH::Account> all;
        if (kh.get_Accounts(all) != 3)
            ::_exit(11);
    }
    Botan::secure_scrub_memory(password.data(), password.size());
    kh.close_KHFile();
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
#define KH_UNDER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KH_UNDER_ADDRESS_SANITIZER 1
#endif
#endif

TEST(SecretHygiene, NoPieceOfASecretStaysInMemoryAfterEverySecretWasDeciphered)
{
#ifdef KH_UNDER_ADDRESS_SANITIZER
    // Its shadow memory and allocator reserve terabytes of readable address space, and its
    // fake stacks keep frames off the stack: the scan means something only without it.
    GTEST_SKIP() << "the memory scan runs in the build without AddressSanitizer";
#endif
    TempDir dir;
    const std::string path = dir.file("vault.kh");
    const std::string copyPath = dir.file("vault (copy).kh");
    const std::string csvPath = dir.file("export.csv");
    int toChild[2];
    ASSERT_EQ(::pipe(toChild), 0);
    // The child is forked before any secret exists, so it holds only what its own
    // session leaves behind; it gets the master password through the pipe.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // A parent that fails before it ends the stopped child takes the child with it.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::close(toChild[1]);
        decipherEverything(path, copyPath, csvPath, toChild[0]);
        ::raise(SIGSTOP);
        ::_exit(0);
    }
    ::close(toChild[0]);

    const std::string password = randomSecret();
    const std::string codes[] = {randomSecret(), randomSecret(), randomSecret()};
    const std::string answers[] = {randomSecret(), randomSecret()};
    {
        KH kh;
        ASSERT_TRUE(kh.create_KHFile(path, password));
        for (size_t i = 0; i < 2; ++i) {
            auto account = sampleAccount(QX_KH::Accounts::Bank, "login " + std::to_string(i), codes[i]);
            account.Bank.BankName = "bank";
            account.Common.Credentials.RemindAnswer = answers[i];
            ASSERT_TRUE(kh.set_Account(account));
        }
        ASSERT_TRUE(kh.save_KHFile());
        // The copy to merge in: the same file, with one account more.
        fs::copy_file(path, copyPath);
        ASSERT_TRUE(kh.load_KHFile(copyPath, password));
        auto added = sampleAccount(QX_KH::Accounts::Forum, "forum", codes[2]);
        ASSERT_TRUE(kh.set_Account(added));
        ASSERT_TRUE(kh.save_KHFile());
    }
    QX_KH::detail::Image image;
    ASSERT_TRUE(QX_KH::detail::readImage(readBytes(path), image));
    const auto key = QX_KH::crypto::deriveArgon2id(password, image.trailer.salt, image.trailer.params);
    ASSERT_EQ(::write(toChild[1], password.data(), password.size()), static_cast<ssize_t>(password.size()));
    ::close(toChild[1]);

    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, WUNTRACED), pid);
    ASSERT_TRUE(WIFSTOPPED(status)) << "the child's session failed at step " << WEXITSTATUS(status);
    ASSERT_NE(readBytes(csvPath).find(codes[0]), std::string::npos) << "the export wrote the secrets";

    std::vector<std::string> needles;
    std::vector<std::string> names;
    const auto add = [&](std::string_view secret, const std::string& name) {
        for (std::string& piece : piecesOf(secret)) {
            needles.push_back(std::move(piece));
            names.push_back(name);
        }
    };
    add(password, "the master password");
    for (const auto& code : codes)
        add(code, "a secret code");
    for (const auto& answer : answers)
        add(answer, "a remind answer");
    add(std::string_view(reinterpret_cast<const char*>(key.data()), key.size()), "the derived key");
    const auto found = scanMemory(pid, needles);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    for (size_t i = 0; i < needles.size(); ++i)
        EXPECT_FALSE(found[i]) << "an 8-byte piece of " << names[i] << " (" << Botan::hex_encode(
                                      reinterpret_cast<const uint8_t*>(needles[i].data()), needles[i].size())
                               << ") is still in the child's memory";
}
