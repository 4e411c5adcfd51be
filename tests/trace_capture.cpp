#include "trace_capture.h"

#include <iostream>

#include "trace_difference.h"

TraceTest::TraceTest() : original_(std::cout.rdbuf(captured_.rdbuf())) {}

TraceTest::~TraceTest() { std::cout.rdbuf(original_); }

std::string TraceTest::takeTrace() {
    std::string trace = captured_.str();
    captured_.str("");
    return trace;
}

::testing::AssertionResult traceEquals(const char* actualExpression, const char* expectedExpression,
                                       const std::string& actual, const std::string& expected) {
    if (actual == expected) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << actualExpression << " differs from " << expectedExpression << ", "
           << describeTraceDifference(actual, expected);
}
