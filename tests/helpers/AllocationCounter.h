#pragma once

#include <cstddef>

// Counts heap allocations made on the calling thread while a scope is open.
// The global operator new of the engine test binary feeds it.
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();

    std::size_t count() const;

private:
    std::size_t start;
};
