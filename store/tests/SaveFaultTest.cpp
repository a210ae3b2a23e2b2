// Crash-safe saves: every step of a save fails in turn, the disk fills up, the process
// dies between two steps. Afterwards the file on disk always opens as either the old or
// the new content, never as something damaged, and a save that failed says so and
// keeps its accounts in memory.
#include "TestSupport.h"

#include "FileOps.h"

#include <gtest/gtest.h>

#include <csignal>
#include <set>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace khtest;
using QX_KH::KH;
using QX_KH::KHTestAccess;
namespace detail = QX_KH::detail;

namespace {

enum class Step { CreateTemp, Write, Flush, Close, Rename };

const char* stepName(Step step)
{
    switch (step) {
    case Step::CreateTemp: return "create the temporary file";
    case Step::Write: return "write";
    case Step::Flush: return "flush to disk";
    case Step::Close: return "close";
    case Step::Rename: return "rename over the file";
    }
    return "?";
}

constexpr Step AllSteps[] = {Step::CreateTemp, Step::Write, Step::Flush, Step::Close, Step::Rename};

// The exit code of a child that died where it was told to.
constexpr int Killed = 42;

enum class Fault {
    Fail,        // the step reports failure (a write first puts writeBytes bytes)
    KillBefore,  // the process ends just before the step
    KillAfter,   // the process ends just after the step has been done
};

class FaultyFileOps : public detail::FileOps {
public:
    FaultyFileOps(Step step, Fault fault, size_t writeBytes = 0) : step_(step), fault_(fault), writeBytes_(writeBytes)
    {
    }

    bool createTemp(const std::string& target, detail::TempFile& temp) override
    {
        return around(Step::CreateTemp, [&] { return FileOps::createTemp(target, temp); });
    }
    bool write(detail::TempFile& temp, const char* data, size_t length) override
    {
        if (step_ == Step::Write && fault_ == Fault::Fail) {
            FileOps::write(temp, data, std::min(writeBytes_, length));
            return false;
        }
        return around(Step::Write, [&] { return FileOps::write(temp, data, length); });
    }
    bool flush(detail::TempFile& temp) override
    {
        return around(Step::Flush, [&] { return FileOps::flush(temp); });
    }
    bool close(detail::TempFile& temp) override
    {
        return around(Step::Close, [&] { return FileOps::close(temp); });
    }
    bool rename(const detail::TempFile& temp, const std::string& target) override
    {
        return around(Step::Rename, [&] { return FileOps::rename(temp, target); });
    }

private:
    template <typename F>
    bool around(Step step, F&& real)
    {
        if (step != step_)
            return real();
        switch (fault_) {
        case Fault::Fail:
            // A close that fails has still given the handle back.
            if (step == Step::Close)
                real();
            return false;
        case Fault::KillBefore:
            ::_exit(Killed);
        case Fault::KillAfter:
            real();
            ::_exit(Killed);
        }
        return false;
    }

    Step step_;
    Fault fault_;
    size_t writeBytes_;
};

// A loaded file holding the account "alice", with "bob" added in memory only.
struct Scene {
    TempDir dir;
    std::string path = dir.file("vault.kh");
    KH kh;
    std::string oldBytes;

    Scene()
    {
        EXPECT_TRUE(kh.create_KHFile(path, Password));
        add("alice");
        EXPECT_TRUE(kh.save_KHFile());
        oldBytes = readBytes(path);
        add("bob");
    }

    void add(const std::string& name)
    {
        auto account = sampleAccount(QX_KH::Accounts::WebSite, name, "pw-" + name);
        EXPECT_TRUE(kh.set_Account(account));
    }
};

const std::set<std::string> OldNames{"alice"};
const std::set<std::string> NewNames{"alice", "bob"};

// The account names of the file on disk; empty when it does not open.
std::set<std::string> namesOnDisk(const std::string& path, bool& opens)
{
    KH reader;
    opens = reader.load_KHFile(path, Password);
    std::set<std::string> names;
    std::vector<QX_KH::Account> accounts;
    reader.get_Accounts(accounts);
    for (const auto& account : accounts)
        names.insert(account.Common.Credentials.AccountName);
    return names;
}

// Runs body in a child process and answers its exit code (-1 when it died otherwise).
template <typename F>
int inChild(F&& body)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

}  // namespace

TEST(SaveFaults, AFailingStepKeepsTheOldFileAndTheAccounts)
{
    struct Case {
        Step step;
        size_t writeBytes;
    };
    std::vector<Case> cases;
    for (const Step step : AllSteps)
        if (step != Step::Write)
            cases.push_back({step, 0});
    // A write that fails after none, one, most or all of the bytes reached the file.
    for (const size_t bytes : {size_t{0}, size_t{1}, size_t{500}, size_t{100000}})
        cases.push_back({Step::Write, bytes});

    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(stepName(c.step)) + " fails after " + std::to_string(c.writeBytes) + " bytes");
        Scene scene;
        KHTestAccess::setFileOps(scene.kh, std::make_shared<FaultyFileOps>(c.step, Fault::Fail, c.writeBytes));
        EXPECT_FALSE(scene.kh.save_KHFile());
        EXPECT_TRUE(scene.kh.isLoaded());
        EXPECT_EQ(KHTestAccess::image(scene.kh).accounts.size(), 2u);
        EXPECT_EQ(readBytes(scene.path), scene.oldBytes);
        EXPECT_EQ(scene.dir.entries(), 1u) << "the temporary file is cleaned up";

        // The accounts kept in memory reach the disk on the next save that works.
        KHTestAccess::setFileOps(scene.kh, detail::systemFileOps());
        ASSERT_TRUE(scene.kh.save_KHFile());
        bool opens = false;
        EXPECT_EQ(namesOnDisk(scene.path, opens), NewNames);
        EXPECT_TRUE(opens);
    }
}

TEST(SaveFaults, AProcessKilledBetweenStepsLeavesOldOrNew)
{
    for (const Step step : AllSteps) {
        for (const Fault fault : {Fault::KillBefore, Fault::KillAfter}) {
            const bool renamed = step == Step::Rename && fault == Fault::KillAfter;
            SCOPED_TRACE(std::string(fault == Fault::KillBefore ? "killed before: " : "killed after: ") +
                         stepName(step));
            Scene scene;
            KHTestAccess::setFileOps(scene.kh, std::make_shared<FaultyFileOps>(step, fault));
            ASSERT_EQ(inChild([&] { scene.kh.save_KHFile(); }), Killed);

            bool opens = false;
            EXPECT_EQ(namesOnDisk(scene.path, opens), renamed ? NewNames : OldNames);
            EXPECT_TRUE(opens);
            if (!renamed) {
                EXPECT_EQ(readBytes(scene.path), scene.oldBytes);
            }
        }
    }
}

// A real full disk: the child may write files no larger than the old one, so the new
// content cannot fit.
TEST(SaveFaults, AFullDiskKeepsTheOldFileAndTheAccounts)
{
    Scene scene;
    const int outcome = inChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{scene.oldBytes.size(), scene.oldBytes.size()};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            ::_exit(100);
        const bool saved = scene.kh.save_KHFile();
        ::_exit((saved ? 1 : 0) | (scene.kh.isLoaded() ? 2 : 0) |
                (KHTestAccess::image(scene.kh).accounts.size() == 2 ? 4 : 0));
    });
    EXPECT_EQ(outcome, 2 | 4) << "the save fails, the file stays loaded with both accounts";
    EXPECT_EQ(readBytes(scene.path), scene.oldBytes);
    EXPECT_EQ(scene.dir.entries(), 1u);
}

// Creating a file over an existing one: a failure or a death at any step leaves the
// old file whole, or the new empty file once the rename is done.
TEST(SaveFaults, ACreateThatDiesLeavesOldOrNew)
{
    for (const Step step : AllSteps) {
        for (const Fault fault : {Fault::Fail, Fault::KillBefore, Fault::KillAfter}) {
            const bool renamed = step == Step::Rename && fault == Fault::KillAfter;
            SCOPED_TRACE(std::to_string(static_cast<int>(fault)) + ": " + stepName(step));
            Scene scene;
            ASSERT_TRUE(scene.kh.save_KHFile());
            const std::string before = readBytes(scene.path);
            KHTestAccess::setFileOps(scene.kh, std::make_shared<FaultyFileOps>(step, fault));
            if (fault == Fault::Fail) {
                EXPECT_FALSE(scene.kh.create_KHFile(scene.path, Password));
            } else {
                ASSERT_EQ(inChild([&] { scene.kh.create_KHFile(scene.path, Password); }), Killed);
            }

            bool opens = false;
            const auto names = namesOnDisk(scene.path, opens);
            EXPECT_TRUE(opens);
            if (renamed) {
                EXPECT_TRUE(names.empty());
            } else {
                EXPECT_EQ(readBytes(scene.path), before);
            }
        }
    }
}
