// SPDX-License-Identifier: MIT
// Linked into a test-only build of string_demo, and into no shipped program:
// makes array allocation number TRACED_STRING_FAILING_ALLOCATION (counting from
// 1) throw std::bad_alloc, so that a test can see how the demonstration ends
// when memory runs out.

#include <cstdlib>

#include "failing_allocator.h"

namespace {

bool armFailureFromEnvironment() {
    const char* const failing = std::getenv("TRACED_STRING_FAILING_ALLOCATION");
    if (failing == nullptr) {
        return false;
    }
    failArrayAllocationAfter(std::atoi(failing) - 1);
    return true;
}

const bool armed = armFailureFromEnvironment();

}  // namespace
