// SPDX-License-Identifier: MIT
// Telling the trace lines apart: which String operation wrote each.

#ifndef TRACED_STRING_EXPLORE_TRACE_LINES_H
#define TRACED_STRING_EXPLORE_TRACE_LINES_H

#include <explore/vocabulary.h>

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace explore {

// Reads, one by one, the trace lines that make up `bytes`, which holds whole
// trace lines only, as the library writes them (String::traceText). Since
// every trace text ends with the only '\n' it has, each line is the one text
// that the bytes at hand begin with; the scanner tries the last two texts it
// found first, as traces run in long repeats. Bytes that are not trace lines
// are a fault of the explorer's own and raise std::logic_error.
class TraceLineScanner {
public:
    explicit TraceLineScanner(std::string_view bytes) : bytes_(bytes) {}

    bool done() const { return position_ == bytes_.size(); }

    // The operation whose line comes next, stepping over it.
    String::Operation next();

private:
    std::string_view bytes_;
    std::size_t position_ = 0;
    int last_ = 0;
    int beforeLast_ = 0;
};

// Adds to `cost` the trace lines in `bytes`, as TraceLineScanner reads them:
// one count per line and one call of the operation that wrote it.
void countTraceLines(std::string_view bytes, Cost& cost);

// Calls visit(piece, printed) for each piece of `span` of the results' raw
// output in order: what `std::cout <<` printed (printed true), and the trace
// lines between (printed false).
template <typename Visit>
void forEachPiece(const Results& results, Span span, Visit visit) {
    const auto printedEnd = results.printed.end();
    auto printed = std::upper_bound(
        results.printed.begin(), printedEnd, span.begin,
        [](std::size_t position, const Span& other) { return position < other.end; });
    const std::string_view raw = results.raw;
    std::size_t position = span.begin;
    while (position < span.end) {
        const bool inPrinted = printed != printedEnd && printed->begin <= position;
        std::size_t next = span.end;
        if (printed != printedEnd) {
            next = std::min(next, inPrinted ? printed->end : printed->begin);
        }
        visit(raw.substr(position, next - position), inPrinted);
        if (inPrinted) {
            ++printed;
        }
        position = next;
    }
}

}  // namespace explore

#endif  // TRACED_STRING_EXPLORE_TRACE_LINES_H
