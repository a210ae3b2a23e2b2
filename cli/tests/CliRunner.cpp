/*
 * Starts the program at KH_CLI_PATH as a child process, feeds its standard input and returns its
 * exit status with the text of both outputs. The shorter overloads forward to the one whose
 * callback takes a process ID. Without a callback the child reads a plain file; with one it reads
 * a pipe, and the parent polls /proc until the child blocks in a read, calls back, then writes the
 * rest. The stream files last for one call, so they are read back before it returns.
 */
#include "CliRunner.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

namespace KhCliTest {

namespace fs = std::filesystem;

TempFolder::TempFolder()
{
    std::string pattern = (fs::temp_directory_path() / "kh-cli-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
}

TempFolder::~TempFolder()
{
    // The overload with an error code does not throw on a failed removal, which in a destructor
    // would end the program.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

std::string readFile(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

namespace {

// True when the process sleeps in a read of its standard input.
bool waitsForInput(pid_t child)
{
    std::ifstream syscall("/proc/" + std::to_string(child) + "/syscall");
    std::string number;
    std::string fd;
    // The kernel shows the number of the blocking system call, then its arguments in hexadecimal.
    // On x86-64 number 0 is read, and 0x0 is descriptor 0. A missing file or a running process
    // gives no match.
    syscall >> number >> fd;
    return number == "0" && fd == "0x0";
}

}  // namespace

CliResult runCli(const std::vector<std::string>& args, const std::string& input)
{
    return runCliPausing(args, input, std::function<void(int)>{}, {});
}

CliResult runCliPausing(const std::vector<std::string>& args, const std::string& first,
                        const std::function<void()>& meanwhile, const std::string& rest)
{
    std::function<void(int)> withPid;
    // An empty callback has to stay empty: wrapped in a lambda it would count as set and select
    // the pipe.
    if (meanwhile)
        withPid = [&](int) { meanwhile(); };
    return runCliPausing(args, first, withPid, rest);
}

CliResult runCliPausing(const std::vector<std::string>& args, const std::string& first,
                        const std::function<void(int pid)>& meanwhile, const std::string& rest)
{
    // Plain files for the output streams: no pipe can fill up and block either side.
    const TempFolder streams;
    const std::string in = streams.path("in");
    const std::string out = streams.path("out");
    const std::string err = streams.path("err");
    if (!meanwhile)
        writeFile(in, first);
    int pipeFds[2] = {-1, -1};
    if (meanwhile && ::pipe(pipeFds) != 0)
        throw std::runtime_error("pipe failed");
    // Written before kh-cli starts, so that its first wait for input comes after it.
    if (meanwhile && ::write(pipeFds[1], first.data(), first.size()) != static_cast<ssize_t>(first.size()))
        throw std::runtime_error("cannot write the standard input");

    std::vector<char*> argv;
    std::string program = KH_CLI_PATH;
    argv.push_back(program.data());
    std::vector<std::string> copies(args);
    for (auto& arg : copies)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    const pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        const int inFd = meanwhile ? pipeFds[0] : ::open(in.c_str(), O_RDONLY);
        // While the child held the write end itself, its reads would never reach end of input.
        if (meanwhile)
            ::close(pipeFds[1]);
        const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // _exit leaves without running destructors, so a failed child does not delete the folder
        // the parent still uses.
        if (inFd < 0 || outFd < 0 || errFd < 0 || ::dup2(inFd, 0) < 0 || ::dup2(outFd, 1) < 0 ||
            ::dup2(errFd, 2) < 0)
            ::_exit(127);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (meanwhile) {
        ::close(pipeFds[0]);
        // Where the kernel does not show what a process waits for, the deadline ends the
        // wait, so that the test fails instead of hanging.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        bool exited = false;
        while (!waitsForInput(child) && !exited && std::chrono::steady_clock::now() < deadline) {
            exited = ::waitpid(child, &status, WNOHANG) == child;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // A child that the loop has already reaped must not be waited for again, and the callback
        // would find no process to look at.
        if (!exited) {
            meanwhile(child);
            // kh-cli may have stopped before reading the rest: its exit status tells.
            ::signal(SIGPIPE, SIG_IGN);
            [[maybe_unused]] const ssize_t written = ::write(pipeFds[1], rest.data(), rest.size());
            ::close(pipeFds[1]);
            while (::waitpid(child, &status, 0) < 0) {
            }
        } else {
            ::close(pipeFds[1]);
        }
    } else {
        while (::waitpid(child, &status, 0) < 0) {
        }
    }
    CliResult result;
    // A child ended by a signal follows the shell's convention: signal 9 gives 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = readFile(out);
    result.err = readFile(err);
    return result;
}

}  // namespace KhCliTest
