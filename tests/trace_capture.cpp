#include "trace_capture.h"

#include <algorithm>
#include <iostream>

TraceTest::TraceTest() : original_(std::cout.rdbuf(captured_.rdbuf())) {}

TraceTest::~TraceTest() { std::cout.rdbuf(original_); }

std::string TraceTest::takeTrace() {
    std::string trace = captured_.str();
    captured_.str("");
    return trace;
}

std::string bytesOf(const String& s) {
    std::ostringstream discarded;
    std::streambuf* const capture = std::cout.rdbuf(discarded.rdbuf());
    std::string bytes;
    for (int i = 0; i <= s.getLength(); ++i) {
        bytes += s[static_cast<unsigned short>(i)];
    }
    std::cout.rdbuf(capture);
    return bytes;
}

std::string terminated(const std::string& text) { return text + '\0'; }

namespace {

// The line of `trace` that starts at `offset`, or a note that the trace has ended.
std::string lineAt(const std::string& trace, std::size_t offset) {
    if (offset >= trace.size()) {
        return "(end of trace)";
    }
    const std::size_t end = trace.find('\n', offset);
    return trace.substr(offset, end == std::string::npos ? std::string::npos : end - offset);
}

}  // namespace

::testing::AssertionResult traceEquals(const char* actualExpression, const char* expectedExpression,
                                       const std::string& actual, const std::string& expected) {
    if (actual == expected) {
        return ::testing::AssertionSuccess();
    }
    const auto mismatch =
        std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    const auto lineStart = static_cast<std::size_t>(
        std::find(std::make_reverse_iterator(mismatch.first), actual.rend(), '\n').base() -
        actual.begin());
    const auto lineNumber = std::count(actual.begin(), actual.begin() + lineStart, '\n') + 1;
    return ::testing::AssertionFailure()
           << actualExpression << " differs from " << expectedExpression << " at line "
           << lineNumber << ":\n  actual:   " << lineAt(actual, lineStart)
           << "\n  expected: " << lineAt(expected, lineStart) << "\n  (" << actual.size()
           << " bytes against " << expected.size() << ")";
}
