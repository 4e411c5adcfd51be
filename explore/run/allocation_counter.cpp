// SPDX-License-Identifier: MIT
#include <explore/run/allocation_counter.h>

#include <cstddef>
#include <cstdlib>
#include <new>

namespace explore {
namespace {

// The counting state, global because the global operator new[] below updates it.
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables)
bool counting = false;
AllocationCount counted;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

}  // namespace

AllocationCount countedArrayAllocations() { return counted; }

ArrayAllocationCounting::ArrayAllocationCounting() {
    counted = {};
    counting = true;
}

ArrayAllocationCounting::~ArrayAllocationCounting() { counting = false; }

}  // namespace explore

void* operator new[](std::size_t size) {
    if (explore::counting) {
        ++explore::counted.calls;
        explore::counted.bytes += size;
    }
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
        return block;
    }
    throw std::bad_alloc();
}

void operator delete[](void* block) noexcept { std::free(block); }

void operator delete[](void* block, std::size_t /*size*/) noexcept { std::free(block); }
