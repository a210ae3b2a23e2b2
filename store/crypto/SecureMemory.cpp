#include "crypto/SecureMemory.h"

#include <botan/mem_ops.h>

#include <array>
#include <cstring>
#include <mutex>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define KH_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KH_LEAK_CHECKED 1
#endif
#if defined(KH_LEAK_CHECKED)
#include <sanitizer/lsan_interface.h>
#endif

#include <sys/mman.h>
#include <unistd.h>

namespace QX_KH::crypto {

void wipe(void* p, size_t n) noexcept
{
#if defined(KEYHOLD_TEST_NO_WIPES)
    (void)p;
    (void)n;
#else
    if (p != nullptr && n > 0)
        Botan::secure_scrub_memory(p, n);
#endif
}

namespace {

// Enough for the keys, key schedules and scratch buffers of a few open files; a bigger
// block (a batch of many texts) gets a mapping of its own with the same protections.
constexpr size_t RegionBytes = 512 * 1024;
constexpr size_t Unit = 64;
constexpr size_t Units = RegionBytes / Unit;
constexpr size_t LargestPooled = RegionBytes / 8;

size_t pageSize()
{
    static const size_t size = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    return size;
}

// Locked when the system lets us, never in a core dump; false when even the mapping fails.
void* mapSecret(size_t bytes, bool& locked)
{
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
#if defined(MADV_DONTDUMP)
    ::madvise(p, bytes, MADV_DONTDUMP);
#endif
    locked = ::mlock(p, bytes) == 0;
#if defined(KH_LEAK_CHECKED)
    // Objects in the pool point to the heap; the leak checker must look there too.
    __lsan_register_root_region(p, bytes);
#endif
    return p;
}

void unmapSecret(void* p, size_t bytes)
{
#if defined(KH_LEAK_CHECKED)
    __lsan_unregister_root_region(p, bytes);
#endif
    ::munmap(p, bytes);
}

class Pool {
public:
    static Pool& instance()
    {
        // Never destroyed: objects with static storage may give blocks back after main.
        static Pool* pool = new Pool;
        return *pool;
    }

    void* allocate(size_t bytes)
    {
        if (bytes == 0)
            bytes = 1;
        const size_t units = (bytes + Unit - 1) / Unit;
        if (bytes <= LargestPooled) {
            const std::lock_guard lock(mutex_);
            if (setUp()) {
                const size_t first = findRun(units);
                if (first != NotFound) {
                    mark(first, units, true);
                    inUse_ += units * Unit;
                    // Blocks come back wiped, but not in a build without wipes.
                    std::memset(region_ + first * Unit, 0, units * Unit);
                    return region_ + first * Unit;
                }
            }
        }
        bool locked = false;
        void* p = mapSecret(roundToPages(bytes), locked);
        if (p == nullptr)
            throw std::bad_alloc();
        return p;
    }

    void free(void* p, size_t bytes) noexcept
    {
        if (p == nullptr)
            return;
        if (bytes == 0)
            bytes = 1;
        wipe(p, bytes);
        auto* const at = static_cast<uint8_t*>(p);
        {
            const std::lock_guard lock(mutex_);
            if (region_ != nullptr && at >= region_ && at < region_ + RegionBytes) {
                const size_t units = (bytes + Unit - 1) / Unit;
                mark(static_cast<size_t>(at - region_) / Unit, units, false);
                inUse_ -= units * Unit;
                return;
            }
        }
        unmapSecret(p, roundToPages(bytes));
    }

    SecretPoolState state()
    {
        const std::lock_guard lock(mutex_);
        return {region_ != nullptr, locked_, region_, region_ != nullptr ? RegionBytes : 0, inUse_};
    }

private:
    static constexpr size_t NotFound = ~size_t{0};

    static size_t roundToPages(size_t bytes) { return (bytes + pageSize() - 1) / pageSize() * pageSize(); }

    // Maps the region at the first block asked for, not at start: a run that never
    // handles a secret pays nothing.
    bool setUp()
    {
        if (region_ == nullptr && !failed_) {
            region_ = static_cast<uint8_t*>(mapSecret(RegionBytes, locked_));
            failed_ = region_ == nullptr;
        }
        return region_ != nullptr;
    }

    bool used(size_t unit) const { return (used_[unit / 64] >> (unit % 64)) & 1; }

    void mark(size_t first, size_t count, bool taken)
    {
        for (size_t unit = first; unit < first + count; ++unit) {
            const uint64_t bit = uint64_t{1} << (unit % 64);
            used_[unit / 64] = taken ? used_[unit / 64] | bit : used_[unit / 64] & ~bit;
        }
    }

    size_t findRun(size_t count) const
    {
        size_t run = 0;
        for (size_t unit = 0; unit < Units; ++unit) {
            if (unit % 64 == 0 && used_[unit / 64] == ~uint64_t{0}) {
                run = 0;
                unit += 63;
                continue;
            }
            if (used(unit)) {
                run = 0;
            } else if (++run == count) {
                return unit + 1 - count;
            }
        }
        return NotFound;
    }

    std::mutex mutex_;
    uint8_t* region_ = nullptr;
    bool locked_ = false;
    bool failed_ = false;
    size_t inUse_ = 0;
    std::array<uint64_t, Units / 64> used_{};
};

}  // namespace

void* secretAllocate(size_t bytes)
{
    return Pool::instance().allocate(bytes);
}

void secretFree(void* p, size_t bytes) noexcept
{
    Pool::instance().free(p, bytes);
}

SecretPoolState secretPoolState()
{
    return Pool::instance().state();
}

}  // namespace QX_KH::crypto

// Botan keeps its own secrets (key schedules, MAC states, the keys its KDFs return) in
// memory from these two functions, which by default come from a pool that maps, guards and
// locks 128 pages one by one the first time any of them is needed (some 11 ms at every
// start of kh-cli). Defining them here puts Botan's secrets in the secret pool above: one
// region, set up only when a secret first arrives. They replace the whole of Botan's
// mem_ops object (so the static link never pulls it in), and a shared libbotan reaches
// them through its own symbol lookups, the store's library coming first.
namespace Botan {

void* allocate_memory(size_t elems, size_t elem_size)
{
    if (elems == 0 || elem_size == 0)
        return nullptr;
    if (elems > SIZE_MAX / elem_size)
        throw std::bad_alloc();
    return QX_KH::crypto::secretAllocate(elems * elem_size);
}

void deallocate_memory(void* p, size_t elems, size_t elem_size)
{
    QX_KH::crypto::secretFree(p, elems * elem_size);
}

void initialize_allocator() {}

uint8_t ct_compare_u8(const uint8_t x[], const uint8_t y[], size_t len)
{
    volatile uint8_t difference = 0;
    for (size_t i = 0; i != len; ++i)
        difference = difference | static_cast<uint8_t>(x[i] ^ y[i]);
    // 0xFF when every byte matched, 0x00 otherwise, without a branch on the bytes.
    const uint32_t zero = static_cast<uint32_t>(difference);
    return static_cast<uint8_t>(((zero - 1) >> 8) & 0xFF);
}

}  // namespace Botan
