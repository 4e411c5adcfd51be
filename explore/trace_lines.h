// SPDX-License-Identifier: MIT
// Telling the trace lines apart: which String operation wrote each.

#ifndef TRACED_STRING_EXPLORE_TRACE_LINES_H
#define TRACED_STRING_EXPLORE_TRACE_LINES_H

#include <explore/explorer.h>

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

}  // namespace explore

#endif  // TRACED_STRING_EXPLORE_TRACE_LINES_H
