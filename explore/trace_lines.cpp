#include "trace_lines.h"

#include <array>
#include <cstring>
#include <stdexcept>

namespace explore {
namespace {

// The operations whose trace text has each length, for a dispatch on the
// length first and a comparison with at most a few texts after it.
class TraceTexts {
public:
    TraceTexts() {
        for (int i = 0; i < String::kOperationCount; ++i) {
            const auto operation = static_cast<String::Operation>(i);
            const std::size_t length = String::traceText(operation).size();
            if (length >= byLength_.size()) {
                throw std::logic_error("a trace text longer than the explorer expects");
            }
            byLength_[length].push_back(operation);
        }
    }

    // The operation whose text is `line` (its '\n' included).
    String::Operation operationOf(std::string_view line) const {
        if (line.size() < byLength_.size()) {
            for (const String::Operation operation : byLength_[line.size()]) {
                if (String::traceText(operation) == line) {
                    return operation;
                }
            }
        }
        throw std::logic_error("output taken for a trace line is no trace text");
    }

private:
    std::array<std::vector<String::Operation>, 128> byLength_;
};

}  // namespace

void countTraceLines(std::string_view bytes, Cost& cost) {
    static const TraceTexts texts;
    while (!bytes.empty()) {
        const void* newline = std::memchr(bytes.data(), '\n', bytes.size());
        if (newline == nullptr) {
            throw std::logic_error("output taken for a trace line does not end a line");
        }
        const auto length =
            static_cast<std::size_t>(static_cast<const char*>(newline) - bytes.data()) + 1;
        const String::Operation operation = texts.operationOf(bytes.substr(0, length));
        ++cost.calls[static_cast<std::size_t>(operation)];
        ++cost.traceLines;
        bytes.remove_prefix(length);
    }
}

}  // namespace explore
