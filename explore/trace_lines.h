// Telling the trace lines apart: which String operation wrote each.

#ifndef TRACED_STRING_EXPLORE_TRACE_LINES_H
#define TRACED_STRING_EXPLORE_TRACE_LINES_H

#include <explore/explorer.h>

#include <string_view>
#include <vector>

namespace explore {

// Adds to `cost` the trace lines in `bytes`, which holds whole trace lines
// only, as the library writes them (String::traceText), one count per line
// and one call of the operation that wrote it. A line that is not a trace text
// is a fault of the explorer's own and raises std::logic_error.
void countTraceLines(std::string_view bytes, Cost& cost);

}  // namespace explore

#endif  // TRACED_STRING_EXPLORE_TRACE_LINES_H
