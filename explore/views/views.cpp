// SPDX-License-Identifier: MIT
// The text views of a run: raw, annotated, summary and comparison.

#include <explore/explorer.h>
#include <explore/front/utf8.h>
#include <explore/run/trace_lines.h>
#include <explore/views/operations.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace explore {
namespace {

constexpr std::size_t kStatementWidth = 32;
constexpr std::size_t kComparedStatementWidth = 24;
// A compared row's figures: its trace lines, its allocations and its bytes.
constexpr std::size_t kComparedLinesWidth = 7;
constexpr std::size_t kComparedFigureWidth = 8;
constexpr std::size_t kComparedFiguresWidth = kComparedLinesWidth + 2 * kComparedFigureWidth;
// The comparison's totals: a label, then the two figures and their difference.
constexpr std::size_t kTotalsLabelWidth = 22;
constexpr std::size_t kTotalsFigureWidth = 10;
constexpr std::size_t kBufferSize = std::size_t{1} << 16;
// The longest source, in bytes, that the annotated view writes in full again
// at a statement's later runs, and the characters it shows of a longer one.
constexpr std::size_t kRepeatedSourceLength = 80;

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
    std::size_t written = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto byte = static_cast<unsigned char>(text[at]);
        const auto [taken, whole] = nextCharacter(text, at);
        const std::size_t length = whole ? taken : 0;
        const bool isBreak = byte == '\t' || byte == '\n';
        const bool c0 = byte < 0x20U && (!isBreak || breaks == Breaks::kEscaped);
        const bool c1InUtf8 =
            length == 2 && byte == 0xC2U && static_cast<unsigned char>(text[at + 1]) < 0xA0U;
        const bool loneC1 = length == 0 && byte >= 0x80U && byte < 0xA0U;
        if (!(c0 || byte == 0x7FU || c1InUtf8 || loneC1)) {
            at += std::max<std::size_t>(length, 1);
            continue;
        }
        write(text.substr(written, at - written));
        write(c1InUtf8 ? escapeOf(static_cast<unsigned char>(text[at + 1]), true)
                       : escapeOf(byte, false));
        at += c1InUtf8 ? 2 : 1;
        written = at;
    }
    write(text.substr(written));
}

// Output gathered into large writes.
class Writer {
public:
    explicit Writer(std::ostream& out) : out_(out), buffer_(kBufferSize, '\0') {}
    ~Writer() { flush(); }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    Writer& operator<<(std::string_view text) {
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
    Writer& operator<<(char c) { return *this << std::string_view(&c, 1); }
    // `text` with its controls escaped (escapeControls).
    Writer& escaped(std::string_view text, Breaks breaks = Breaks::kKept) {
        forEachEscapedPiece(text, breaks, [this](std::string_view piece) { *this << piece; });
        return *this;
    }
    Writer& operator<<(std::uint64_t number) {
        return *this << std::string_view(std::to_string(number));
    }

    // `text` padded with spaces to `width` characters, on the left or the right.
    Writer& padded(std::string_view text, std::size_t width, bool alignRight) {
        const std::size_t length = characters(text);
        const std::string padding(width > length ? width - length : 0, ' ');
        return alignRight ? *this << padding << text : *this << text << padding;
    }
    Writer& right(std::uint64_t number, std::size_t width) {
        return padded(std::to_string(number), width, true);
    }
    Writer& right(std::string_view text, std::size_t width) { return padded(text, width, true); }
    Writer& left(std::string_view text, std::size_t width) { return padded(text, width, false); }
    Writer& spaces(std::size_t count) {
        constexpr std::string_view kSpaces = "                                ";
        for (; count > kSpaces.size(); count -= kSpaces.size()) {
            *this << kSpaces;
        }
        return *this << kSpaces.substr(0, count);
    }

    void flush() {
        out_.write(buffer_.data(), static_cast<std::streamsize>(used_));
        used_ = 0;
    }

    // The number of UTF-8 code points in `text`.
    static std::size_t characters(std::string_view text) {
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

// `text` with each run of spaces, tabs and line breaks made one space, and
// none left at either end.
std::string spacedOut(std::string_view text) {
    std::string spaced;
    bool space = false;
    for (const char c : text) {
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
    return spaced;
}

// `text` cut after `width` UTF-8 characters, with "..." where it is cut.
std::string cutTo(std::string_view text, std::size_t width) {
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (!continuation(static_cast<unsigned char>(text[at]))) {
            if (characters == width) {
                return std::string(text.substr(0, at)) + "...";
            }
            ++characters;
        }
    }
    return std::string(text);
}

// The statement on one line: spaces, tabs and line breaks run together, its
// controls escaped, cut to `width` characters.
std::string oneLine(const StatementRun& statement, std::size_t width) {
    if (statement.kind == StatementKind::kScriptEnd && statement.source.empty()) {
        return "(end of script)";
    }
    return cutTo(escapeControls(spacedOut(statement.source), Breaks::kEscaped), width);
}

std::string costLine(const Cost& cost) {
    std::string line =
        cost.traceLines == 0 ? "no trace lines" : plural(cost.traceLines, "trace line");
    std::string calls;
    for (std::size_t i = 0; i < cost.calls.size(); ++i) {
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
    void add(const StatementRun& statement) {
        ++runs_;
        cost_ += statement.cost;
        if (firstLine_ == 0) {
            firstLine_ = statement.line;
        }
    }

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

// The sources of the statements the annotated view has written. A run of a
// statement after its first writes its source again in full only if it is
// at most kRepeatedSourceLength bytes, and a longer one on one line, cut to
// that many characters, so that a long statement run many times (in a
// recursion, or resumed after each call it makes) is written in full once.
class WrittenSources {
public:
    // What to write for this run of `statement`: null for its source in full.
    const std::string* shortened(const StatementRun& statement) {
        const auto id = static_cast<std::size_t>(statement.id);
        if (id >= written_.size()) {
            written_.resize(id + 1, false);
        }
        if (!written_[id]) {
            written_[id] = true;
            return nullptr;
        }
        if (statement.source.size() <= kRepeatedSourceLength) {
            return nullptr;
        }
        auto found = shortened_.find(statement.id);
        if (found == shortened_.end()) {
            found =
                shortened_.emplace(statement.id, oneLine(statement, kRepeatedSourceLength)).first;
        }
        return &found->second;
    }

private:
    std::vector<bool> written_;                       // by StatementRun::id
    std::unordered_map<int, std::string> shortened_;  // the long ones' one line, by id
};

// Where a run happened, when it is not main's straight-line code.
void writeContext(Writer& writer, const Results& results, const StatementRun& statement) {
    const CallRecord& frame = results.callRecords[static_cast<std::size_t>(statement.callRecord)];
    std::string context;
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

// What the comparison shows of a cost.
struct MainCost {
    std::uint64_t traceLines = 0;
    std::uint64_t allocations = 0;
    std::uint64_t allocatedBytes = 0;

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
    const StatementRun* first = nullptr;
    bool orderDependent = false;  // whether any of its runs is
    std::uint64_t runs = 0;
    Figures cost;
};

template <typename Figures>
std::vector<SourceRow<Figures>> sourceRows(const Results& results) {
    std::vector<std::uint32_t> rowOf;  // by StatementRun::id
    constexpr std::uint32_t kNoRow = UINT32_MAX;
    std::size_t count = 0;
    for (const StatementRun& statement : results.statements) {
        const auto id = static_cast<std::size_t>(statement.id);
        if (id >= rowOf.size()) {
            rowOf.resize(id + 1, kNoRow);
        }
        if (rowOf[id] == kNoRow) {
            rowOf[id] = static_cast<std::uint32_t>(count++);
        }
    }
    std::vector<SourceRow<Figures>> rows(count);
    for (const StatementRun& statement : results.statements) {
        SourceRow<Figures>& row = rows[rowOf[static_cast<std::size_t>(statement.id)]];
        row.first = row.first == nullptr ? &statement : row.first;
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
    std::stable_sort(order.begin(), order.end(), [&rows](std::uint32_t a, std::uint32_t b) {
        const StatementRun& first = *rows[a].first;
        const StatementRun& second = *rows[b].first;
        return first.line != second.line ? first.line < second.line : first.column < second.column;
    });
    for (std::size_t start = 0; start < count; ++start) {
        if (order[start] == start) {
            continue;
        }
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
        writer.escaped(script ? sourceLine(line) : line) << '\n';
        bytes.remove_prefix(std::min(bytes.size(), length + 1));
    }
}

// The terminal columns a trace text takes. In UTF-8, one for each ASCII
// character and two for each other (the trace texts' others are CJK
// ideographs, drawn two columns wide); a text that is not UTF-8 is GBK, whose
// ideographs take two bytes and two columns, one column a byte.
std::size_t terminalColumns(std::string_view text) {
    std::size_t columns = 0;
    for (std::size_t at = 0; at < text.size();) {
        const auto [taken, whole] = nextCharacter(text, at);
        if (!whole) {
            return text.size();
        }
        columns += taken > 1 ? 2 : 1;
        at += taken;
    }
    return columns;
}

// Each trace text after the annotated view's indentation, ready to write, and
// each alone, without its line break, with the terminal columns it takes.
class IndentedTraceLines {
public:
    explicit IndentedTraceLines(std::string_view prefix) : prefix_(prefix) {
        for (int i = 0; i < String::kOperationCount; ++i) {
            const std::string_view text = String::traceText(static_cast<String::Operation>(i));
            const auto at = static_cast<std::size_t>(i);
            lines_[at] = prefix_ + std::string(text);
            texts_[at] = text.substr(0, text.size() - 1);
            columns_[at] = terminalColumns(texts_[at]);
        }
    }

    const std::string& operator[](String::Operation operation) const {
        return lines_[static_cast<std::size_t>(operation)];
    }
    const std::string& prefix() const { return prefix_; }
    std::string_view text(String::Operation operation) const {
        return texts_[static_cast<std::size_t>(operation)];
    }
    std::size_t columns(String::Operation operation) const {
        return columns_[static_cast<std::size_t>(operation)];
    }

private:
    std::string prefix_;
    std::array<std::string, String::kOperationCount> lines_;
    std::array<std::string_view, String::kOperationCount> texts_;
    std::array<std::size_t, String::kOperationCount> columns_{};
};

// The trace lines of a run with attribution, checked against its output: each
// statement's lines follow its firstLine in Results::lines, and each names one
// of Results::objects. A mismatch is a fault of the explorer's own.
void checkAttribution(const Results& results) {
    if (!results.attributed) {
        throw std::logic_error("the run has no attribution: run it with Options::attribution");
    }
    if (results.lines.size() != results.totals.traceLines) {
        throw std::logic_error("the run's attribution does not give every trace line");
    }
    for (const TraceLine& line : results.lines) {
        if (line.object < 0 || static_cast<std::size_t>(line.object) >= results.objects.size()) {
            throw std::logic_error("a trace line names no String of the run");
        }
    }
    for (const StatementRun& statement : results.statements) {
        if (statement.firstLine > results.lines.size() ||
            results.lines.size() - statement.firstLine < statement.cost.traceLines) {
            throw std::logic_error("a statement's trace lines lie outside the run's");
        }
    }
}

// Calls printed(piece) for what `statement` printed and traceLine(operation,
// index) for each of its trace lines, in order; `index` is the line's in
// Results::lines, which a run with attribution gives (checkAttribution).
template <typename Printed, typename TraceLine>
void forEachLineOf(const Results& results, const StatementRun& statement, Printed printed,
                   TraceLine traceLine) {
    std::uint64_t index = statement.firstLine;
    const bool attributed = results.attributed;
    forEachPiece(results, statement.output, [&](std::string_view piece, bool isPrinted) {
        if (isPrinted) {
            printed(piece);
            return;
        }
        for (TraceLineScanner lines(piece); !lines.done(); ++index) {
            const String::Operation operation = lines.next();
            if (attributed && results.lineAt(index).operation != operation) {
                throw std::logic_error("a trace line's attribution names another operation");
            }
            traceLine(operation, index);
        }
    });
}

// The annotated view's lines of one statement's run. With attribution, each
// trace line has beside it the label of the String it acted on, and with
// Gloss::kOn what the line is in English, in columns aligned within the
// statement: the trace texts padded to the widest among them, the labels to
// the widest, at most kLabelColumn characters, so that one long label pushes
// only its own line's gloss.
class StatementLines {
public:
    StatementLines(const Results& results, const IndentedTraceLines& traceLines,
                   std::string_view printedPrefix, Gloss gloss)
        : results_(results),
          traceLines_(traceLines),
          printedPrefix_(printedPrefix),
          gloss_(gloss == Gloss::kOn),
          labels_(results) {}

    void write(Writer& writer, const StatementRun& statement) {
        const auto printed = [&](std::string_view piece) {
            writeLines(writer, printedPrefix_, piece, false);
        };
        if (!results_.attributed && !gloss_) {
            forEachLineOf(results_, statement, printed,
                          [&](String::Operation operation, std::uint64_t) {
                              writer << traceLines_[operation];
                          });
            return;
        }
        measure(statement);
        forEachLineOf(results_, statement, printed,
                      [&](String::Operation operation, std::uint64_t index) {
                          writer << rowOf(operation, index);
                      });
    }

private:
    // A row found last, kept at hand: a statement's lines go back and forth
    // between a few Strings and operations for thousands of lines.
    struct Recent {
        std::uint64_t key = 0;
        const std::string* row = nullptr;  // in rows_
    };
    // The longest row kept for the lines after: a longer one, that of a String
    // with a long name, is made again for each line, so that the rows kept
    // take no more than this for each String and operation.
    static constexpr std::size_t kKeptRowBytes = 512;

    // Finds the columns' widths for the statement's lines, and forgets the
    // rows of the statement before.
    void measure(const StatementRun& statement) {
        widths_.clear();
        rows_.clear();
        recent_ = {};
        traceWidth_ = 0;
        labelWidth_ = 0;
        const auto widen = [&](String::Operation operation, std::uint64_t index) {
            traceWidth_ = std::max(traceWidth_, traceLines_.columns(operation));
            if (results_.attributed) {
                labelWidth_ = std::max(labelWidth_, labelWidthOf(index));
            }
        };
        if (results_.attributed) {
            // The lines' operations are checked against the output as they are written.
            const std::uint64_t end = statement.firstLine + statement.cost.traceLines;
            for (std::uint64_t index = statement.firstLine; index < end; ++index) {
                widen(results_.lineAt(index).operation, index);
            }
        } else {
            forEachLineOf(
                results_, statement, [](std::string_view) {}, widen);
        }
        labelWidth_ = std::min(labelWidth_, kLabelColumn);
    }

    // The row of trace line `index`, written by `operation`, with its line break.
    std::string_view rowOf(String::Operation operation, std::uint64_t index) {
        const std::uint64_t object =
            results_.attributed ? static_cast<std::uint64_t>(results_.lineAt(index).object) : 0;
        const std::uint64_t key =
            object * String::kOperationCount + static_cast<std::uint64_t>(operation);
        for (const Recent& recent : recent_) {
            if (recent.row != nullptr && recent.key == key) {
                return *recent.row;
            }
        }
        auto found = rows_.find(key);
        if (found == rows_.end()) {
            std::string row = newRow(operation, index);
            if (row.size() > kKeptRowBytes) {
                longRow_ = std::move(row);
                return longRow_;
            }
            found = rows_.emplace(key, std::move(row)).first;
        }
        recent_[1] = recent_[0];
        recent_[0] = {key, &found->second};
        return found->second;
    }

    std::string newRow(String::Operation operation, std::uint64_t index) {
        std::string row = traceLines_.prefix() + std::string(traceLines_.text(operation));
        row.append(traceWidth_ - traceLines_.columns(operation) + 2, ' ');
        if (results_.attributed) {
            const std::string label = labelOf(index);
            row += label;
            if (gloss_) {
                const std::size_t characters = Writer::characters(label);
                row.append(std::max(labelWidth_, characters) - characters + 2, ' ');
            }
        }
        if (gloss_) {
            row += namesOf(operation).gloss;
        }
        return row + '\n';
    }

    // The label, escaped, of the String that trace line `index` acted on.
    std::string labelOf(std::uint64_t index) const {
        const int object = results_.lineAt(index).object;
        return escapeControls(labels_(results_.objects[static_cast<std::size_t>(object)]),
                              Breaks::kEscaped);
    }

    // The characters of that label.
    std::size_t labelWidthOf(std::uint64_t index) {
        const int object = results_.lineAt(index).object;
        auto found = widths_.find(object);
        if (found == widths_.end()) {
            found = widths_.emplace(object, Writer::characters(labelOf(index))).first;
        }
        return found->second;
    }

    const Results& results_;
    const IndentedTraceLines& traceLines_;
    std::string_view printedPrefix_;
    bool gloss_;
    Labels labels_;
    // The statement's widths, labels and rows.
    std::size_t traceWidth_ = 0;
    std::size_t labelWidth_ = 0;
    std::unordered_map<int, std::size_t> widths_;          // of the labels, by String
    std::unordered_map<std::uint64_t, std::string> rows_;  // by String and operation
    std::array<Recent, 2> recent_;
    std::string longRow_;  // the row last made that is not kept
};

int largestLine(const Results& results) {
    int largest = 1;
    for (const StatementRun& statement : results.statements) {
        largest = std::max(largest, statement.line);
    }
    return largest;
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
                       [](const StatementRun& statement) { return statement.orderDependent; });
}

void writeLegend(Writer& writer, const Results& results) {
    writer << "\n";
    for (std::size_t i = 0; i < kOperations.size(); ++i) {
        writer << (i == 0 ? "" : ", ") << kOperations[i].heading << ": " << kOperations[i].name;
    }
    writer << "\n";
    if (anyOrderDependent(results)) {
        writer << "* " << orderNote(results.order) << "\n";
    }
}

template <typename Figures>
std::string lineLabel(const SourceRow<Figures>& row) {
    return std::to_string(row.first->line) + (row.orderDependent ? "*" : " ");
}

// One side of a comparison's row: the statement and its main costs.
template <typename Row>
void writeComparedStatement(Writer& writer, const Row* row, std::size_t lineWidth) {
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
        const std::uint64_t change = b > a ? b - a : a - b;
        return std::to_string(change) + (b > a ? " more " : " fewer ") + std::string(noun) +
               (change == 1 ? "" : "s");
    };
    return "The second writes " + more(first.traceLines, second.traceLines, "trace line") +
           " and makes " + more(first.allocations, second.allocations, "allocation") +
           " than the first.";
}

// The lifelines' marks, and the one line that explains them.
constexpr char kConstructedMark = '+';
constexpr char kCalledMark = '*';
constexpr char kDestroyedMark = 'x';
constexpr char kAliveMark = '|';
constexpr std::string_view kLifelinesMarks = "marks: + constructed, * called, x destroyed, | alive";
// The lifelines' headings of the trace line's number and its operation.
constexpr std::string_view kIndexHeading = "trace";
constexpr std::string_view kOperationHeading = "operation";
// The most characters of a statement's source that the lifelines show.
constexpr std::size_t kLifelinesStatementWidth = 60;

char markOf(Effect effect) {
    switch (effect) {
        case Effect::kConstructs:
            return kConstructedMark;
        case Effect::kDestroys:
            return kDestroyedMark;
        case Effect::kCalls:
            return kCalledMark;
    }
    return kCalledMark;
}

// A column of the lifelines: one String's, or in turn those of several Strings
// of one label, each made after the one before it died (a temporary made again
// in each run of a loop).
struct LifelineColumn {
    std::string label;          // escaped
    std::string key;            // what the header calls it: the label, or #N
    std::size_t width = 0;      // the key's characters
    std::size_t offset = 0;     // where its marks go in a row
    int first = 0;              // the id of its first String: the columns go in this order
    bool plannedAlive = false;  // whether its String is alive, as planning reaches a row
    bool alive = false;         // whether its String is alive, as the rows are written
};

// Writes the lifelines view (writeLifelines). The rows go in sections, each
// under a header naming its columns: a section is planned by reading ahead,
// from its first row, as far as its columns fit, then its rows are written,
// so that each row is read twice and costs the columns of its section only.
class Lifelines {
public:
    Lifelines(Writer& writer, const Results& results)
        : writer_(writer),
          results_(results),
          labels_(results),
          indexWidth_(std::max(kIndexHeading.size(), digits(results.lines.size()))),
          sectionOf_(results.objects.size(), 0),
          columnOf_(results.objects.size(), 0) {
        std::size_t operationWidth = 0;
        for (const OperationNames& names : kOperations) {
            operationWidth = std::max(operationWidth, names.name.size());
        }
        for (std::size_t i = 0; i < kOperations.size(); ++i) {
            operations_[i] = std::string(kOperations[i].name) +
                             std::string(operationWidth - kOperations[i].name.size() + 2, ' ');
        }
        heading_ = std::string(indexWidth_ - kIndexHeading.size(), ' ') +
                   std::string(kIndexHeading) + "  " + std::string(kOperationHeading) +
                   std::string(operationWidth - kOperationHeading.size() + 2, ' ');
        budget_ =
            kLifelinesWidth - std::min(kLifelinesWidth / 2, indexWidth_ + 2 + operationWidth + 2);
        printedPrefix_ = std::string(indexWidth_ + 2, ' ') + "> ";
    }

    void write() {
        writer_ << kLifelinesMarks << '\n';
        for (const StatementRun& statement : results_.statements) {
            if (statement.output.begin != statement.output.end) {
                writeStatement(statement);
            }
        }
    }

private:
    void writeStatement(const StatementRun& statement) {
        statementEnd_ = statement.firstLine + statement.cost.traceLines;
        if (statement.cost.traceLines > 0 && statement.firstLine >= sectionEnd_) {
            startSection(statement.firstLine);
        }
        writer_ << "line " << static_cast<std::uint64_t>(statement.line) << ": ";
        if (statement.resumed) {
            writer_ << "(back from the call) ";
        }
        writer_ << oneLine(statement, kLifelinesStatementWidth);
        writeContext(writer_, results_, statement);
        writer_ << '\n';
        std::uint64_t index = statement.firstLine;
        forEachPiece(results_, statement.output, [&](std::string_view piece, bool printed) {
            if (printed) {
                writeLines(writer_, printedPrefix_, piece, false);
                return;
            }
            // The piece holds the lines' trace texts, one after the other.
            std::size_t taken = 0;
            for (; taken < piece.size(); ++index) {
                if (index >= results_.lines.size()) {
                    throw std::logic_error(
                        "a statement wrote more trace lines than the run's attribution has");
                }
                taken += String::traceText(results_.lineAt(index).operation).size();
                writeRow(index);
            }
            if (taken != piece.size()) {
                throw std::logic_error("a trace line's attribution names another operation");
            }
        });
    }

    void writeRow(std::uint64_t index) {
        if (index >= sectionEnd_) {
            startSection(index);
        }
        const TraceLine& line = results_.lineAt(index);
        const Effect effect = namesOf(line.operation).effect;
        const auto touched =
            static_cast<std::size_t>(columnOf_[static_cast<std::size_t>(line.object)]);
        if (effect == Effect::kConstructs) {
            columns_[touched].alive = true;
            live_.insert(line.object);
        }
        // The row is written over the last one, in place: its number, its
        // operation and each column's mark at the column's start.
        writeNumber(index + 1);
        if (line.operation != rowOperation_) {
            const std::string& name = operations_[static_cast<std::size_t>(line.operation)];
            row_.replace(indexWidth_ + 2, name.size(), name);
            rowOperation_ = line.operation;
        }
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            row_[columns_[i].offset] = i == touched        ? markOf(effect)
                                       : columns_[i].alive ? kAliveMark
                                                           : ' ';
        }
        const std::size_t end = row_.find_last_not_of(' ') + 1;
        row_[end] = '\n';  // row_ ends with a space, kept for this
        writer_ << std::string_view(row_).substr(0, end + 1);
        row_[end] = ' ';
        if (effect == Effect::kDestroys) {
            columns_[touched].alive = false;
            live_.erase(line.object);
        }
    }

    // Writes `number` right-aligned at the start of row_: one more than the
    // row before's, mostly, which takes a carry through its last digits.
    void writeNumber(std::uint64_t number) {
        if (number != rowNumber_ + 1) {
            std::fill_n(row_.begin(), indexWidth_, ' ');
            std::string digits = std::to_string(number);
            row_.replace(indexWidth_ - digits.size(), digits.size(), digits);
            rowNumber_ = number;
            return;
        }
        rowNumber_ = number;
        for (std::size_t at = indexWidth_; at-- > 0;) {
            char& digit = row_[at];
            if (digit != '9') {
                digit = digit == ' ' ? '1' : static_cast<char>(digit + 1);
                return;
            }
            digit = '0';
        }
    }

    // Plans the section that starts at row `from`, with a column for each String
    // alive if they all fit, and otherwise for the Strings its rows act on only,
    // the others folded: past the statement it starts in, a String that would
    // need a new column starts a section of its own, so that the columns shown
    // stay those of the rows at hand. Then writes its header.
    void startSection(std::uint64_t from) {
        const bool liveMayFit = live_.size() <= budget_ / 2;  // each column takes two at least
        if (!(liveMayFit && plan(from, true))) {
            plan(from, false);  // its first row's String fits alone
        }
        // Left to right in the order the columns' first Strings were made.
        std::vector<std::size_t> order(columns_.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            order[i] = i;
        }
        std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
            return columns_[a].first < columns_[b].first;
        });
        std::vector<std::uint32_t> placeOf(order.size());
        std::vector<LifelineColumn> sorted;
        sorted.reserve(order.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            placeOf[order[i]] = static_cast<std::uint32_t>(i);
            sorted.push_back(std::move(columns_[order[i]]));
        }
        columns_ = std::move(sorted);
        for (const int object : placed_) {
            std::uint32_t& column = columnOf_[static_cast<std::size_t>(object)];
            column = placeOf[column];
        }
        std::size_t offset = heading_.size();
        for (LifelineColumn& column : columns_) {
            column.alive = live_.count(column.first) != 0;
            column.offset = offset;
            offset += column.width + 1;
        }
        row_.assign(offset + 1, ' ');
        rowNumber_ = 0;
        rowOperation_ = std::nullopt;
        writeHeader();
    }

    // Plans a section from row `from`: its columns (starting with one for each
    // String alive if `withLive`), and the row where they stop fitting. False
    // if not even the first row fits.
    bool plan(std::uint64_t from, bool withLive) {
        ++section_;
        columns_.clear();
        placed_.clear();
        width_ = 0;
        shownLive_ = 0;
        const std::size_t numbered = numbered_.size();
        bool fits = true;
        if (withLive) {
            for (auto live = live_.begin(); fits && live != live_.end(); ++live) {
                fits = addColumn(*live, labelOf(*live));
            }
        }
        std::uint64_t at = from;
        for (; fits && at < results_.lines.size(); ++at) {
            const TraceLine& line = results_.lineAt(at);
            const Effect effect = namesOf(line.operation).effect;
            // Past the statement it starts in, a section with folded Strings
            // takes no new column: a String that needs one starts another.
            const bool mayWiden = withLive || at < statementEnd_;
            if (!place(line.object, effect == Effect::kConstructs, mayWiden)) {
                break;
            }
            if (effect == Effect::kDestroys) {
                columns_[columnOf_[static_cast<std::size_t>(line.object)]].plannedAlive = false;
            }
        }
        if (!fits || at == from) {
            // Numbers given in a plan that is given up are given again.
            for (std::size_t i = numbered; i < numbered_.size(); ++i) {
                forgetNumber(i + 1);
            }
            numbered_.resize(numbered);
            return false;
        }
        sectionEnd_ = at;
        folded_ = live_.size() - shownLive_;
        return true;
    }

    // Gives `object` a column of the planned section, if it has none: that of a
    // dead String of its label when `constructs`, or a new one if `mayWiden`
    // and it fits. False if it gets none.
    bool place(int object, bool constructs, bool mayWiden) {
        const auto at = static_cast<std::size_t>(object);
        if (sectionOf_[at] == section_) {
            return true;
        }
        std::string label = labelOf(object);
        if (constructs) {
            for (std::size_t i = 0; i < columns_.size(); ++i) {
                if (!columns_[i].plannedAlive && columns_[i].label == label) {
                    columns_[i].plannedAlive = true;
                    assign(object, i);
                    return true;
                }
            }
        }
        return mayWiden && addColumn(object, std::move(label));
    }

    bool addColumn(int object, std::string label) {
        std::string key = keyOf(label, object);
        const std::size_t width = Writer::characters(key);
        if (width_ + width + 1 > budget_) {
            return false;
        }
        width_ += width + 1;
        columns_.push_back({std::move(label), std::move(key), width, 0, object, true, false});
        assign(object, columns_.size() - 1);
        shownLive_ += live_.count(object);
        return true;
    }

    void assign(int object, std::size_t column) {
        const auto at = static_cast<std::size_t>(object);
        sectionOf_[at] = section_;
        columnOf_[at] = static_cast<std::uint32_t>(column);
        placed_.push_back(object);
    }

    std::string labelOf(int object) const {
        return escapeControls(labels_(results_.objects[static_cast<std::size_t>(object)]),
                              Breaks::kEscaped);
    }

    // The label itself if it is short, otherwise #N, N counted from 1 over the
    // run: the same for each String of that label, `object` one of them.
    std::string keyOf(const std::string& label, int object) {
        if (Writer::characters(label) <= kShortLabel) {
            return label;
        }
        const std::size_t hash = std::hash<std::string>{}(label);
        const auto [first, end] = numbers_.equal_range(hash);
        for (auto at = first; at != end; ++at) {
            const int numberedObject = numbered_[at->second - 1].object;
            if (numberedObject == object || labelOf(numberedObject) == label) {
                return "#" + std::to_string(at->second);
            }
        }
        numbered_.push_back({object, hash});
        numbers_.emplace(hash, numbered_.size());
        return "#" + std::to_string(numbered_.size());
    }

    // Forgets the long labels' number `number`.
    void forgetNumber(std::size_t number) {
        const auto [first, end] = numbers_.equal_range(numbered_[number - 1].hash);
        for (auto at = first; at != end; ++at) {
            if (at->second == number) {
                numbers_.erase(at);
                return;
            }
        }
    }

    void writeHeader() {
        if (folded_ > 0) {
            writer_ << "folded: " << plural(folded_, "more String")
                    << " alive, not acted on in the rows below\n";
        }
        for (const LifelineColumn& column : columns_) {
            if (column.key != column.label) {
                writer_ << column.key << ": " << column.label << '\n';
            }
        }
        std::string heading = heading_;
        for (const LifelineColumn& column : columns_) {
            heading += column.key;
            heading += ' ';
        }
        heading.back() = '\n';
        writer_ << heading;
    }

    Writer& writer_;
    const Results& results_;
    Labels labels_;
    std::size_t indexWidth_;
    std::size_t budget_ = 0;  // the characters of a row its columns may take
    std::array<std::string, String::kOperationCount> operations_;  // each name, padded
    std::string heading_;
    std::string printedPrefix_;
    // The row last written, followed by a space, and its number and operation.
    std::string row_;
    std::uint64_t rowNumber_ = 0;
    std::optional<String::Operation> rowOperation_;
    std::set<int> live_;  // the Strings alive, as the rows are written
    // The section being planned or written: its columns, the Strings placed in
    // them, and the row it ends before.
    std::vector<LifelineColumn> columns_;
    std::vector<int> placed_;
    std::uint64_t sectionEnd_ = 0;
    std::uint64_t statementEnd_ = 0;  // the row after the statement being written
    std::size_t width_ = 0;           // the characters its columns take
    std::size_t shownLive_ = 0;       // the Strings alive at its start that have a column
    std::size_t folded_ = 0;          // those that have none
    // By String: the section that gave it a column, and which.
    std::uint32_t section_ = 0;
    std::vector<std::uint32_t> sectionOf_;
    std::vector<std::uint32_t> columnOf_;
    // The long labels' numbers by their labels' hashes, and in the order
    // numbered a String of each and its label's hash: a run of many Strings
    // with long names keeps none of their labels.
    struct Numbered {
        int object = 0;
        std::size_t hash = 0;
    };
    std::unordered_multimap<std::size_t, std::size_t> numbers_;
    std::vector<Numbered> numbered_;
};

}  // namespace

std::string escapeControls(std::string_view text, Breaks breaks) {
    std::string escaped;
    escaped.reserve(text.size());
    forEachEscapedPiece(text, breaks, [&escaped](std::string_view piece) { escaped += piece; });
    return escaped;
}

std::string nameOf(const Results& results, const TracedObject& object) {
    std::vector<const NamePart*> parts;  // from the last
    std::size_t length = 0;              // near enough: an element's digits are not counted
    for (int at = object.name; at >= 0; at = parts.back()->parent) {
        parts.push_back(&results.names[static_cast<std::size_t>(at)]);
        length += parts.back()->name.size() + 2;
    }
    std::string name;
    name.reserve(length + 16);
    for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
        if ((*part)->parent < 0) {
            name += (*part)->name;
        } else if (!(*part)->name.empty()) {
            name += '.';
            name += (*part)->name;
        } else {
            name += '[' + std::to_string((*part)->element) + ']';
        }
    }
    return name;
}

Labels::Labels(const Results& results)
    : results_(results),
      script_(results.script ? std::string_view(*results.script) : std::string_view()) {
    lineStarts_.push_back(0);
    std::uint32_t character = 0;
    for (std::size_t at = 0; at < script_.size(); ++at) {
        const auto byte = static_cast<unsigned char>(script_[at]);
        if (continuation(byte)) {
            continue;  // within a character, as the lexer counts columns
        }
        if (character % kCheckpoint == 0) {
            checkpoints_.push_back(static_cast<std::uint32_t>(at));
        }
        ++character;
        if (byte == '\n') {
            lineStarts_.push_back(character);
        }
    }
    characters_ = character;
}

std::size_t Labels::offsetOf(int line, int column) const {
    if (line < 1 || column < 1 || static_cast<std::size_t>(line) > lineStarts_.size()) {
        return std::string_view::npos;
    }
    const auto row = static_cast<std::size_t>(line);
    const std::uint64_t character =
        std::uint64_t{lineStarts_[row - 1]} + static_cast<std::uint64_t>(column - 1);
    const std::uint64_t lineEnd = row < lineStarts_.size() ? lineStarts_[row] : characters_;
    if (character > lineEnd) {
        return std::string_view::npos;
    }
    if (character == characters_) {
        return script_.size();
    }
    std::size_t at = checkpoints_[static_cast<std::size_t>(character / kCheckpoint)];
    for (std::uint64_t step = character % kCheckpoint; step > 0; --step) {
        ++at;
        while (at < script_.size() && continuation(static_cast<unsigned char>(script_[at]))) {
            ++at;
        }
    }
    return at;
}

std::string Labels::textOf(const SourceRange& range) const {
    const std::size_t begin = offsetOf(range.line, range.column);
    const std::size_t end = offsetOf(range.endLine, range.endColumn);
    if (begin == std::string_view::npos || end == std::string_view::npos || end < begin) {
        return "";
    }
    return cutTo(spacedOut(script_.substr(begin, end - begin)), kLabelTextLength);
}

std::string Labels::operator()(const TracedObject& object) const {
    switch (object.kind) {
        case ObjectKind::kParameter:
            if (object.name < 0) {
                return "unnamed parameter (" + std::to_string(object.declaredLine) + ":" +
                       std::to_string(object.declaredColumn) + ")";
            }
            return nameOf(results_, object);
        case ObjectKind::kNamed:
        case ObjectKind::kMember:
        case ObjectKind::kElement:
            return nameOf(results_, object);
        case ObjectKind::kTemporary: {
            const std::string text = textOf(object.madeBy);
            return "temporary " + text + (text.empty() ? "(" : " (") +
                   std::to_string(object.madeBy.line) + ":" + std::to_string(object.madeBy.column) +
                   ")";
        }
        case ObjectKind::kInternal:
            return "working String of " + textOf(object.madeBy);
    }
    return nameOf(results_, object);
}

std::string labelOf(const Results& results, const TracedObject& object) {
    return Labels(results)(object);
}

void writeRaw(std::ostream& out, const Results& results) {
    out.write(results.raw.data(), static_cast<std::streamsize>(results.raw.size()));
}

namespace {

// The rest of a statement's heading in the annotated view, after its line
// number: its source (`shortened` if it has been written in full before, on
// lines after the first prefixed with `continued`) and where it ran.
void writeHeading(Writer& writer, const Results& results, const StatementRun& statement,
                  const std::string* shortened, const std::string& continued) {
    if (statement.resumed) {
        writer << "(back from the call) ";
    }
    if (statement.kind == StatementKind::kScriptEnd && statement.source.empty()) {
        writer << "(end of script)\n";
        return;
    }
    if (shortened != nullptr) {
        writer << *shortened;
        writeContext(writer, results, statement);
        writer << '\n';
        return;
    }
    const std::string_view source = statement.source;
    const std::size_t newline = source.find('\n');
    writer.escaped(sourceLine(source.substr(0, newline)));
    writeContext(writer, results, statement);
    writer << '\n';
    if (newline != std::string_view::npos) {
        writeLines(writer, continued, source.substr(newline + 1), true);
    }
}

}  // namespace

void writeAnnotated(std::ostream& out, const Results& results, Gloss gloss) {
    if (results.statements.size() <= 1 && results.raw.empty()) {
        return;  // only the end of an empty script
    }
    if (results.attributed) {
        checkAttribution(results);
    }
    Writer writer(out);
    const std::size_t lineWidth =
        std::max<std::size_t>(3, digits(static_cast<std::uint64_t>(largestLine(results))));
    const std::string gutter(lineWidth, ' ');
    const std::string continued = gutter + " | ";
    const IndentedTraceLines traceLines(gutter + " |   ");
    const std::string printedPrefix = gutter + " > ";
    StatementLines lines(results, traceLines, printedPrefix, gloss);
    FoldedRuns folded;
    WrittenSources sources;
    for (const StatementRun& statement : results.statements) {
        if (statement.laterIteration) {
            folded.add(statement);
            continue;
        }
        folded.write(writer, gutter);
        if (statement.resumed && statement.output.begin == statement.output.end &&
            statement.notes == 0) {
            continue;
        }
        writer.right(static_cast<std::uint64_t>(statement.line), lineWidth) << " | ";
        writeHeading(writer, results, statement, sources.shortened(statement), continued);
        lines.write(writer, statement);
        if (statement.orderDependent) {
            writer << gutter << " ! " << orderNote(results.order) << '\n';
        }
        for (const std::string& note : notesOf(statement, results.order)) {
            writer << gutter << " ! " << note << '\n';
        }
        writer << gutter << " = " << costLine(statement.cost) << '\n';
    }
    folded.write(writer, gutter);
}

void writeSummary(std::ostream& out, const Results& results) {
    Writer writer(out);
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
    writer.right("", lineWidth) << "  ";
    writer.left("total", kStatementWidth + 3);
    std::uint64_t runs = 0;
    for (const SourceRow<Cost>& row : rows) {
        runs += row.runs;
    }
    writer.right(runs, widths.runs);
    writeCostColumns(writer, results.totals, widths);
    writeLegend(writer, results);
}

void writeComparison(std::ostream& out, std::string_view firstName, const Results& first,
                     std::string_view secondName, const Results& second) {
    Writer writer(out);
    const std::size_t lineWidth = std::max<std::size_t>(
        4,
        digits(static_cast<std::uint64_t>(std::max(largestLine(first), largestLine(second)))) + 1);
    const std::size_t sideWidth =
        lineWidth + 2 + kComparedStatementWidth + 3 + kComparedFiguresWidth;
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

void writeLifelines(std::ostream& out, const Results& results) {
    if (results.statements.size() <= 1 && results.raw.empty()) {
        return;  // only the end of an empty script
    }
    checkAttribution(results);
    Writer writer(out);
    Lifelines(writer, results).write();
}

}  // namespace explore
