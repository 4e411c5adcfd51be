// SPDX-License-Identifier: MIT
#include "trace_difference.h"

#include <algorithm>
#include <iterator>

namespace {

// The line of `trace` that starts at `offset`, or a note that the trace has ended.
std::string lineAt(const std::string& trace, std::size_t offset) {
    // Reached when one trace is the beginning of the other and stops right after a newline.
    if (offset >= trace.size()) {
        return "(end of trace)";
    }
    const std::size_t end = trace.find('\n', offset);
    return trace.substr(offset, end == std::string::npos ? std::string::npos : end - offset);
}

}  // namespace

std::string describeTraceDifference(const std::string& actual, const std::string& expected) {
    if (actual == expected) {
        return "";
    }
    // Given both ends, mismatch stops at the end of the shorter trace.
    const auto mismatch =
        std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    // Searches backwards for the newline before the mismatch; base() is the position just after
    // it, or the beginning if there is none. For "a\nbc" against "a\nbd" the mismatch is at 3, so
    // lineStart is 2 and lineNumber is 2.
    const auto lineBegin =
        std::find(std::make_reverse_iterator(mismatch.first), actual.rend(), '\n').base();
    const auto lineStart = static_cast<std::size_t>(lineBegin - actual.begin());
    const auto lineNumber = std::count(actual.begin(), lineBegin, '\n') + 1;
    return "first difference at line " + std::to_string(lineNumber) +
           ":\n  actual:   " + lineAt(actual, lineStart) +
           "\n  expected: " + lineAt(expected, lineStart) + "\n  (" +
           std::to_string(actual.size()) + " bytes against " + std::to_string(expected.size()) +
           ")";
}
