// The largest single allocation while a watch lives: replaces the global operator new
// of the test executable.
#include "TestSupport.h"

#include <atomic>
#include <cstdlib>
#include <new>

// The replacement pair below allocates with malloc and frees with free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace khtest {

namespace {

std::atomic<bool> watching{false};
std::atomic<size_t> largestRequest{0};

}  // namespace

AllocationWatch::AllocationWatch()
{
    largestRequest = 0;
    watching = true;
}

AllocationWatch::~AllocationWatch()
{
    watching = false;
}

size_t AllocationWatch::largest() const
{
    return largestRequest;
}

}  // namespace khtest

void* operator new(size_t size)
{
    if (khtest::watching) {
        size_t seen = khtest::largestRequest;
        while (size > seen && !khtest::largestRequest.compare_exchange_weak(seen, size)) {
        }
    }
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

// The library's own nothrow requests (a stable sort's buffer) come back through the sized
// delete above, so they must come from malloc too.
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    try {
        return operator new(size);
    } catch (...) {
        return nullptr;
    }
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}
