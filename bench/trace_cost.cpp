// SPDX-License-Identifier: MIT
// Runs one measured workload once, for an instruction counter:
//   trace_cost append N [SINK]   appends an N-character String to an (N-1)-character one
//   trace_cost lines N [SINK]    writes the same trace bytes line by line, without a String
// SINK is where std::cout goes: null (a discarding stream buffer, the default),
// devnull (a file buffer on /dev/null) or stdout (the standard output as given).
// Count only the measured call with
//   valgrind --tool=callgrind --toggle-collect='*measuredAppend*' trace_cost append N

#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include "trace_workload.h"

namespace {

std::optional<bench::Sink> sinkNamed(const std::string& name) {
    if (name == "null") {
        return bench::Sink::kNullBuffer;
    }
    if (name == "devnull") {
        return bench::Sink::kDevNull;
    }
    if (name == "stdout") {
        return bench::Sink::kStdout;
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    const char* const usage =
        "usage: trace_cost append|lines N [null|devnull|stdout] (N from 1 to 32768)\n";
    if (argc != 3 && argc != 4) {
        std::cerr << usage;
        return EXIT_FAILURE;
    }
    const std::string what = argv[1];
    const long n = std::strtol(argv[2], nullptr, 10);
    const std::optional<bench::Sink> sink = sinkNamed(argc == 4 ? argv[3] : "null");
    if ((what != "append" && what != "lines") || n < 1 || n > 32768 || !sink) {
        std::cerr << usage;
        return EXIT_FAILURE;
    }

    const bench::SinkScope scope(*sink);
    const bench::AppendOperands operands(static_cast<unsigned short>(n));
    const bench::RecordedTrace trace(operands);
    if (what == "append") {
        String target(operands.targetText.c_str());
        bench::measuredAppend(target, operands.operand);
    } else {
        bench::measuredLines(trace.lines);
    }
    return EXIT_SUCCESS;
}
