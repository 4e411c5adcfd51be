// SPDX-License-Identifier: MIT
// Test support: array allocations that fail on request.
//
// The test program replaces the global operator new[] so that a test can make
// one array allocation throw std::bad_alloc, as an exhausted heap would.

#ifndef TRACED_STRING_TESTS_SUPPORT_FAILING_ALLOCATOR_H
#define TRACED_STRING_TESTS_SUPPORT_FAILING_ALLOCATOR_H

// Lets the next `successes` calls of operator new[] allocate, and makes the
// one after them throw std::bad_alloc; the calls after that allocate again.
void failArrayAllocationAfter(int successes);

// Makes the next call of operator new[] throw std::bad_alloc.
inline void failNextArrayAllocation() { failArrayAllocationAfter(0); }

// Stops a failure requested above from happening.
void cancelArrayAllocationFailure();

#endif  // TRACED_STRING_TESTS_SUPPORT_FAILING_ALLOCATOR_H
