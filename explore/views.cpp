// SPDX-License-Identifier: MIT
// The text views of a run: raw, annotated, summary and comparison.

#include <explore/explorer.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "operations.h"
#include "trace_lines.h"
#include "utf8.h"

namespace explore {
namespace {

// Turns the results of a run into text: the bytes as they were written, an account statement by
// statement, a table of costs, or two runs side by side. All but the raw view go through a Writer,
// which gathers the output and sends the rest when it is destroyed. The annotated view follows the
// statements in the order they ran and splits the output of each into printed pieces and trace
// lines. The table and the comparison first merge the runs of each source statement into a row.
// Script text, printed output and the names of the runs have their controls escaped on the way;
// raw output does not.
constexpr std::size_t kStatementWidth = 32;
constexpr std::size_t kComparedStatementWidth = 24;
// A compared row's figures: its trace lines, its allocations and its bytes.
constexpr std::size_t kComparedLinesWidth = 7;
constexpr std::size_t kComparedFigureWidth = 8;
// This is 7 + 2 * 8 = 23, the length of the heading "  lines  allocs   bytes" that writeComparison
// spells out, so a change to these widths needs the same change there.
constexpr std::size_t kComparedFiguresWidth = kComparedLinesWidth + 2 * kComparedFigureWidth;
// The comparison's totals: a label, then the two figures and their difference.
constexpr std::size_t kTotalsLabelWidth = 22;
constexpr std::size_t kTotalsFigureWidth = 10;
constexpr std::size_t kBufferSize = std::size_t{1} << 16;

// The escape of control `code` (a byte, or a C1 code point written in UTF-8).
std::string escapeOf(unsigned code, bool inUtf8) {
    switch (code) {
        case '\t':
            return "\\t";
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        default:
            break;
    }
    constexpr std::string_view kHex = "0123456789abcdef";
    std::string escape = inUtf8 ? "\\u00" : "\\x";
    escape += kHex[code >> 4U];
    escape += kHex[code & 0xFU];
    return escape;
}

// Calls write(piece) with the pieces of `text` in order, each control that a
// terminal could act on replaced by its escape.
template <typename Write>
void forEachEscapedPiece(std::string_view text, Breaks breaks, const Write& write) {
    // Everything before `written` has been passed on, and the bytes from there to `at` need no
    // escape. They go out as one piece when a control or the end is reached, so "a", 0x1B, "[b"
    // becomes the three pieces "a", "\x1b" and "[b".
    std::size_t written = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto byte = static_cast<unsigned char>(text[at]);
        const auto [taken, whole] = nextCharacter(text, at);
        // A length of 0 marks a byte that begins no whole character; it is then judged by itself.
        const std::size_t length = whole ? taken : 0;
        const bool isBreak = byte == '\t' || byte == '\n';
        const bool c0 = byte < 0x20U && (!isBreak || breaks == Breaks::kEscaped);
        // UTF-8 writes U+0080 to U+009F as 0xC2 followed by a byte equal to the code point, which
        // is why the second byte alone is handed to escapeOf below.
        const bool c1InUtf8 =
            length == 2 && byte == 0xC2U && static_cast<unsigned char>(text[at + 1]) < 0xA0U;
        // Bytes from 0x80 to 0x9F also occur inside ordinary characters. Those are stepped over
        // whole, so this holds only for a byte that is not part of a well-formed character.
        const bool loneC1 = length == 0 && byte >= 0x80U && byte < 0xA0U;
        if (!(c0 || byte == 0x7FU || c1InUtf8 || loneC1)) {
            // At least one byte is taken, or the loop would stand still on a malformed one.
            at += std::max<std::size_t>(length, 1);
            continue;
        }
        write(text.substr(written, at - written));
        write(c1InUtf8 ? escapeOf(static_cast<unsigned char>(text[at + 1]), true)
                       : escapeOf(byte, false));
        at += c1InUtf8 ? 2 : 1;
        written = at;
    }
    // The tail is written even when it is empty, so write() must accept an empty piece.
    write(text.substr(written));
}

// Output gathered into large writes.
class Writer {
public:
    explicit Writer(std::ostream& out) : out_(out), buffer_(kBufferSize, '\0') {}
    // The views never flush by themselves: their last bytes reach the stream here, so the stream
    // must outlive the writer.
    ~Writer() { flush(); }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    Writer& operator<<(std::string_view text) {
        // The gathered bytes go out before the new text, which keeps the order. A text larger than
        // the whole buffer then bypasses it; one that fits exactly is still copied.
        if (used_ + text.size() > buffer_.size()) {
            flush();
            if (text.size() > buffer_.size()) {
                out_.write(text.data(), static_cast<std::streamsize>(text.size()));
                return *this;
            }
        }
        std::memcpy(&buffer_[used_], text.data(), text.size());
        used_ += text.size();
        return *this;
    }
    // The view of the parameter is good only during this call, which is enough because the byte is
    // copied or written before it returns.
    Writer& operator<<(char c) { return *this << std::string_view(&c, 1); }
    // `text` with its controls escaped (escapeControls).
    Writer& escaped(std::string_view text, Breaks breaks = Breaks::kKept) {
        forEachEscapedPiece(text, breaks, [this](std::string_view piece) { *this << piece; });
        return *this;
    }
    // An int converts equally well to this type and to char, so passing one is ambiguous and does
    // not compile; callers cast it or use std::to_string.
    Writer& operator<<(std::uint64_t number) {
        return *this << std::string_view(std::to_string(number));
    }

    // `text` padded with spaces to `width` characters, on the left or the right.
    Writer& padded(std::string_view text, std::size_t width, bool alignRight) {
        // Width is counted in code points, not bytes, so accented letters do not shift the
        // columns. A text wider than `width` is written whole and pushes the rest of its row to
        // the right.
        const std::size_t length = characters(text);
        const std::string padding(width > length ? width - length : 0, ' ');
        return alignRight ? *this << padding << text : *this << text << padding;
    }
    Writer& right(std::uint64_t number, std::size_t width) {
        return padded(std::to_string(number), width, true);
    }
    Writer& right(std::string_view text, std::size_t width) { return padded(text, width, true); }
    Writer& left(std::string_view text, std::size_t width) { return padded(text, width, false); }

    void flush() {
        out_.write(buffer_.data(), static_cast<std::streamsize>(used_));
        used_ = 0;
    }

    // The number of UTF-8 code points in `text`.
    static std::size_t characters(std::string_view text) {
        // Each code point has exactly one byte that is not a continuation byte, so counting those
        // counts the characters.
        return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
            return !continuation(static_cast<unsigned char>(c));
        }));
    }

private:
    std::ostream& out_;
    std::string buffer_;
    std::size_t used_ = 0;
};

std::string plural(std::uint64_t count, std::string_view noun) {
    return std::to_string(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

// The statement on one line: spaces, tabs and line breaks run together, its
// controls escaped, cut to `width` characters.
std::string oneLine(const Statement& statement, std::size_t width) {
    if (statement.kind == StatementKind::kScriptEnd && statement.source.empty()) {
        return "(end of script)";
    }
    std::string spaced;
    bool space = false;
    // A gap is only remembered here and becomes one space when the next visible character arrives.
    // Leading and trailing blanks therefore vanish: "  a \n b " becomes "a b".
    for (const char c : statement.source) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            space = true;
            continue;
        }
        if (space && !spaced.empty()) {
            spaced += ' ';
        }
        space = false;
        spaced += c;
    }
    // Escaping comes before the cut, so that `width` counts what is shown: a control byte 0x1B
    // takes four characters. The cut may fall inside an escape.
    const std::string shown = escapeControls(spaced, Breaks::kEscaped);
    std::string line;
    std::size_t characters = 0;
    for (const char c : shown) {
        const bool startsCharacter = !continuation(static_cast<unsigned char>(c));
        // The cut waits for a character beyond the width to begin, so the last one kept has all
        // its bytes and a text of exactly `width` characters gets no dots. With a width of 32 the
        // longest result is 32 + 3 = 35 characters, hence the + 3 wherever callers pad it.
        if (startsCharacter && characters >= width) {
            return line + "...";
        }
        line += c;
        characters += startsCharacter ? 1 : 0;
    }
    return line;
}

// Operations that were not called are left out, and the bytes are given only when there are
// allocations. Three lines, two from an operation A and one from B, with one allocation of 16
// bytes read "3 trace lines (A 2, B 1); 1 allocation, 16 bytes".
std::string costLine(const Cost& cost) {
    std::string line =
        cost.traceLines == 0 ? "no trace lines" : plural(cost.traceLines, "trace line");
    std::string calls;
    for (std::size_t i = 0; i < cost.calls.size(); ++i) {
        // kOperations and Cost::calls are read with the same index, so both must keep the order of
        // String::Operation.
        if (cost.calls[i] != 0) {
            calls += (calls.empty() ? "" : ", ") + std::string(kOperations[i].name) + " " +
                     std::to_string(cost.calls[i]);
        }
    }
    if (!calls.empty()) {
        line += " (" + calls + ")";
    }
    line += cost.allocations == 0 ? "; no allocations"
                                  : "; " + plural(cost.allocations, "allocation") + ", " +
                                        plural(cost.allocatedBytes, "byte");
    return line;
}

std::size_t digits(std::uint64_t number) { return std::to_string(number).size(); }

// Later runs of loops, gathered into one line of the annotated view.
class FoldedRuns {
public:
    void add(const Statement& statement) {
        ++runs_;
        cost_ += statement.cost;
        // Zero means that no line is held yet. The line kept is that of the first run folded,
        // which need not be the smallest.
        if (firstLine_ == 0) {
            firstLine_ = statement.line;
        }
    }

    // Writes nothing when no run is held, and empties itself after writing, so that the caller can
    // call it before every statement it shows without repeating a group.
    void write(Writer& writer, std::string_view gutter) {
        if (runs_ == 0) {
            return;
        }
        writer << gutter << " ~ " << plural(runs_, "more statement run")
               << " in later iterations, folded (from line " << std::to_string(firstLine_) << ")\n";
        writer << gutter << " = " << costLine(cost_) << '\n';
        *this = FoldedRuns();
    }

private:
    std::uint64_t runs_ = 0;
    Cost cost_;
    int firstLine_ = 0;
};

// Where a run happened, when it is not main's straight-line code.
void writeContext(Writer& writer, const Results& results, const Statement& statement) {
    // The frame is looked up even for main's code, so frames must have an entry for index 0 too.
    const Frame& frame = results.frames[static_cast<std::size_t>(statement.frame)];
    std::string context;
    if (statement.frame != 0) {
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

// What the comparison shows of a cost.
struct MainCost {
    std::uint64_t traceLines = 0;
    std::uint64_t allocations = 0;
    std::uint64_t allocatedBytes = 0;

    // Takes a whole Cost and keeps three of its figures, so that sourceRows can add a statement's
    // cost with the same expression whether a row holds a Cost or a MainCost.
    MainCost& operator+=(const Cost& cost) {
        traceLines += cost.traceLines;
        allocations += cost.allocations;
        allocatedBytes += cost.allocatedBytes;
        return *this;
    }
};

// A source statement with all its runs: the first, how many, and their cost
// (a Cost, or a MainCost). A script of a million statements has as many rows:
// each holds only these.
template <typename Figures>
struct SourceRow {
    // Points into Results::statements, so the rows are good only while those results live and
    // their statements stay in place.
    const Statement* first = nullptr;
    bool orderDependent = false;  // whether any of its runs is
    std::uint64_t runs = 0;
    Figures cost;
};

// Makes two passes over the runs: the first numbers the rows, so that the vector is made once at
// its final size, and the second adds up the figures. The rows are then put in source order in
// place.
template <typename Figures>
std::vector<SourceRow<Figures>> sourceRows(const Results& results) {
    std::vector<std::uint32_t> rowOf;  // by Statement::id
    constexpr std::uint32_t kNoRow = UINT32_MAX;
    std::size_t count = 0;
    for (const Statement& statement : results.statements) {
        const auto id = static_cast<std::size_t>(statement.id);
        if (id >= rowOf.size()) {
            rowOf.resize(id + 1, kNoRow);
        }
        if (rowOf[id] == kNoRow) {
            // Rows are numbered in the order their statements first ran: ids 5, 2, 5 give row 0 to
            // id 5 and row 1 to id 2, and the slots of unused ids keep kNoRow.
            rowOf[id] = static_cast<std::uint32_t>(count++);
        }
    }
    std::vector<SourceRow<Figures>> rows(count);
    for (const Statement& statement : results.statements) {
        SourceRow<Figures>& row = rows[rowOf[static_cast<std::size_t>(statement.id)]];
        row.first = row.first == nullptr ? &statement : row.first;
        // A resumed entry is the rest of a run already counted before a call, so it adds its cost
        // but no run.
        row.runs += statement.resumed ? 0 : 1;
        row.cost += statement.cost;
        row.orderDependent = row.orderDependent || statement.orderDependent;
    }
    // In the order of the source, the rows of one place in the order they first ran: the
    // indices sorted, then the rows moved into place along the permutation's cycles, with no
    // second copy of the rows.
    std::vector<std::uint32_t> order(count);
    for (std::size_t i = 0; i < count; ++i) {
        order[i] = static_cast<std::uint32_t>(i);
    }
    // order[i] becomes the present index of the row that belongs at i. The sort must be stable,
    // since rows with equal line and column keep the order in which they first ran.
    std::stable_sort(order.begin(), order.end(), [&rows](std::uint32_t a, std::uint32_t b) {
        const Statement& first = *rows[a].first;
        const Statement& second = *rows[b].first;
        return first.line != second.line ? first.line < second.line : first.column < second.column;
    });
    // Each turn closes one cycle. With order {2, 0, 1}, row 0 is held, row 2 moves to 0, row 1
    // moves to 2, and the held row lands at 1.
    for (std::size_t start = 0; start < count; ++start) {
        if (order[start] == start) {
            continue;
        }
        // The first move of the cycle overwrites this row, so it is copied out beforehand.
        const SourceRow<Figures> held = rows[start];
        std::size_t at = start;
        while (order[at] != start) {
            const std::size_t from = order[at];
            rows[at] = rows[from];
            // Marking the place as settled makes the outer loop skip it later; otherwise the cycle
            // would be turned again and the rows displaced.
            order[at] = static_cast<std::uint32_t>(at);
            at = from;
        }
        rows[at] = held;
        order[at] = static_cast<std::uint32_t>(at);
    }
    return rows;
}

// A line of the script without the carriage return of a CRLF line end.
std::string_view sourceLine(std::string_view line) {
    return !line.empty() && line.back() == '\r' ? line.substr(0, line.size() - 1) : line;
}

// Writes `bytes` as lines, each after `prefix` with its controls escaped,
// ending the last with a newline; lines of the script lose the carriage
// return of a CRLF line end.
void writeLines(Writer& writer, std::string_view prefix, std::string_view bytes, bool script) {
    while (!bytes.empty()) {
        const std::size_t newline = bytes.find('\n');
        const std::size_t length = newline == std::string_view::npos ? bytes.size() : newline;
        const std::string_view line = bytes.substr(0, length);
        writer << prefix;
        // Only the script's own lines lose a final carriage return; in printed output it is shown
        // as \r.
        writer.escaped(script ? sourceLine(line) : line) << '\n';
        // A last line without '\n' has length + 1 beyond the end, and remove_prefix must not go
        // past it. A final '\n' adds no empty line: "a\n" is one line and "a\n\n" is two.
        bytes.remove_prefix(std::min(bytes.size(), length + 1));
    }
}

// Each trace text after the annotated view's indentation, ready to write.
class IndentedTraceLines {
public:
    explicit IndentedTraceLines(std::string_view prefix) {
        for (int i = 0; i < String::kOperationCount; ++i) {
            // Each text brings its own '\n', so writeOutput adds none after it.
            lines_[static_cast<std::size_t>(i)] =
                std::string(prefix) +
                std::string(String::traceText(static_cast<String::Operation>(i)));
        }
    }

    const std::string& operator[](String::Operation operation) const {
        return lines_[static_cast<std::size_t>(operation)];
    }

private:
    std::array<std::string, String::kOperationCount> lines_;
};

void writeOutput(Writer& writer, const Results& results, const Statement& statement,
                 const IndentedTraceLines& traceLines, std::string_view printedPrefix) {
    forEachPiece(results, statement.output, [&](std::string_view piece, bool printed) {
        if (printed) {
            writeLines(writer, printedPrefix, piece, false);
            return;
        }
        // The piece must hold whole trace lines. The scanner throws std::logic_error on anything
        // else, which ends the view part way.
        for (TraceLineScanner lines(piece); !lines.done();) {
            writer << traceLines[lines.next()];
        }
    });
}

int largestLine(const Results& results) {
    int largest = 1;
    for (const Statement& statement : results.statements) {
        largest = std::max(largest, statement.line);
    }
    return largest;
}

// The summary's columns, each wide enough for its heading and its largest
// figure (the totals), with two spaces between.
struct ColumnWidths {
    template <typename Rows>
    ColumnWidths(const Rows& rows, const Cost& totals) {
        // The 4 is the length of the heading "runs", as the minimums below are those of "lines",
        // "allocs" and "bytes"; the 2 is the gap before the column. A row with 12345 runs makes it
        // 5 + 2 = 7 wide.
        runs = std::max<std::size_t>(4, digits(static_cast<std::uint64_t>(rows.size()))) + 2;
        std::uint64_t mostRuns = 0;
        for (const auto& row : rows) {
            mostRuns = std::max(mostRuns, row.runs);
        }
        runs = std::max(runs, digits(mostRuns) + 2);
        lines = std::max<std::size_t>(5, digits(totals.traceLines)) + 2;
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

void writeTableHeading(Writer& writer, std::size_t lineWidth, const ColumnWidths& widths) {
    // The heading takes lineWidth and two spaces, where a row takes lineWidth + 1 for its label,
    // with its star or blank, and one space. Both come to lineWidth + 2, so the statements line
    // up.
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

// Must write its columns in the order of writeTableHeading, after the runs. It also ends the line,
// so it comes last in a row.
void writeCostColumns(Writer& writer, const Cost& cost, const ColumnWidths& widths) {
    writer.right(cost.traceLines, widths.lines);
    for (std::size_t i = 0; i < cost.calls.size(); ++i) {
        writer.right(cost.calls[i], widths.calls[i]);
    }
    writer.right(cost.allocations, widths.allocations);
    writer.right(cost.allocatedBytes, widths.bytes) << '\n';
}

bool anyOrderDependent(const Results& results) {
    return std::any_of(results.statements.begin(), results.statements.end(),
                       [](const Statement& statement) { return statement.orderDependent; });
}

void writeLegend(Writer& writer, const Results& results) {
    writer << "\n";
    for (std::size_t i = 0; i < kOperations.size(); ++i) {
        writer << (i == 0 ? "" : ", ") << kOperations[i].heading << ": " << kOperations[i].name;
    }
    writer << "\n";
    // The star is explained only when some row bears it.
    if (anyOrderDependent(results)) {
        writer << "* " << orderNote(results.order) << "\n";
    }
}

template <typename Figures>
std::string lineLabel(const SourceRow<Figures>& row) {
    // The blank in place of a star keeps the digits aligned: "12*" above "12 ".
    return std::to_string(row.first->line) + (row.orderDependent ? "*" : " ");
}

// One side of a comparison's row: the statement and its main costs.
template <typename Row>
void writeComparedStatement(Writer& writer, const Row* row, std::size_t lineWidth) {
    if (row == nullptr) {
        // The side with no statement left is filled to the width of a full one, so that the
        // separator or the other side stays in its column. For a lineWidth of 4 that is 4 + 2 + 24
        // + 3 + 23 = 56 spaces.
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

// The figures are unsigned, so the smaller is taken from the larger and the sign is written by
// hand: 5 then 3 gives "-2", 3 then 5 gives "+2", and equal figures give "0".
std::string difference(std::uint64_t first, std::uint64_t second) {
    if (second >= first) {
        return (second > first ? "+" : "") + std::to_string(second - first);
    }
    return "-" + std::to_string(first - second);
}

void writeTotalRow(Writer& writer, std::string_view label, std::uint64_t first,
                   std::uint64_t second) {
    writer.left(label, kTotalsLabelWidth);
    writer.right(first, kTotalsFigureWidth);
    writer.right(second, kTotalsFigureWidth);
    writer.right(difference(first, second), kTotalsFigureWidth) << '\n';
}

std::string comparisonVerdict(const Cost& first, const Cost& second) {
    const auto more = [](std::uint64_t a, std::uint64_t b, std::string_view noun) {
        if (a == b) {
            return "as many " + std::string(noun) + "s";
        }
        // As in difference(), the order of the subtraction avoids wrapping below zero. Ten trace
        // lines against seven read "3 fewer trace lines".
        const std::uint64_t change = b > a ? b - a : a - b;
        return std::to_string(change) + (b > a ? " more " : " fewer ") + std::string(noun) +
               (change == 1 ? "" : "s");
    };
    return "The second writes " + more(first.traceLines, second.traceLines, "trace line") +
           " and makes " + more(first.allocations, second.allocations, "allocation") +
           " than the first.";
}

}  // namespace

std::string escapeControls(std::string_view text, Breaks breaks) {
    std::string escaped;
    forEachEscapedPiece(text, breaks, [&escaped](std::string_view piece) { escaped += piece; });
    return escaped;
}

// The bytes go out exactly as recorded, with controls unescaped and no newline added.
void writeRaw(std::ostream& out, const Results& results) {
    out.write(results.raw.data(), static_cast<std::streamsize>(results.raw.size()));
}

void writeAnnotated(std::ostream& out, const Results& results, Gloss /*gloss*/) {
    if (results.statements.size() <= 1 && results.raw.empty()) {
        return;  // only the end of an empty script
    }
    Writer writer(out);
    // The gutter is as wide as the longest line number, and at least 3. Every further line of a
    // statement starts with that many spaces, so that its mark stands below the bar after the
    // number.
    const std::size_t lineWidth =
        std::max<std::size_t>(3, digits(static_cast<std::uint64_t>(largestLine(results))));
    const std::string gutter(lineWidth, ' ');
    const std::string continued = gutter + " | ";
    const IndentedTraceLines traceLines(gutter + " |   ");
    const std::string printedPrefix = gutter + " > ";
    FoldedRuns folded;
    for (const Statement& statement : results.statements) {
        // Later iterations are gathered until a statement that is not one comes along. Their
        // output is not shown, only their number and summed cost.
        if (statement.laterIteration) {
            folded.add(statement);
            continue;
        }
        // Comes before the test below, so that a folded group is written in its place even if this
        // statement itself shows nothing.
        folded.write(writer, gutter);
        // The rest of a statement after a call is skipped when it wrote nothing and has no notes.
        if (statement.resumed && statement.output.begin == statement.output.end &&
            statement.notes == 0) {
            continue;
        }
        writer.right(static_cast<std::uint64_t>(statement.line), lineWidth) << " | ";
        if (statement.resumed) {
            writer << "(back from the call) ";
        }
        if (statement.kind == StatementKind::kScriptEnd && statement.source.empty()) {
            writer << "(end of script)";
        } else {
            const std::string_view source = statement.source;
            const std::size_t newline = source.find('\n');
            // Without a '\n', find gives npos and substr takes the whole source. The context
            // follows the first line only; the others go below with the continuation mark.
            writer.escaped(sourceLine(source.substr(0, newline)));
            writeContext(writer, results, statement);
            writer << '\n';
            if (newline != std::string_view::npos) {
                writeLines(writer, continued, source.substr(newline + 1), true);
            }
        }
        // The "(end of script)" branch above leaves its line open, whereas the other has already
        // ended it.
        if (statement.kind == StatementKind::kScriptEnd && statement.source.empty()) {
            writer << '\n';
        }
        writeOutput(writer, results, statement, traceLines, printedPrefix);
        if (statement.orderDependent) {
            writer << gutter << " ! " << orderNote(results.order) << '\n';
        }
        for (const std::string& note : notesOf(statement, results.order)) {
            writer << gutter << " ! " << note << '\n';
        }
        writer << gutter << " = " << costLine(statement.cost) << '\n';
    }
    // Runs folded after the last statement shown would otherwise be lost.
    folded.write(writer, gutter);
}

void writeSummary(std::ostream& out, const Results& results) {
    Writer writer(out);
    const std::vector<SourceRow<Cost>> rows = sourceRows<Cost>(results);
    // The 4 is the length of the heading "line", and the + 1 leaves room for the star after the
    // longest number.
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
    writer.right("", lineWidth) << "  ";
    writer.left("total", kStatementWidth + 3);
    std::uint64_t runs = 0;
    for (const SourceRow<Cost>& row : rows) {
        // The runs are summed from the rows, so resumed entries stay uncounted here too; the other
        // totals come from results.totals.
        runs += row.runs;
    }
    writer.right(runs, widths.runs);
    writeCostColumns(writer, results.totals, widths);
    writeLegend(writer, results);
}

void writeComparison(std::ostream& out, std::string_view firstName, const Results& first,
                     std::string_view secondName, const Results& second) {
    Writer writer(out);
    // Both sides share one width, taken from the larger line number of the two runs, so that their
    // columns are laid out alike.
    const std::size_t lineWidth = std::max<std::size_t>(
        4,
        digits(static_cast<std::uint64_t>(std::max(largestLine(first), largestLine(second)))) + 1);
    const std::size_t sideWidth =
        lineWidth + 2 + kComparedStatementWidth + 3 + kComparedFiguresWidth;
    // The name is escaped before padding, so that the escapes count towards the width. A name too
    // long for its side pushes the separator to the right in this line only.
    writer.left("first: " + escapeControls(firstName, Breaks::kEscaped), sideWidth)
        << " | second: ";
    writer.escaped(secondName, Breaks::kEscaped) << '\n';
    for (int side = 0; side < 2; ++side) {
        writer.right("line", lineWidth) << "  ";
        writer.left("statement", kComparedStatementWidth + 3) << "  lines  allocs   bytes";
        writer << (side == 0 ? " | " : "\n");
    }
    const std::vector<SourceRow<MainCost>> firstRows = sourceRows<MainCost>(first);
    const std::vector<SourceRow<MainCost>> secondRows = sourceRows<MainCost>(second);
    // Rows are paired by their position in the source order, not by matching statements: a
    // statement inserted in one script shifts all the pairs after it.
    const std::size_t rows = std::max(firstRows.size(), secondRows.size());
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
    // The same index serves both runs' calls and the names in kOperations. Operations that neither
    // run called are listed as well, with a change of 0.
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
