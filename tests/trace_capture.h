// Test support: capturing what String operations write to std::cout.

#ifndef TRACED_STRING_TESTS_TRACE_CAPTURE_H
#define TRACED_STRING_TESTS_TRACE_CAPTURE_H

#include <gtest/gtest.h>
#include <traced_string/String.h>

#include <iosfwd>
#include <sstream>
#include <string>

#include "string_bytes.h"

// Sends std::cout to a string for the lifetime of each test. Strings under
// test live in the test body, so their destructor lines are captured too.
class TraceTest : public ::testing::Test {
protected:
    TraceTest();
    ~TraceTest() override;

    // Returns what was written to std::cout since the previous call and forgets it.
    std::string takeTrace();

private:
    std::ostringstream captured_;
    std::streambuf* const original_;
};

// Compares two traces and, when they differ, reports the first line where they do.
::testing::AssertionResult traceEquals(const char* actualExpression, const char* expectedExpression,
                                       const std::string& actual, const std::string& expected);

#define EXPECT_TRACE_EQ(actual, expected) EXPECT_PRED_FORMAT2(traceEquals, actual, expected)

#endif  // TRACED_STRING_TESTS_TRACE_CAPTURE_H
