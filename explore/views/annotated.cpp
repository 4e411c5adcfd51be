// SPDX-License-Identifier: MIT
// The annotated view, and the raw one: take a run's results and write, for
// each statement's run, its line and source, its output indented under it
// (with each trace line's String and gloss when asked), its notes and its
// cost, folding the later runs of loops (writeAnnotated); or the bytes the
// compiled program would write (writeRaw). Both are declared in explorer.h.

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
#include <unordered_map>
#include <utility>
#include <vector>

namespace explore {
namespace {

// The longest source, in bytes, that the annotated view writes in full again
// at a statement's later runs, and the characters it shows of a longer one.
constexpr std::size_t kRepeatedSourceLength = 80;

// Later runs of loops, gathered into one line of the annotated view.
class FoldedRuns {
public:
    void add(const Results& results, const StatementRun& statement) {
        runs_ += statement.runs;
        cost_ += costOf(results, statement);
        if (firstLine_ == 0) {
            firstLine_ = statement.line;
        }
    }

    void write(TextWriter& writer, std::string_view gutter) {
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
          labels_(results),
          widths_(results.objects.size(), kUnmeasured) {}

    // Writes the lines of `statement`, which costs `cost`.
    void write(TextWriter& writer, const StatementRun& statement, const Cost& cost) {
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
        measure(statement, cost);
        forEachLineOf(results_, statement, printed,
                      [&](String::Operation operation, std::uint64_t index) {
                          writer << rowOf(operation, index);
                      });
    }

private:
    // The key of no row: the rows' keys are less than the Strings' count
    // times String::kOperationCount.
    static constexpr std::uint64_t kNoKey = ~std::uint64_t{0};
    // A row found last, kept at hand: a statement's lines go back and forth
    // between a few Strings and operations for thousands of lines.
    struct Recent {
        std::uint64_t key = kNoKey;
        const std::string* row = nullptr;  // in rows_
    };
    // The longest row kept for the lines after: a longer one, that of a String
    // with a long name, is made again for each line, so that the rows kept
    // take no more than this for each String and operation.
    static constexpr std::size_t kKeptRowBytes = 512;

    // Finds the columns' widths for the lines of `statement`, which costs
    // `cost`, and forgets the rows of the statement before.
    void measure(const StatementRun& statement, const Cost& cost) {
        rows_.clear();
        recent_ = {};
        traceWidth_ = 0;
        for (std::size_t i = 0; i < cost.calls.size(); ++i) {
            if (cost.calls[i] != 0) {
                traceWidth_ =
                    std::max(traceWidth_, traceLines_.columns(static_cast<String::Operation>(i)));
            }
        }
        labelWidth_ = 0;
        if (results_.attributed) {
            // The lines' operations are checked against the output as they are written.
            const std::uint64_t end = statement.firstLine + statement.cost.traceLines;
            int last = -1;  // the String of the line before, mostly that of this line
            for (std::uint64_t index = statement.firstLine; index < end; ++index) {
                const int object = results_.lineAt(index).object;
                if (object != last) {
                    labelWidth_ = std::max(labelWidth_, labelWidthOf(object));
                    last = object;
                }
            }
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
            if (recent.key == key) {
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
            const std::string label = labelOf(results_.lineAt(index).object);
            row += label;
            if (gloss_) {
                const std::size_t characters = TextWriter::characters(label);
                row.append(std::max(labelWidth_, characters) - characters + 2, ' ');
            }
        }
        if (gloss_) {
            row += namesOf(operation).gloss;
        }
        return row + '\n';
    }

    // The label, escaped, of `object`, an index of Results::objects.
    std::string labelOf(int object) const {
        return escapeControls(labels_(results_.objects[static_cast<std::size_t>(object)]),
                              Breaks::kEscaped);
    }

    // The characters of that label, found once for each String of the run.
    std::size_t labelWidthOf(int object) {
        std::uint32_t& width = widths_[static_cast<std::size_t>(object)];
        if (width == kUnmeasured) {
            width = static_cast<std::uint32_t>(TextWriter::characters(labelOf(object)));
        }
        return width;
    }

    const Results& results_;
    const IndentedTraceLines& traceLines_;
    std::string_view printedPrefix_;
    bool gloss_;
    Labels labels_;
    // The characters of each String's label, by its id, kUnmeasured until needed.
    static constexpr std::uint32_t kUnmeasured = ~std::uint32_t{0};
    std::vector<std::uint32_t> widths_;
    // The statement's widths and rows.
    std::size_t traceWidth_ = 0;
    std::size_t labelWidth_ = 0;
    std::unordered_map<std::uint64_t, std::string> rows_;  // by String and operation
    std::array<Recent, 2> recent_;
    std::string longRow_;  // the row last made that is not kept
};

// The rest of a statement's heading in the annotated view, after its line
// number: its source (`shortened` if it has been written in full before, on
// lines after the first prefixed with `continued`) and where it ran.
void writeHeading(TextWriter& writer, const Results& results, const StatementRun& statement,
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

void writeRaw(std::ostream& out, const Results& results) {
    out.write(results.raw.data(), static_cast<std::streamsize>(results.raw.size()));
}

void writeAnnotated(std::ostream& out, const Results& results, Gloss gloss) {
    if (results.statements.size() <= 1 && results.raw.empty()) {
        return;  // only the end of an empty script
    }
    if (results.attributed) {
        checkAttribution(results);
    }
    TextWriter writer(out);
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
            folded.add(results, statement);
            continue;
        }
        folded.write(writer, gutter);
        if (statement.resumed && statement.output.begin == statement.output.end &&
            statement.notes == 0) {
            continue;
        }
        writer.right(static_cast<std::uint64_t>(statement.line), lineWidth) << " | ";
        writeHeading(writer, results, statement, sources.shortened(statement), continued);
        const Cost cost = costOf(results, statement);
        lines.write(writer, statement, cost);
        if (statement.orderDependent) {
            writer << gutter << " ! " << orderNote(results.order) << '\n';
        }
        for (const std::string& note : notesOf(statement, results.order)) {
            writer << gutter << " ! " << note << '\n';
        }
        writer << gutter << " = " << costLine(cost) << '\n';
    }
    folded.write(writer, gutter);
    for (const std::string& note : leakNotes(results)) {
        writer << gutter << " ! ";
        writer.escaped(note, Breaks::kEscaped) << '\n';
    }
}

}  // namespace explore
