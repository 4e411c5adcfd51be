// SPDX-License-Identifier: MIT
#include <explore/run/trace_lines.h>

#include <stdexcept>

namespace explore {

// Matches raw output against a table of the trace texts to tell which operation wrote each line.
// The constructor fills the table and refuses texts under a word, because begins() reads a whole
// word at each end of a text. next() tries the table at its position and steps over the text it
// finds, and countTraceLines() calls it until the bytes run out.
TraceTexts::TraceTexts() {
    for (int i = 0; i < String::kOperationCount; ++i) {
        texts_[static_cast<std::size_t>(i)] = String::traceText(static_cast<String::Operation>(i));
        if (texts_[static_cast<std::size_t>(i)].size() < kWord) {
            throw std::logic_error("a trace text shorter than the explorer expects");
        }
    }
}

// It throws only if a trace text is shorter than a word, as none is; the
// program would then stop before main, as it should.
const TraceTexts kTraceTexts;  // NOLINT(cert-err58-cpp)

String::Operation TraceLineScanner::next() {
    const char* const at = bytes_.data() + position_;
    const std::size_t available = bytes_.size() - position_;
    const auto nextIs = [&](int operation) { return kTraceTexts.begins(at, available, operation); };
    int found = -1;
    if (nextIs(last_)) {
        found = last_;
    } else if (nextIs(beforeLast_)) {
        found = beforeLast_;
    } else {
        for (int operation = 0; operation < String::kOperationCount && found < 0; ++operation) {
            found = nextIs(operation) ? operation : -1;
        }
        if (found < 0) {
            throw std::logic_error("output taken for a trace line is no trace text");
        }
    }
    // Repeats leave both memories alone. In A, B, A, B each line from the third on is found by the
    // second test.
    if (found != last_) {
        beforeLast_ = last_;
        last_ = found;
    }
    position_ += kTraceTexts.length(found);
    return static_cast<String::Operation>(found);
}

void countTraceLines(std::string_view bytes, Cost& cost) {
    TraceLineScanner lines(bytes);
    while (!lines.done()) {
        ++cost.calls[static_cast<std::size_t>(lines.next())];
        ++cost.traceLines;
    }
}

}  // namespace explore
