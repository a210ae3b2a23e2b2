// The master password typed at a terminal: prompted, never echoed.
#include <gtest/gtest.h>

#include "CliRunner.h"

#include <fstream>
#include <sstream>

#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace KhCliTest {
namespace {

// Reads from the terminal's master side until the text has appeared or it ends.
std::string readUntil(int fd, const std::string& wanted, std::string& all)
{
    for (;;) {
        if (all.find(wanted) != std::string::npos)
            return all;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20000) <= 0)
            return all;
        char buffer[256];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return all;
        all.append(buffer, static_cast<size_t>(n));
    }
}

// The soft and hard core size limits of a running process, as "soft hard".
std::string coreLimitOf(pid_t pid)
{
    std::ifstream limits("/proc/" + std::to_string(pid) + "/limits");
    const std::string label = "Max core file size";
    std::string line;
    while (std::getline(limits, line)) {
        if (line.rfind(label, 0) != 0)
            continue;
        std::istringstream fields(line.substr(label.size()));
        std::string soft, hard;
        fields >> soft >> hard;
        return soft + " " + hard;
    }
    return {};
}

TEST(TerminalTest, MasterPasswordIsReadWithoutEchoByAProcessThatCannotDumpCore)
{
    const TempFolder folder;
    const std::string file = folder.path("t.kh");
    ASSERT_EQ(runCli({"create", file}, "typed-secret\ntyped-secret\n").status, 0);

    int master = -1;
    const pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Core dumps allowed as far as this machine lets us, so that the client must forbid them itself.
        rlimit core{};
        if (::getrlimit(RLIMIT_CORE, &core) == 0) {
            core.rlim_cur = core.rlim_max;
            ::setrlimit(RLIMIT_CORE, &core);
        }
        ::execl(KH_CLI_PATH, KH_CLI_PATH, "info", file.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    std::string seen;
    readUntil(master, "Master password: ", seen);
    ASSERT_NE(seen.find("Master password: "), std::string::npos) << seen;
    EXPECT_EQ(coreLimitOf(child), "0 0");
    const std::string typed = "typed-secret\n";
    ASSERT_EQ(::write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    readUntil(master, "Expired secret codes", seen);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(master);

    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << seen;
    EXPECT_NE(seen.find("Accounts: 0"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("typed-secret"), std::string::npos) << seen;
}

}  // namespace
}  // namespace KhCliTest
