// SPDX-License-Identifier: MIT
// Counting the explorer's array allocations: the String library allocates only
// with new[], so these are the Strings' allocations. The explorer replaces the
// global operator new[] and operator delete[] with ones that count while
// counting is on; a program linking the explorer must not replace them too.

#ifndef TRACED_STRING_EXPLORE_ALLOCATION_COUNTER_H
#define TRACED_STRING_EXPLORE_ALLOCATION_COUNTER_H

#include <cstdint>

namespace explore {

struct AllocationCount {
    std::uint64_t calls = 0;
    std::uint64_t bytes = 0;
};

// The new[] calls counted so far, and the bytes they asked for.
AllocationCount countedArrayAllocations();

// Counts new[] calls while it lives; does not nest.
class ArrayAllocationCounting {
public:
    ArrayAllocationCounting();
    ~ArrayAllocationCounting();
    ArrayAllocationCounting(const ArrayAllocationCounting&) = delete;
    ArrayAllocationCounting& operator=(const ArrayAllocationCounting&) = delete;
};

}  // namespace explore

#endif  // TRACED_STRING_EXPLORE_ALLOCATION_COUNTER_H
