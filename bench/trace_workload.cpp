#include "trace_workload.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

namespace bench {

namespace {

class NullBuffer : public std::streambuf {
protected:
    std::streamsize xsputn(const char* /*bytes*/, std::streamsize count) override { return count; }
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
};

// The stream buffer for `sink`, or null to keep std::cout's own.
std::unique_ptr<std::streambuf> makeBuffer(Sink sink) {
    switch (sink) {
        case Sink::kNullBuffer:
            return std::make_unique<NullBuffer>();
        case Sink::kDevNull: {
            auto file = std::make_unique<std::filebuf>();
            if (file->open("/dev/null", std::ios::out) == nullptr) {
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

SinkScope::SinkScope(Sink sink)
    : buffer_(makeBuffer(sink)),
      original_(buffer_ ? std::cout.rdbuf(buffer_.get()) : std::cout.rdbuf()) {}

SinkScope::~SinkScope() {
    std::cout.flush();
    std::cout.rdbuf(original_);
}

AppendOperands::AppendOperands(unsigned short n)
    : targetText(n - 1U, 'a'), operand(std::string(n, 'b').c_str()) {}

RecordedTrace::RecordedTrace(const AppendOperands& operands) {
    std::ostringstream captured;
    std::streambuf* const original = std::cout.rdbuf(captured.rdbuf());
    {
        String target(operands.targetText.c_str());
        captured.str("");
        target += operands.operand;
        bytes = captured.str();
    }
    std::cout.rdbuf(original);

    std::string_view rest = bytes;
    while (!rest.empty()) {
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
