// The secret pool: Botan's own secrets and the store's land in one region that is locked
// and left out of core dumps; a block is wiped when it goes back; where locking is refused,
// the memory is still left out of core dumps.
#include "crypto/SecureMemory.h"

#include <botan/block_cipher.h>
#include <botan/secmem.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace QX_KH::crypto;

#if defined(__SANITIZE_ADDRESS__)
#define KH_UNDER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KH_UNDER_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

// The VmFlags of the mapping of this process that holds p ("" when none does).
std::string flagsOfMappingAt(const void* p)
{
    const auto at = reinterpret_cast<uintptr_t>(p);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        unsigned long begin = 0;
        unsigned long end = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx ", &begin, &end) == 2 && line.find(' ') > line.find('-'))
            inside = at >= begin && at < end;
        else if (inside && line.starts_with("VmFlags:"))
            return line + " ";
    }
    return "";
}

bool inPool(const void* p)
{
    const SecretPoolState pool = secretPoolState();
    const auto* at = static_cast<const uint8_t*>(p);
    const auto* region = static_cast<const uint8_t*>(pool.region);
    return pool.setUp && at >= region && at < region + pool.capacity;
}

}  // namespace

TEST(SecretPool, TheStoresAndBotansSecretsShareOneLockedRegionOutOfCoreDumps)
{
    SecureBytes ours(48, 1);
    Botan::secure_vector<uint8_t> botans(48, 2);
    // A block cipher's key schedule is one of Botan's own secrets.
    const auto aes = Botan::BlockCipher::create_or_throw("AES-256");
    aes->set_key(std::vector<uint8_t>(32, 3));
    Botan::secure_vector<uint8_t> encrypted(16);
    aes->encrypt(encrypted);

    EXPECT_TRUE(inPool(ours.data()));
    EXPECT_TRUE(inPool(botans.data()));
    const std::string flags = flagsOfMappingAt(ours.data());
    EXPECT_NE(flags.find(" dd "), std::string::npos) << flags;
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_MEMLOCK, &limit), 0);
#ifndef KH_UNDER_ADDRESS_SANITIZER
    // (AddressSanitizer answers mlock with success and locks nothing.)
    if (limit.rlim_cur >= 512 * 1024) {
        EXPECT_TRUE(secretPoolState().locked);
        EXPECT_NE(flags.find(" lo "), std::string::npos) << flags;
    }
#endif
}

TEST(SecretPool, BlocksAreWipedWhenTheyGoBack)
{
    // Read through the region after the vector is gone: the pool keeps the memory mapped.
    const uint8_t* where = nullptr;
    {
        SecureBytes secret(40, 0x5a);
        where = secret.data();
        ASSERT_TRUE(inPool(where));
    }
    for (size_t i = 0; i < 40; ++i)
        EXPECT_EQ(where[i], 0) << "byte " << i;
}

TEST(SecretPool, WhereLockingIsRefusedTheMemoryStaysOutOfCoreDumps)
{
    // A block too big for the region gets a mapping of its own, locked like the region;
    // with no lockable memory at all it must still come, unlocked and out of core dumps.
    const pid_t pid = ::fork();
    if (pid == 0) {
        const rlimit none{0, 0};
        if (::setrlimit(RLIMIT_MEMLOCK, &none) != 0)
            ::_exit(2);
        // Root locks whatever the limit says: run as nobody, without that privilege.
        if (::geteuid() == 0 && ::setuid(65534) != 0)
            ::_exit(2);
        SecureBytes big(4 * 1024 * 1024, 7);
        const std::string flags = flagsOfMappingAt(big.data());
        if (big[big.size() - 1] != 7 || inPool(big.data()))
            ::_exit(3);
        if (flags.find(" dd ") == std::string::npos)
            ::_exit(4);
        if (flags.find(" lo ") != std::string::npos)
            ::_exit(5);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "3: not a mapping of its own, 4: in core dumps, 5: locked";
}
