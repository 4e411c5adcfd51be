// SPDX-License-Identifier: MIT
// What a String's own code adds to the cost of writing its trace.
//
// Each benchmark appends an n-character String to an (n-1)-character one and,
// in the same iteration, writes the identical trace bytes line by line through
// std::cout without any String. The reported time is the append's; the counter
// `vs_lines` is the append's time divided by the plain writes' time, measured
// side by side so that a busy machine slows both alike.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>

#include "trace_workload.h"

namespace {

using Clock = std::chrono::steady_clock;

void appendAgainstLines(benchmark::State& state, bench::Sink sink) {
    const bench::SinkScope scope(sink);
    const auto n = static_cast<unsigned short>(state.range(0));
    const bench::AppendOperands operands(n);
    const bench::RecordedTrace trace(operands);

    Clock::duration appendTime{};
    Clock::duration linesTime{};
    for (auto _ : state) {
        auto target = std::make_unique<String>(operands.targetText.c_str());
        const auto start = Clock::now();
        bench::measuredAppend(*target, operands.operand);
        const auto appended = Clock::now();
        bench::measuredLines(trace.lines);
        const auto written = Clock::now();
        target.reset();

        appendTime += appended - start;
        linesTime += written - appended;
        state.SetIterationTime(std::chrono::duration<double>(appended - start).count());
    }
    state.counters["vs_lines"] =
        std::chrono::duration<double>(appendTime) / std::chrono::duration<double>(linesTime);
    state.counters["lines"] = static_cast<double>(trace.lines.size());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(trace.bytes.size()));
    state.SetComplexityN(n);
}

void registerSink(const char* name, bench::Sink sink) {
    benchmark::RegisterBenchmark(name, appendAgainstLines, sink)
        ->RangeMultiplier(2)
        ->Range(1024, 32768)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond)
        ->Complexity(benchmark::oN);
}

}  // namespace

int main(int argc, char** argv) {
    registerSink("AppendAgainstLines/null_buffer", bench::Sink::kNullBuffer);
    registerSink("AppendAgainstLines/dev_null", bench::Sink::kDevNull);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
