// SPDX-License-Identifier: MIT
// The lifelines: take a run's results, with attribution, and write one column
// per String and one row per trace line, time running down, in sections under
// headers naming their columns (writeLifelines, declared in explorer.h).

#include <explore/explorer.h>
#include <explore/views/operations.h>
#include <explore/views/statement_run.h>
#include <explore/views/terminal_text.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace explore {
namespace {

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
    Lifelines(TextWriter& writer, const Results& results)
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
        forEachLineOf(
            results_, statement,
            [&](std::string_view piece) { writeLines(writer_, printedPrefix_, piece, false); },
            [&](String::Operation, std::uint64_t index) { writeRow(index); });
    }

    void writeRow(std::uint64_t index) {
        if (index >= sectionEnd_) {
            startSection(index);
        }
        const TraceLine& line = results_.lineAt(index);
        const Effect effect = namesOf(line.operation).effect;
        const auto touched =
            static_cast<std::size_t>(columnOf_[static_cast<std::size_t>(line.object)]);
        LifelineColumn& column = columns_[touched];
        if (effect == Effect::kConstructs) {
            column.alive = true;
            lastAlive_ = std::max(lastAlive_, column.offset);
            live_.insert(line.object);
        }
        // The row is written over the last one, in place: its number, its
        // operation, and the marks that differ from the last one's, those of
        // its String and of this one's.
        writeNumber(index + 1);
        if (line.operation != rowOperation_) {
            const std::string& name = operations_[static_cast<std::size_t>(line.operation)];
            std::memcpy(&row_[indexWidth_ + 2], name.data(), name.size());
            rowOperation_ = line.operation;
        }
        if (marked_ != touched && marked_ < columns_.size()) {
            const LifelineColumn& last = columns_[marked_];
            row_[last.offset] = last.alive ? kAliveMark : ' ';
        }
        row_[column.offset] = markOf(effect);
        marked_ = touched;
        const std::size_t end = std::max(lastAlive_, column.offset) + 1;
        row_[end] = '\n';  // row_ ends with a space, kept for this
        writer_ << std::string_view(row_).substr(0, end + 1);
        row_[end] = ' ';
        if (effect == Effect::kDestroys) {
            column.alive = false;
            live_.erase(line.object);
            findLastAlive();
        }
    }

    // Finds lastAlive_ from the columns.
    void findLastAlive() {
        lastAlive_ = 0;
        for (const LifelineColumn& column : columns_) {
            lastAlive_ = column.alive ? std::max(lastAlive_, column.offset) : lastAlive_;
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
        for (const LifelineColumn& column : columns_) {
            row_[column.offset] = column.alive ? kAliveMark : ' ';
        }
        findLastAlive();
        marked_ = kUnmarked;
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
        const std::size_t width = TextWriter::characters(key);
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
        if (TextWriter::characters(label) <= kShortLabel) {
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

    TextWriter& writer_;
    const Results& results_;
    Labels labels_;
    std::size_t indexWidth_;
    std::size_t budget_ = 0;  // the characters of a row its columns may take
    std::array<std::string, String::kOperationCount> operations_;  // each name, padded
    std::string heading_;
    std::string printedPrefix_;
    // The row last written, followed by a space, and its number, its operation,
    // the column it marked as acted on (kUnmarked for none) and the offset of
    // the last column alive (0 for none).
    std::string row_;
    std::uint64_t rowNumber_ = 0;
    std::optional<String::Operation> rowOperation_;
    static constexpr std::size_t kUnmarked = ~std::size_t{0};
    std::size_t marked_ = kUnmarked;
    std::size_t lastAlive_ = 0;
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

void writeLifelines(std::ostream& out, const Results& results) {
    if (results.statements.size() <= 1 && results.raw.empty()) {
        return;  // only the end of an empty script
    }
    checkAttribution(results);
    TextWriter writer(out);
    Lifelines(writer, results).write();
}

}  // namespace explore
