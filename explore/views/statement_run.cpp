// SPDX-License-Identifier: MIT
// What the text views share about a statement's run (statement_run.h).

#include <explore/explorer.h>
#include <explore/views/operations.h>
#include <explore/views/statement_run.h>
#include <explore/views/terminal_text.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace explore {

std::string oneLine(const StatementRun& statement, std::size_t width) {
    if (statement.kind == StatementKind::kScriptEnd && statement.source.empty()) {
        return "(end of script)";
    }
    return cutTo(escapeControls(spacedOut(statement.source), Breaks::kEscaped), width);
}

// Builds the line in three parts: the trace lines, the calls in brackets if there were some, then
// the allocations. Three trace lines from two text constructors and a destructor, with one
// allocation of 4 bytes, give "3 trace lines (text constructor 2, destructor 1); 1 allocation, 4
// bytes".
std::string costLine(const Cost& cost) {
    std::string line =
        cost.traceLines == 0 ? "no trace lines" : plural(cost.traceLines, "trace line");
    std::string calls;
    // The counts and kOperations share an index, the order of String::Operation, so reordering one
    // alone would put counts under wrong names.
    for (std::size_t i = 0; i < cost.calls.size(); ++i) {
        if (cost.calls[i] != 0) {
            calls += (calls.empty() ? "" : ", ") + std::string(kOperations[i].name) + " " +
                     std::to_string(cost.calls[i]);
        }
    }
    for (const ClassCalls& made : cost.classCalls) {
        calls += (calls.empty() ? "" : ", ") + std::string(made.className) + " " +
                 std::string(classOperationName(made.operation)) + " " + std::to_string(made.calls);
    }
    if (!calls.empty()) {
        line += " (" + calls + ")";
    }
    line += cost.allocations == 0 ? "; no allocations"
                                  : "; " + plural(cost.allocations, "allocation") + ", " +
                                        plural(cost.allocatedBytes, "byte");
    return line;
}

void writeContext(TextWriter& writer, const Results& results, const StatementRun& statement) {
    const CallRecord& frame = results.callRecords[static_cast<std::size_t>(statement.callRecord)];
    std::string context = statement.kind == StatementKind::kBeforeMain  ? "before main"
                          : statement.kind == StatementKind::kAfterMain ? "after main returns"
                                                                        : "";
    // Record 0 stands for no call to report. Another record replaces the before or after main note
    // instead of adding to it.
    if (statement.callRecord != 0) {
        context = "in " + std::string(frame.function) + ", called from line " +
                  std::to_string(frame.calledFromLine);
    }
    if (statement.iteration > 0) {
        context += (context.empty() ? "" : "; ") + std::string("iteration ") +
                   std::to_string(statement.iteration);
    }
    if (!context.empty()) {
        writer << "   [" << context << "]";
    }
}

int largestLine(const Results& results) {
    // Starting at 1 gives a run without statements a usable line number.
    int largest = 1;
    for (const StatementRun& statement : results.statements) {
        largest = std::max(largest, statement.line);
    }
    return largest;
}

// writeLifelines calls this before it writes anything, as its rows index their tables by a line's
// String unchecked.
void checkAttribution(const Results& results) {
    if (!results.attributed) {
        throw std::logic_error("the run has no attribution: run it with Options::attribution");
    }
    if (results.lines.size() != results.totals.traceLines) {
        throw std::logic_error("the run's attribution does not give every trace line");
    }
    // The largest index, without a branch for each of the millions of lines
    // a long run may have: a negative one is taken as larger than any
    // String's, as their ids are ints.
    std::uint32_t largest = 0;
    // Without it, a run with no lines and no Strings would fail the last test, as 0 >= 0.
    bool named = false;  // whether a line is to name a String
    const auto checkNames = [&](std::uint64_t first, std::uint64_t end) {
        named = named || first < end;
        for (std::uint64_t i = first; i < end; ++i) {
            largest = std::max(largest, static_cast<std::uint32_t>(results.lineAt(i).object));
        }
    };
    for (const StatementRun& statement : results.statements) {
        // Testing firstLine first keeps the unsigned subtraction from wrapping. With 10 lines, a
        // statement of 3 starting at 8 throws, as 10 - 8 < 3. This must come before checkNames
        // reads those lines.
        if (statement.firstLine > results.lines.size() ||
            results.lines.size() - statement.firstLine < statement.cost.traceLines) {
            throw std::logic_error("a statement's trace lines lie outside the run's");
        }
        // The lines of a stretch of later iterations folded name no String.
        if (!(results.foldedLaterIterations && statement.laterIteration)) {
            checkNames(statement.firstLine, statement.firstLine + statement.cost.traceLines);
        }
    }
    if (named && largest >= results.objects.size()) {
        throw std::logic_error("a trace line names no String of the run");
    }
}

}  // namespace explore
