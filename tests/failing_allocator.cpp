/*
 * Replaces the global array new and delete with malloc and free, so that a flag can make one
 * allocation throw.
 */
#include "failing_allocator.h"

#include <cstdlib>
#include <new>

namespace {

bool failNext = false;

}  // namespace

void failNextArrayAllocation() { failNext = true; }

void* operator new[](std::size_t size) {
    if (failNext) {
        failNext = false;
        throw std::bad_alloc();
    }
    // malloc(0) may return null, which would pass for exhaustion.
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
        return block;
    }
    throw std::bad_alloc();
}

void operator delete[](void* block) noexcept { std::free(block); }

void operator delete[](void* block, std::size_t /*size*/) noexcept { std::free(block); }
