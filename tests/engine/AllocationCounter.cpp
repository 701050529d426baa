/*
 * Replaces the global allocation operators so every call to operator new on a thread bumps a
 * thread-local tally. An AllocationCounter snapshots that tally when constructed, and count()
 * reports how many allocations the same thread has made since then.
 */
#include "tests/helpers/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
    thread_local std::size_t allocationsOnThisThread = 0;
}

void* operator new (std::size_t size)
{
    ++allocationsOnThisThread;
    // A zero-byte request is widened to one byte so that malloc still yields a distinct non-null
    // pointer, as operator new must.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

// Array allocations go through the scalar operator, so each is counted exactly once.
void* operator new[] (std::size_t size) { return operator new (size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

AllocationCounter::AllocationCounter() : start (allocationsOnThisThread) {}
AllocationCounter::~AllocationCounter() = default;
std::size_t AllocationCounter::count() const { return allocationsOnThisThread - start; }
