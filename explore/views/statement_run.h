// SPDX-License-Identifier: MIT
// What the text views share about a statement's run: take a run's results and
// one of its statements' runs, and give its source on one line, its cost in
// one line, where it ran, and its trace lines one by one, checked against the
// run's attribution.

#ifndef TRACED_STRING_EXPLORE_STATEMENT_RUN_H
#define TRACED_STRING_EXPLORE_STATEMENT_RUN_H

#include <explore/explorer.h>
#include <explore/run/trace_lines.h>
#include <explore/views/terminal_text.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace explore {

// The statement on one line: spaces, tabs and line breaks run together, its
// controls escaped, cut to `width` characters.
std::string oneLine(const StatementRun& statement, std::size_t width);

// "2 trace lines (text constructor 2); 2 allocations, 4 bytes": the cost in
// one line, naming only the operations called.
std::string costLine(const Cost& cost);

// Writes where a run happened, when it is not main's straight-line code: the
// function and the line it was called from, and the loop's iteration.
void writeContext(TextWriter& writer, const Results& results, const StatementRun& statement);

// The largest line number of the statements that ran, at least 1.
int largestLine(const Results& results);

// Checks the trace lines of a run with attribution against its output: each
// statement's lines follow its firstLine in Results::lines, and each names one
// of Results::objects, but in a stretch of later iterations folded
// (Results::foldedLaterIterations). Raises std::logic_error on a mismatch, a fault of the
// explorer's own, or for a run without attribution.
void checkAttribution(const Results& results);

// Calls printed(piece) for what `statement` printed and traceLine(operation,
// index) for each of its trace lines, in order; `index` is the line's in
// Results::lines, which a run with attribution gives (checkAttribution). With
// attribution, each line's bytes are checked against the operation that
// Results::lines gives it, raising std::logic_error where they differ or
// where Results::lines has fewer lines.
template <typename Printed, typename TraceLine>
void forEachLineOf(const Results& results, const StatementRun& statement, Printed printed,
                   TraceLine traceLine) {
    std::uint64_t index = statement.firstLine;
    const bool attributed = results.attributed;
    const std::uint64_t lineCount = results.lines.size();
    forEachPiece(results, statement.output, [&](std::string_view piece, bool isPrinted) {
        if (isPrinted) {
            printed(piece);
            return;
        }
        TraceLineScanner lines(piece);
        if (!attributed) {
            for (; !lines.done(); ++index) {
                traceLine(lines.next(), index);
            }
            return;
        }
        for (; !lines.done(); ++index) {
            if (index >= lineCount) {
                throw std::logic_error(
                    "a statement wrote more trace lines than the run's attribution has");
            }
            const String::Operation operation = results.lineAt(index).operation;
            if (!lines.skip(operation)) {
                throw std::logic_error("a trace line's attribution names another operation");
            }
            traceLine(operation, index);
        }
    });
}

}  // namespace explore

#endif  // TRACED_STRING_EXPLORE_STATEMENT_RUN_H
