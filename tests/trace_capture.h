// SPDX-License-Identifier: MIT
// Test support: capturing what String operations write to std::cout.

#ifndef TRACED_STRING_TESTS_TRACE_CAPTURE_H
#define TRACED_STRING_TESTS_TRACE_CAPTURE_H

#include <gtest/gtest.h>
#include <traced_string/String.h>

#include <string>

#include "cout_redirect.h"
#include "stream_buffers.h"
#include "string_bytes.h"

// Sends std::cout to a string for the lifetime of each test. Strings under
// test live in the test body, so their destructor lines are captured too.
class TraceTest : public ::testing::Test {
protected:
    // Returns what was written to std::cout since the previous call and forgets it.
    std::string takeTrace() { return captured_.take(); }

    // How many times std::cout was flushed (its buffer synchronised) so far.
    int flushes() const { return captured_.syncs(); }

private:
    CaptureBuffer captured_;
    CoutRedirect redirect_{captured_};
};

// Compares two traces and, when they differ, reports the first line where they do.
::testing::AssertionResult traceEquals(const char* actualExpression, const char* expectedExpression,
                                       const std::string& actual, const std::string& expected);

#define EXPECT_TRACE_EQ(actual, expected) EXPECT_PRED_FORMAT2(traceEquals, actual, expected)

#endif  // TRACED_STRING_TESTS_TRACE_CAPTURE_H
