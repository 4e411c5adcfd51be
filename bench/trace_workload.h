// SPDX-License-Identifier: MIT
// The work the benchmarks measure: one append of an n-character String to an
// (n-1)-character one, and, to compare it with, the same trace bytes written
// line by line through std::cout with no String involved.

#ifndef TRACED_STRING_BENCH_TRACE_WORKLOAD_H
#define TRACED_STRING_BENCH_TRACE_WORKLOAD_H

#include <traced_string/String.h>

#include <memory>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "cout_redirect.h"

namespace bench {

// Where std::cout's output goes while a measurement runs.
enum class Sink {
    kNullBuffer,  // a stream buffer that discards everything
    kDevNull,     // a file buffer writing to /dev/null
    kStdout,      // std::cout as the program started with it: the process's standard output
};

// Sends std::cout to `sink` while it exists; then flushes it and restores it.
class SinkScope {
public:
    explicit SinkScope(Sink sink);
    ~SinkScope();
    SinkScope(const SinkScope&) = delete;
    SinkScope& operator=(const SinkScope&) = delete;

private:
    std::unique_ptr<std::streambuf> buffer_;  // null for kStdout
    CoutRedirect redirect_;
};

// The two Strings of the append measured for operand length `n`: a target of
// n - 1 characters and an operand of n characters.
struct AppendOperands {
    explicit AppendOperands(unsigned short n);

    std::string targetText;
    String operand;
};

// The trace the append of `operands` writes, byte for byte, split into lines
// that point into `bytes`.
struct RecordedTrace {
    explicit RecordedTrace(const AppendOperands& operands);

    std::string bytes;
    std::vector<std::string_view> lines;
};

// Appends `operand` to `target`: the String's own work and its trace.
void measuredAppend(String& target, const String& operand);

// Writes `lines` one by one through std::cout.
void measuredLines(const std::vector<std::string_view>& lines);

}  // namespace bench

#endif  // TRACED_STRING_BENCH_TRACE_WORKLOAD_H
