// SPDX-License-Identifier: MIT
// string_explore's library: runs a piece of String code on the real String
// library, and reports what each statement wrote and what it cost.
//
// A script is either a whole program (#include lines, using declarations,
// structs, functions, then int main()) or the body of main, read as if wrapped
// as
//     #include <traced_string/String.h>
//     #include <iostream>
//     int main() { /* the script */ }
// Either way its run writes byte for byte what the compiled program writes
// (built with clang; built with g++ under OperandOrder::kRightFirst). What
// cannot run exactly so is refused with Diagnostics, before anything runs or
// where the run reaches it, and a refused script reports nothing else.
// docs/subset.md states the subset, its refusals and the rules of lifetimes
// and order the run follows.
//
// It links its own copy of the String library, the same source built to tell
// it which String each trace line acted on (traced_string/observation.h); a
// program linking the explorer must not link traced_string::traced_string too.
//
// The library uses no operating-system call and no thread, so that it builds
// for WebAssembly as it is.

#ifndef TRACED_STRING_EXPLORE_EXPLORER_H
#define TRACED_STRING_EXPLORE_EXPLORER_H

#include <explore/vocabulary.h>

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace explore {

// Checks the whole script, then runs it. `fileName` names it in diagnostics.
// Captures std::cout while it runs and restores it on every path.
Outcome run(std::string_view source, std::string_view fileName, const Options& options);

// The bytes `statement` wrote.
std::string_view outputOf(const Results& results, const StatementRun& statement);

// What `statement` cost in full: its tally, and its calls of each operation
// counted from its trace lines, in Results::lines for a run with attribution
// (raising std::logic_error if they are not all there) and read from its
// output for a run without.
Cost costOf(const Results& results, const StatementRun& statement);

// "copy constructor", as the views name a class's operation after the class's name.
std::string_view classOperationName(ClassOperation operation);

// The note an order-dependent statement carries, for a run in `order`.
std::string orderNote(OperandOrder order);

// The other notes a statement's run carries, in words, for a run in `order`.
std::vector<std::string> notesOf(const StatementRun& statement, OperandOrder order);

// "left-first" or "right-first".
std::string_view orderName(OperandOrder order);

// "named", "parameter", "member", "element", "temporary" or "internal", as the
// JSON's "objects" give a String's kind.
std::string_view objectKindName(ObjectKind kind);

// The results, or the refusal, as JSON (UTF-8; invalid bytes become U+FFFD).
std::string toJson(const Outcome& outcome);

// Writes toJson(outcome) to `out` as it goes, without holding the document,
// whose statements and output may take hundreds of megabytes. Stops once `out`
// fails, leaving it failed.
void writeJson(std::ostream& out, const Outcome& outcome);

// Whether escapeControls keeps tabs and line breaks or escapes them too.
enum class Breaks { kKept, kEscaped };

// `text` as it may be written to a terminal: each byte that a terminal could
// take as a control (C0 but tab and newline, DEL, and C1 whether written in
// UTF-8 or as a lone byte) replaced by an escape (\r, \x1b, \u009b). With
// Breaks::kEscaped, tab and newline are escaped too (\t, \n), so that the
// text stays on its line. The views for people, and diagnostics, write a
// script's text, its output and file names so; the raw view does not.
std::string escapeControls(std::string_view text, Breaks breaks = Breaks::kKept);

// Writes exactly what the compiled program would write.
void writeRaw(std::ostream& out, const Results& results);

// The name of `object`, a String of `results`, spelt out ("s1", "p.name",
// "w[1]"); empty for one with no name, as a temporary or a part of one.
std::string nameOf(const Results& results, const TracedObject& object);

// How a String is named in the views and the JSON's "label": its name ("s1",
// "p.name", "w[1]"), "unnamed parameter (2:8)" with where it was declared,
// "temporary a + b (3:12)" with the expression that made it and where, a
// part of a temporary by the temporary's own expression
// ("temporary Card(text) (4:5).name", "temporary make() (6:9).inner.name"),
// or "working String of s1 += s2". The expression's text is on one line, each
// run of spaces, tabs and line breaks made one space, and cut after
// kLabelTextLength characters with "...". Controls are kept: a view for people
// escapes them. Reads the script from its start: for many Strings, use Labels.
std::string labelOf(const Results& results, const TracedObject& object);

// The note of each object new made that nothing deleted (Results::leaks), in
// order: "never deleted: new String("x") (4:9) is never destroyed (a leak)".
std::vector<std::string> leakNotes(const Results& results);

// The most characters of an expression's text that a label shows.
inline constexpr std::size_t kLabelTextLength = 40;

// Names the Strings of one run as labelOf does, having found where the
// script's lines and characters are once, so that each label costs about its
// own length. Holds a view of the results.
class Labels {
public:
    explicit Labels(const Results& results);

    std::string operator()(const TracedObject& object) const;
    // The text of `madeBy` with its line and column: `new String("x") (4:9)`.
    std::string madeAt(const SourceRange& madeBy) const;

private:
    // The byte offset of the character at (line, column), or npos if there is none.
    std::size_t offsetOf(int line, int column) const;
    // The text of `range`, on one line and cut to kLabelTextLength characters.
    std::string textOf(const SourceRange& range) const;
    // "temporary a + b (3:12)": the temporary that the expression `madeBy` is.
    std::string temporary(const SourceRange& madeBy) const;

    const Results& results_;
    std::string_view script_;
    std::vector<std::uint32_t> lineStarts_;   // the index of each line's first character
    std::vector<std::uint32_t> checkpoints_;  // the byte offset of every kCheckpoint-th character
    std::uint32_t characters_ = 0;
    static constexpr std::uint32_t kCheckpoint = 64;
};

// Whether the annotated view glosses each trace line in English.
enum class Gloss { kOff, kOn };

// Writes each statement's run with its line number and source, its output
// indented under it (both with escapeControls), its notes, and a one-line cost; a run inside a
// called function says where it was called from, and the runs of a loop past its third are folded
// into one line with their totals. Writes nothing for a script without statements. With
// attribution, each trace line has the label of the String it acted on beside it, and with
// Gloss::kOn what the line is in English (the operations' glosses), in columns aligned within
// each statement's run: the labels padded to the widest of them, at most kLabelColumn characters,
// so that a longer one pushes its own gloss only. Raises std::logic_error if the attribution does
// not match the output.
void writeAnnotated(std::ostream& out, const Results& results, Gloss gloss = Gloss::kOff);

// The widest that the annotated view pads a statement's labels to.
inline constexpr std::size_t kLabelColumn = 30;

// Writes the run as lifelines, one column per String and one row per trace line, time running
// down: each row gives the line's number among the trace lines, its operation and a mark in the
// column of the String it acted on (+ constructed, * called, x destroyed), and | in the columns
// of the other Strings alive. Each statement that wrote something starts with its line number
// and source, and what it printed follows as `>` lines. A header names the columns, labels of up
// to kShortLabel characters as they are and longer ones as #1, #2 listed above it; it is written
// again when a String needs a column that does not fit within kLifelinesWidth characters, and a
// String may take the column of a dead one of the same label. When the Strings alive do not fit,
// only those acted on in the rows that follow get a column and the others are folded, as the
// header says; such a section takes new columns within the statement it starts in only. Writes
// nothing for a script without statements. Needs a run with attribution,
// and raises std::logic_error without.
void writeLifelines(std::ostream& out, const Results& results);

// The width of the lifelines' rows that the columns fit in.
inline constexpr std::size_t kLifelinesWidth = 100;
// The longest label that names a lifelines column itself.
inline constexpr std::size_t kShortLabel = 6;

// Writes a table of the source statements, how often each ran and what its
// runs cost together, with the totals.
void writeSummary(std::ostream& out, const Results& results);

// Writes the summaries of two scripts side by side, named `firstName` and
// `secondName`, and the difference of their totals.
void writeComparison(std::ostream& out, std::string_view firstName, const Results& first,
                     std::string_view secondName, const Results& second);

}  // namespace explore

#endif  // TRACED_STRING_EXPLORE_EXPLORER_H
