// SPDX-License-Identifier: MIT
#include "failing_allocator.h"

#include <cstdlib>
#include <new>

namespace {

// How many array allocations succeed before one fails; negative: none fails.
int successesBeforeFailure = -1;

}  // namespace

void failArrayAllocationAfter(int successes) { successesBeforeFailure = successes; }

void cancelArrayAllocationFailure() { successesBeforeFailure = -1; }

void* operator new[](std::size_t size) {
    if (successesBeforeFailure == 0) {
        // Disarmed before the throw, so one request gives one failure: after
        // failArrayAllocationAfter(2), two calls take the count to 1 and 0, the third throws and
        // the fourth allocates again.
        successesBeforeFailure = -1;
        throw std::bad_alloc();
    }
    if (successesBeforeFailure > 0) {
        --successesBeforeFailure;
    }
    // malloc(0) may return null, which would pass for exhaustion here.
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
        return block;
    }
    throw std::bad_alloc();
}

void operator delete[](void* block) noexcept { std::free(block); }

void operator delete[](void* block, std::size_t /*size*/) noexcept { std::free(block); }
