// SPDX-License-Identifier: MIT
#include "trace_capture.h"

#include "trace_difference.h"

::testing::AssertionResult traceEquals(const char* actualExpression, const char* expectedExpression,
                                       const std::string& actual, const std::string& expected) {
    if (actual == expected) {
        return ::testing::AssertionSuccess();
    }
    // EXPECT_PRED_FORMAT2 passes the source text of both arguments along with their values. The
    // traces differ here, so the description is never empty.
    return ::testing::AssertionFailure()
           << actualExpression << " differs from " << expectedExpression << ", "
           << describeTraceDifference(actual, expected);
}
