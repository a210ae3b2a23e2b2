// Memory for secrets (keys, key schedules, deciphered texts): blocks of one region that
// is set up when the first secret needs it, locked into RAM so that it never reaches swap,
// and left out of core dumps. A block is wiped when it goes back. Where the system refuses
// to lock (RLIMIT_MEMLOCK), the region stays unlocked but still out of core dumps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace QX_KH::crypto {

// Overwrites n bytes at p with zeros in a way the compiler cannot drop. A build made to
// show that the memory test can fail (KEYHOLD_TEST_NO_WIPES) leaves the bytes as they are.
void wipe(void* p, size_t n) noexcept;

// Memory for a secret, aligned for any scalar; throws std::bad_alloc.
void* secretAllocate(size_t bytes);
// Wipes and gives back a block of secretAllocate; bytes is the size it was asked for.
void secretFree(void* p, size_t bytes) noexcept;

// What the pool holds now, for tests and benchmarks.
struct SecretPoolState {
    bool setUp = false;        // the region exists (a secret was handled)
    bool locked = false;       // it is locked into RAM
    const void* region = nullptr;
    size_t capacity = 0;       // bytes of the region
    size_t inUse = 0;          // bytes handed out from it
};
SecretPoolState secretPoolState();

template <class T>
struct SecureAllocator {
    using value_type = T;
    SecureAllocator() noexcept = default;
    template <class U>
    SecureAllocator(const SecureAllocator<U>&) noexcept
    {
    }
    T* allocate(size_t n) { return static_cast<T*>(secretAllocate(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { secretFree(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const SecureAllocator<U>&) const noexcept
    {
        return true;
    }
};

using SecureBytes = std::vector<uint8_t, SecureAllocator<uint8_t>>;
using SecureString = std::basic_string<char, std::char_traits<char>, SecureAllocator<char>>;

// Objects that hold keys inline (key schedules, subkeys) take their own memory from the pool.
struct InSecretPool {
    static void* operator new(size_t bytes) { return secretAllocate(bytes); }
    static void operator delete(void* p, size_t bytes) noexcept { secretFree(p, bytes); }
};

}  // namespace QX_KH::crypto
