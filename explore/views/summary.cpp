// SPDX-License-Identifier: MIT
// The summary and the comparison: take a run's results, or two runs', and
// write a table of the source statements with how often each ran and what
// its runs cost together, then the totals (writeSummary); or two such tables
// side by side, with the difference of their totals (writeComparison). Both
// are declared in explorer.h.

#include <explore/explorer.h>
#include <explore/views/operations.h>
#include <explore/views/statement_run.h>
#include <explore/views/terminal_text.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace explore {
namespace {

// Boils a run's statement runs down to one row per source statement and prints the rows as
// fixed-width text. Both writeSummary and writeComparison get their rows from sourceRows, while
// the closing cost figures come from Results::totals instead of being added up from the rows. The
// rows point into Results::statements, so that vector must stay alive and unchanged while they are
// in use. The summary measures its columns from the data before it prints (ColumnWidths), whereas
// the comparison uses the fixed widths below, which its heading text and blank cells must match.
constexpr std::size_t kStatementWidth = 32;
// Both statement widths leave out the "..." that oneLine may add after the cut, so the column is
// always written as width + 3, here 24 + 3 = 27.
constexpr std::size_t kComparedStatementWidth = 24;
// A compared row's figures: its trace lines, its allocations and its bytes.
constexpr std::size_t kComparedLinesWidth = 7;
// The heading text in writeComparison spells these widths out: "  lines" takes 7 characters, "
// allocs" and "   bytes" 8 each. Change them together.
constexpr std::size_t kComparedFigureWidth = 8;
constexpr std::size_t kComparedFiguresWidth = kComparedLinesWidth + 2 * kComparedFigureWidth;
// The comparison's totals: a label, then the two figures and their difference.
constexpr std::size_t kTotalsLabelWidth = 22;
constexpr std::size_t kTotalsFigureWidth = 10;

// A source statement with all its runs: the first, how many, and their cost
// (a Cost for the summary, a Tally for the comparison, which shows no calls).
// A script of a million statements has as many rows: each holds only these.
template <typename Figures>
struct SourceRow {
    // Points into Results::statements; null only until sourceRows meets the statement's first run.
    const StatementRun* first = nullptr;
    bool orderDependent = false;  // whether any of its runs is
    // Leaves out resumed entries, though their cost is in `cost`.
    std::uint64_t runs = 0;
    Figures cost;
};

// Adds what `statement` cost to a row's figures.
void add(Tally& figures, const Results& /*results*/, const StatementRun& statement) {
    // The unused parameter gives both overloads one signature, so that sourceRows can call add
    // without knowing which figures its rows hold.
    figures += statement.cost;
}
// Gets the figures through costOf, which needs the results too, where the Tally overload adds the
// statement's own cost as it stands.
void add(Cost& figures, const Results& results, const StatementRun& statement) {
    figures += costOf(results, statement);
}

// Makes two passes over the runs: the first numbers the distinct statements, the second adds each
// run to its statement's row. Knowing the count in between lets the rows be allocated once, at
// their exact size.
template <typename Figures>
std::vector<SourceRow<Figures>> sourceRows(const Results& results) {
    // Indexed directly by id, so ids must not be negative and the vector grows to the largest one.
    // Runs with the ids 5, 2, 5 give rowOf[5] = 0, rowOf[2] = 1 and a count of 2.
    std::vector<std::uint32_t> rowOf;  // by StatementRun::id
    constexpr std::uint32_t kNoRow = UINT32_MAX;
    std::size_t count = 0;
    for (const StatementRun& statement : results.statements) {
        const auto id = static_cast<std::size_t>(statement.id);
        if (id >= rowOf.size()) {
            // New slots need the marker, since 0 is a valid row number.
            rowOf.resize(id + 1, kNoRow);
        }
        if (rowOf[id] == kNoRow) {
            rowOf[id] = static_cast<std::uint32_t>(count++);
        }
    }
    std::vector<SourceRow<Figures>> rows(count);
    for (const StatementRun& statement : results.statements) {
        SourceRow<Figures>& row = rows[rowOf[static_cast<std::size_t>(statement.id)]];
        // The earliest run in Results::statements stands for the row: its line, column and source
        // are what the sort and the tables use.
        row.first = row.first == nullptr ? &statement : row.first;
        // A resumed entry carries on a run already begun, so it adds its cost below but does not
        // count as another run.
        row.runs += statement.resumed ? 0 : 1;
        add(row.cost, results, statement);
        row.orderDependent = row.orderDependent || statement.orderDependent;
    }
    // In the order of the source, the rows of one place in the order they first ran: the
    // indices sorted, then the rows moved into place along the permutation's cycles, with no
    // second copy of the rows.
    std::vector<std::uint32_t> order(count);
    for (std::size_t i = 0; i < count; ++i) {
        order[i] = static_cast<std::uint32_t>(i);
    }
    // After the sort, order[i] is the index of the row that belongs at place i. The comparison
    // reads through `rows`, so no row may move until the sort is done. The sort must be stable to
    // keep statements of equal line and column in the order they first ran.
    std::stable_sort(order.begin(), order.end(), [&rows](std::uint32_t a, std::uint32_t b) {
        const StatementRun& first = *rows[a].first;
        const StatementRun& second = *rows[b].first;
        return first.line != second.line ? first.line < second.line : first.column < second.column;
    });
    // Follows each cycle once, setting order[i] = i for every place it fills. With order {2, 0,
    // 1}, row 0 is held, row 2 moves to place 0, row 1 to place 2, and the held row goes to place
    // 1; the starts 1 and 2 then find their places settled.
    for (std::size_t start = 0; start < count; ++start) {
        if (order[start] == start) {
            continue;
        }
        // A copy, because the first move of the cycle overwrites rows[start].
        const SourceRow<Figures> held = rows[start];
        std::size_t at = start;
        while (order[at] != start) {
            const std::size_t from = order[at];
            rows[at] = rows[from];
            order[at] = static_cast<std::uint32_t>(at);
            at = from;
        }
        rows[at] = held;
        order[at] = static_cast<std::uint32_t>(at);
    }
    return rows;
}

// The summary's columns, each wide enough for its heading and its largest
// figure (the totals), with two spaces between.
struct ColumnWidths {
    template <typename Rows>
    ColumnWidths(const Rows& rows, const Cost& totals) {
        runs = std::max<std::size_t>(4, digits(static_cast<std::uint64_t>(rows.size()))) + 2;
        std::uint64_t mostRuns = 0;
        for (const auto& row : rows) {
            mostRuns = std::max(mostRuns, row.runs);
        }
        runs = std::max(runs, digits(mostRuns) + 2);
        // The 5 is the length of the heading "lines", as the other constants are of theirs. With
        // 1234567 trace lines the width is max(5, 7) + 2 = 9; with 12 it is 5 + 2 = 7.
        lines = std::max<std::size_t>(5, digits(totals.traceLines)) + 2;
        // Pairs kOperations[i] with calls[i], so the table of names and the counts must keep the
        // same order.
        for (std::size_t i = 0; i < calls.size(); ++i) {
            calls[i] = std::max(kOperations[i].heading.size(), digits(totals.calls[i])) + 2;
        }
        allocations = std::max<std::size_t>(6, digits(totals.allocations)) + 2;
        bytes = std::max<std::size_t>(5, digits(totals.allocatedBytes)) + 2;
    }

    std::size_t runs = 0;
    std::size_t lines = 0;
    std::array<std::size_t, String::kOperationCount> calls{};
    std::size_t allocations = 0;
    std::size_t bytes = 0;
};

// The columns must come in the order in which writeSummary and writeCostColumns fill them. The two
// spaces after "line" match a row's label, whose mark takes the first of them.
void writeTableHeading(TextWriter& writer, std::size_t lineWidth, const ColumnWidths& widths) {
    writer.right("line", lineWidth) << "  ";
    writer.left("statement", kStatementWidth + 3);
    writer.right("runs", widths.runs);
    writer.right("lines", widths.lines);
    for (std::size_t i = 0; i < kOperations.size(); ++i) {
        writer.right(kOperations[i].heading, widths.calls[i]);
    }
    writer.right("allocs", widths.allocations);
    writer.right("bytes", widths.bytes) << "\n";
}

// Ends the line, so it must come last in a row. It serves the statement rows and the total row
// alike, which keeps them aligned.
void writeCostColumns(TextWriter& writer, const Cost& cost, const ColumnWidths& widths) {
    writer.right(cost.traceLines, widths.lines);
    for (std::size_t i = 0; i < cost.calls.size(); ++i) {
        writer.right(cost.calls[i], widths.calls[i]);
    }
    writer.right(cost.allocations, widths.allocations);
    writer.right(cost.allocatedBytes, widths.bytes) << '\n';
}

bool anyOrderDependent(const Results& results) {
    return std::any_of(results.statements.begin(), results.statements.end(),
                       [](const StatementRun& statement) { return statement.orderDependent; });
}

// The note on the asterisk depends on the same flag that sourceRows gathers into the rows, so it
// appears exactly when some row is marked.
void writeLegend(TextWriter& writer, const Results& results) {
    writer << "\n";
    for (std::size_t i = 0; i < kOperations.size(); ++i) {
        writer << (i == 0 ? "" : ", ") << kOperations[i].heading << ": " << kOperations[i].name;
    }
    writer << "\n";
    if (anyOrderDependent(results)) {
        writer << "* " << orderNote(results.order) << "\n";
    }
}

// Puts one character after the number in either case, "12*" or "12 ", so that right-aligned
// numbers still line up.
template <typename Figures>
std::string lineLabel(const SourceRow<Figures>& row) {
    return std::to_string(row.first->line) + (row.orderDependent ? "*" : " ");
}

// One side of a comparison's row: the statement and its main costs.
template <typename Row>
void writeComparedStatement(TextWriter& writer, const Row* row, std::size_t lineWidth) {
    // This side has run out of rows. The blanks take the width of a filled side, 4 + 2 + 24 + 3 +
    // 23 = 56 for a lineWidth of 4, so that the separator and the other side stay in place.
    if (row == nullptr) {
        writer << std::string(lineWidth + 2 + kComparedStatementWidth + 3 + kComparedFiguresWidth,
                              ' ');
        return;
    }
    writer.right(lineLabel(*row), lineWidth + 1) << ' ';
    writer.left(oneLine(*row->first, kComparedStatementWidth), kComparedStatementWidth + 3);
    writer.right(row->cost.traceLines, kComparedLinesWidth);
    writer.right(row->cost.allocations, kComparedFigureWidth);
    writer.right(row->cost.allocatedBytes, kComparedFigureWidth);
}

// Subtracts the smaller from the larger, as the unsigned figures would wrap around below zero.
// From 3 to 5 gives "+2", from 5 to 3 "-2", and equal figures give "0" without a sign.
std::string difference(std::uint64_t first, std::uint64_t second) {
    if (second >= first) {
        return (second > first ? "+" : "") + std::to_string(second - first);
    }
    return "-" + std::to_string(first - second);
}

void writeTotalRow(TextWriter& writer, std::string_view label, std::uint64_t first,
                   std::uint64_t second) {
    writer.left(label, kTotalsLabelWidth);
    writer.right(first, kTotalsFigureWidth);
    writer.right(second, kTotalsFigureWidth);
    writer.right(difference(first, second), kTotalsFigureWidth) << '\n';
}

// Words the change from the first run to the second. With trace lines going from 5 to 3 and
// allocations from 1 to 2, it says "2 fewer trace lines" and "1 more allocation".
std::string comparisonVerdict(const Cost& first, const Cost& second) {
    const auto more = [](std::uint64_t a, std::uint64_t b, std::string_view noun) {
        if (a == b) {
            return "as many " + std::string(noun) + "s";
        }
        const std::uint64_t change = b > a ? b - a : a - b;
        return std::to_string(change) + (b > a ? " more " : " fewer ") + std::string(noun) +
               (change == 1 ? "" : "s");
    };
    return "The second writes " + more(first.traceLines, second.traceLines, "trace line") +
           " and makes " + more(first.allocations, second.allocations, "allocation") +
           " than the first.";
}

}  // namespace

void writeSummary(std::ostream& out, const Results& results) {
    TextWriter writer(out);
    const std::vector<SourceRow<Cost>> rows = sourceRows<Cost>(results);
    const std::size_t lineWidth =
        std::max<std::size_t>(4, digits(static_cast<std::uint64_t>(largestLine(results))) + 1);
    const ColumnWidths widths(rows, results.totals);
    writeTableHeading(writer, lineWidth, widths);
    for (const SourceRow<Cost>& row : rows) {
        writer.right(lineLabel(row), lineWidth + 1) << ' ';
        writer.left(oneLine(*row.first, kStatementWidth), kStatementWidth + 3);
        writer.right(row.runs, widths.runs);
        writeCostColumns(writer, row.cost, widths);
    }
    // Blanks in place of a line label, as wide as the lineWidth + 1 and the space that the rows
    // above use.
    writer.right("", lineWidth) << "  ";
    writer.left("total", kStatementWidth + 3);
    // Added up from the rows, so resumed entries are left out here as well.
    std::uint64_t runs = 0;
    for (const SourceRow<Cost>& row : rows) {
        runs += row.runs;
    }
    writer.right(runs, widths.runs);
    writeCostColumns(writer, results.totals, widths);
    writeLegend(writer, results);
    for (const std::string& note : leakNotes(results)) {
        writer << "! ";
        // Line breaks are escaped too, which keeps each note on the one line that its "! " marks.
        writer.escaped(note, Breaks::kEscaped) << '\n';
    }
}

void writeComparison(std::ostream& out, std::string_view firstName, const Results& first,
                     std::string_view secondName, const Results& second) {
    TextWriter writer(out);
    // Both sides share one width, taken from the larger line number of the two runs, so their
    // columns match.
    const std::size_t lineWidth = std::max<std::size_t>(
        4,
        digits(static_cast<std::uint64_t>(std::max(largestLine(first), largestLine(second)))) + 1);
    const std::size_t sideWidth =
        lineWidth + 2 + kComparedStatementWidth + 3 + kComparedFiguresWidth;
    // Escaped before it is padded, since an escape is longer than the control it replaces and the
    // padding must count what is written. A name too long for the side is not cut and pushes the
    // separator to the right.
    writer.left("first: " + escapeControls(firstName, Breaks::kEscaped), sideWidth)
        << " | second: ";
    writer.escaped(secondName, Breaks::kEscaped) << '\n';
    for (int side = 0; side < 2; ++side) {
        writer.right("line", lineWidth) << "  ";
        writer.left("statement", kComparedStatementWidth + 3) << "  lines  allocs   bytes";
        writer << (side == 0 ? " | " : "\n");
    }
    const std::vector<SourceRow<Tally>> firstRows = sourceRows<Tally>(first);
    const std::vector<SourceRow<Tally>> secondRows = sourceRows<Tally>(second);
    const std::size_t rows = std::max(firstRows.size(), secondRows.size());
    // Pairs the rows by position alone: row 3 of one run stands beside row 3 of the other, whether
    // or not the statements are alike. The shorter side is filled with blanks.
    for (std::size_t row = 0; row < rows; ++row) {
        writeComparedStatement(writer, row < firstRows.size() ? &firstRows[row] : nullptr,
                               lineWidth);
        writer << " | ";
        writeComparedStatement(writer, row < secondRows.size() ? &secondRows[row] : nullptr,
                               lineWidth);
        writer << '\n';
    }
    writer << "\n";
    writer.left("totals", kTotalsLabelWidth);
    writer.right("first", kTotalsFigureWidth);
    writer.right("second", kTotalsFigureWidth);
    writer.right("change", kTotalsFigureWidth) << '\n';
    writeTotalRow(writer, "trace lines", first.totals.traceLines, second.totals.traceLines);
    for (std::size_t i = 0; i < first.totals.calls.size(); ++i) {
        writeTotalRow(writer, kOperations[i].name, first.totals.calls[i], second.totals.calls[i]);
    }
    writeTotalRow(writer, "allocations", first.totals.allocations, second.totals.allocations);
    writeTotalRow(writer, "bytes allocated", first.totals.allocatedBytes,
                  second.totals.allocatedBytes);
    writer << "\n" << comparisonVerdict(first.totals, second.totals) << "\n";
    if (anyOrderDependent(first) || anyOrderDependent(second)) {
        writer << "* " << orderNote(first.order) << "\n";
    }
}

}  // namespace explore
