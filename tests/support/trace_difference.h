// SPDX-License-Identifier: MIT
// Where two traces first differ, told line by line: traces run to hundreds of
// thousands of lines, so the whole texts are no use in a failure message.

#ifndef TRACED_STRING_TESTS_SUPPORT_TRACE_DIFFERENCE_H
#define TRACED_STRING_TESTS_SUPPORT_TRACE_DIFFERENCE_H

#include <string>

// For two different traces: the number of the first line where they differ,
// both versions of that line, and both sizes. For equal traces: "".
std::string describeTraceDifference(const std::string& actual, const std::string& expected);

#endif  // TRACED_STRING_TESTS_SUPPORT_TRACE_DIFFERENCE_H
