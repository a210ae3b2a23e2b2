// What kh-cli reads as a secret leaves no copy in its memory once it is done with it: the
// master password of `search FILE --prompt` is gone by the time kh-cli waits for the key.
#include "CliRunner.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define KH_UNDER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KH_UNDER_ADDRESS_SANITIZER 1
#endif
#endif

namespace KhCliTest {
namespace {

// 12 random letters and digits: short enough for a string's inline buffer, where the
// copies that no wipe of a heap buffer reaches lie.
std::string randomPassword()
{
    constexpr std::string_view Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    std::uniform_int_distribution<size_t> pick(0, Alphabet.size() - 1);
    std::string password;
    for (int i = 0; i < 12; ++i)
        password.push_back(Alphabet[pick(device)]);
    return password;
}

// The 8-byte pieces of secret that some readable mapping of process pid holds; nullopt
// when its memory cannot be read.
std::optional<std::vector<std::string>> piecesInMemory(int pid, const std::string& secret)
{
    const int mem = ::open(("/proc/" + std::to_string(pid) + "/mem").c_str(), O_RDONLY);
    if (mem < 0)
        return std::nullopt;
    std::vector<std::string> found;
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::string line;
    std::string chunk;
    while (std::getline(maps, line)) {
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
        for (size_t at = 0; at + 8 <= secret.size(); ++at) {
            const std::string piece = secret.substr(at, 8);
            if (bytes.find(piece) != std::string_view::npos)
                found.push_back(piece + " in " + line);
        }
    }
    ::close(mem);
    return found;
}

TEST(SecretMemoryTest, TheMasterPasswordLeavesNoCopyOnceTheFileIsOpen)
{
#ifdef KH_UNDER_ADDRESS_SANITIZER
    // Its shadow memory reserves terabytes of readable address space, and its allocator
    // keeps freed blocks aside unwiped: the scan means something only without it.
    GTEST_SKIP() << "the memory scan runs in the build without AddressSanitizer";
#endif
    const TempFolder folder;
    const std::string file = folder.path("a.kh");
    const std::string password = randomPassword();
    ASSERT_EQ(runCli({"create", file}, password + "\n" + password + "\n").status, 0);
    ASSERT_EQ(runCli({"add", file, "--kind", "Pins", "--name", "door", "--prompt", "secret-code"},
                     password + "\n" + "4711-door\n")
                  .status,
              0);

    std::optional<std::vector<std::string>> left;
    const CliResult result = runCliPausing(
        {"search", file, "--prompt"}, password + "\n", [&](int pid) { left = piecesInMemory(pid, password); },
        "door\n");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("door"), std::string::npos);
    if (!left)
        GTEST_SKIP() << "kh-cli cannot dump core, so reading its memory takes CAP_SYS_PTRACE (run as root)";
    for (const std::string& piece : *left)
        ADD_FAILURE() << "a piece of the master password is still in kh-cli's memory: " << piece;
}

}  // namespace
}  // namespace KhCliTest
