// SPDX-License-Identifier: MIT
#include "trace_workload.h"

#include <fstream>
#include <iostream>
#include <stdexcept>

#include "stream_buffers.h"

namespace bench {

namespace {

// The stream buffer for `sink`, or null to keep std::cout's own.
std::unique_ptr<std::streambuf> makeBuffer(Sink sink) {
    switch (sink) {
        case Sink::kNullBuffer:
            return std::make_unique<DiscardingBuffer>();
        case Sink::kDevNull: {
            auto file = std::make_unique<std::filebuf>();
            if (file->open("/dev/null", std::ios::out) == nullptr) {
                // Thrown while buffer_ is being initialised, before redirect_ exists, so std::cout
                // is left as it was.
                throw std::runtime_error("cannot open /dev/null");
            }
            return file;
        }
        case Sink::kStdout:
            break;
    }
    return nullptr;
}

}  // namespace

// buffer_ has to be declared before redirect_, which is built from it. For kStdout it is null, and
// redirect_ is given the buffer std::cout already has.
SinkScope::SinkScope(Sink sink)
    : buffer_(makeBuffer(sink)), redirect_(buffer_ ? *buffer_ : *std::cout.rdbuf()) {}

// Flushes before the members are destroyed, while the sink's buffer still exists to take the last
// bytes.
SinkScope::~SinkScope() { std::cout.flush(); }

// n must be at least 1: at 0, n - 1U would wrap to the largest unsigned value.
AppendOperands::AppendOperands(unsigned short n)
    : targetText(n - 1U, 'a'), operand(std::string(n, 'b').c_str()) {}

RecordedTrace::RecordedTrace(const AppendOperands& operands) {
    {
        CaptureBuffer captured;
        const CoutRedirect redirect(captured);
        String target(operands.targetText.c_str());
        // Drops the trace of target's construction. take() runs before target is destroyed, so
        // bytes holds the append's lines alone.
        captured.clear();
        target += operands.operand;
        bytes = captured.take();
    }

    std::string_view rest = bytes;
    while (!rest.empty()) {
        // The + 1 keeps the newline in its line. The trace must end in one, since npos + 1 is 0
        // and would remove nothing.
        const std::size_t length = rest.find('\n') + 1;
        lines.push_back(rest.substr(0, length));
        rest.remove_prefix(length);
    }
}

// Not inlined, so that an instruction counter can be limited to exactly these calls.
__attribute__((noinline)) void measuredAppend(String& target, const String& operand) {
    target += operand;
}

__attribute__((noinline)) void measuredLines(const std::vector<std::string_view>& lines) {
    for (const std::string_view line : lines) {
        std::cout.write(line.data(), static_cast<std::streamsize>(line.size()));
    }
}

}  // namespace bench
