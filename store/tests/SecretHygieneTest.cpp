// No master password and no secret code leaves the store in the clear: a whole working
// session (create, fill, save, reopen, search, a wrong password, close) runs in a child
// process whose standard output, standard error, home, configuration and temporary
// folders are files of the test; afterwards none of them, and not the password file
// either, holds a secret.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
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
