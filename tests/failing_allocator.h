// Test support: array allocations that fail on request.
//
// The test program replaces the global operator new[] so that a test can make
// the next array allocation throw std::bad_alloc, as an exhausted heap would.

#ifndef TRACED_STRING_TESTS_FAILING_ALLOCATOR_H
#define TRACED_STRING_TESTS_FAILING_ALLOCATOR_H

// Makes the next call of operator new[] in this program throw std::bad_alloc;
// the calls after it allocate as usual.
void failNextArrayAllocation();

#endif  // TRACED_STRING_TESTS_FAILING_ALLOCATOR_H
