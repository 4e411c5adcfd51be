// SPDX-License-Identifier: MIT
// string_explore's library: runs a short piece of String code, written as the
// body of a C++ function, on the real String library, and reports what each
// statement wrote and what it cost.
//
// A script is accepted only if, wrapped as
//     #include <traced_string/String.h>
//     #include <iostream>
//     int main() { /* the script */ }
// it compiles, and its run then writes byte for byte what that program writes
// (built with clang; built with g++ under OperandOrder::kRightFirst). What
// cannot run exactly as the compiled program would is refused with a
// Diagnostic before anything runs, or, for the few rules that depend on
// values (see "Refused while running"), when it is reached; a refused script
// reports nothing but its Diagnostic.
//
// The subset:
//   - declarations of Strings, `const` or not, with any of the initialisers
//     `String a;` `String a("text");` `String a = "text";` `String a(5);`
//     `String a(b);` `String a = b;` `String a = b + c;` `String a{...};`,
//     several declarators to a declaration;
//   - expression statements built from names, text literals (adjacent ones
//     joined, with C++'s escapes), character literals, integer literals from
//     0 to 65535, `String(...)` and `String{...}`, `+`, `[]`, `.getLength()`,
//     `std::cout << ...` (with std::endl), and at the top of the statement
//     one `=` or `+=`;
//   - blocks `{ ... }`, and empty statements;
//   - comments.
// The operands follow C++17: temporaries die at the end of their full
// expression in reverse order of construction, a prvalue initialises a String
// directly (no copy), `=` and `+=` evaluate their right operand first, `[]`
// and `<<` their left. The order of the two operands of `+` is left open by
// C++; Options::order chooses it.
//
// Refused before running (each with a message saying what is supported):
//   - a script over kMaxScriptBytes, one holding a NUL byte, invalid UTF-8
//     outside literals, a carriage return not followed by a newline, or a
//     backslash at the end of a line (line splicing);
//   - anything outside the subset: other statements, types, operators,
//     literal prefixes and suffixes, `\u` escapes, integer suffixes;
//   - names: undeclared, declared twice in one scope, used in their own
//     initialiser, keywords, reserved names (a leading underscore or a double
//     one), names written in capitals (a macro's style: the wrapped program
//     sees the standard library's macros), and the macros and predefined
//     names `linux`, `unix`, `stdin`, `stdout`, `stderr`, `errno`, ...;
//   - what C++ itself rejects: assigning to or appending to a const String or
//     a character of one, a number or a character converted to a String
//     (`String a = 5;`: the length constructor is explicit), `String a(0)`
//     (0 is a length and a null pointer: ambiguous), `String a();` and
//     `String a(String(b));` (they declare functions), a narrowing
//     conversion in braces, a text literal on the left of `+`;
//   - what C++ accepts but runs other than it reads: 0 converted to a String
//     (a null pointer), a character used as a length or an index, numbers
//     above 65535 (C++ would take them modulo 65536), assignments inside a
//     larger expression;
//   - expressions nested deeper than kMaxNesting.
// Refused while running:
//   - writing a character other than '\0' over a String's terminator (the
//     compiled program would read past the buffer when it prints that String);
//   - output beyond Options::maxOutputBytes, Strings holding more than
//     Options::maxHeldBytes at once.
//
// The library uses no operating-system call and no thread, so that it builds
// for WebAssembly as it is.

#ifndef TRACED_STRING_EXPLORE_EXPLORER_H
#define TRACED_STRING_EXPLORE_EXPLORER_H

#include <traced_string/String.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace explore {

// The largest script accepted, in bytes.
inline constexpr std::size_t kMaxScriptBytes = std::size_t{1} << 20;
// The most output a run may write before it is refused, in bytes.
inline constexpr std::size_t kMaxOutputBytes = std::size_t{64} << 20;
// The most bytes all live Strings may hold at once (length + 1 each).
inline constexpr std::size_t kMaxHeldBytes = std::size_t{256} << 20;
// The deepest nesting of operators and parentheses within one expression.
inline constexpr int kMaxNesting = 100;

// Which operand of `+` is evaluated first: clang's choice or g++'s.
enum class OperandOrder { kLeftFirst, kRightFirst };

// How to run a script.
struct Options {
    OperandOrder order = OperandOrder::kLeftFirst;
    // The limits of a run, lower for a smaller machine or a test.
    std::size_t maxOutputBytes = kMaxOutputBytes;
    std::size_t maxHeldBytes = kMaxHeldBytes;
};

// Why a script was refused, and where.
struct Diagnostic {
    std::string file;  // as given to run(): a path, "-" for standard input, ...
    int line = 0;      // from 1
    int column = 0;    // from 1, in characters (UTF-8 code points)
    std::string message;
    std::string text;  // "FILE:LINE:COLUMN: error: MESSAGE"
};

// What one statement, or the whole run, cost.
struct Cost {
    std::uint64_t traceLines = 0;
    // Calls of each traced operation, indexed by String::Operation.
    std::array<std::uint64_t, String::kOperationCount> calls{};
    // new[] calls made, and the bytes they asked for.
    std::uint64_t allocations = 0;
    std::uint64_t allocatedBytes = 0;

    Cost& operator+=(const Cost& other);
};

enum class StatementKind {
    kStatement,  // a declaration, an expression statement or an empty one
    kBlockEnd,   // the `}` of a block: destroys the block's Strings
    kScriptEnd,  // the end of the script: destroys the rest, as main's scope ends
};

// A byte range of Results::raw.
struct Span {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// One statement as it ran.
struct Statement {
    StatementKind kind = StatementKind::kStatement;
    int line = 0;
    int column = 0;
    std::string source;  // its text as written; "}" for a block end, "" for the script end
    Span output;         // what it wrote: trace lines and printed text, in Results::raw
    Cost cost;
    // Whether its trace would differ under the other OperandOrder.
    bool orderDependent = false;
};

// A script that ran to its end.
struct Results {
    OperandOrder order = OperandOrder::kLeftFirst;
    std::vector<Statement> statements;
    Cost totals;
    std::string raw;            // all the program would write, exactly
    std::vector<Span> printed;  // what `std::cout <<` wrote, in order; the rest is trace lines
};

// What run() gives: the refusal, or the results.
using Outcome = std::variant<Diagnostic, Results>;

// Checks the whole script, then runs it. `fileName` names it in diagnostics.
// Captures std::cout while it runs and restores it on every path.
Outcome run(std::string_view source, std::string_view fileName, const Options& options);

// The bytes `statement` wrote.
std::string_view outputOf(const Results& results, const Statement& statement);

// The note an order-dependent statement carries, for a run in `order`.
std::string orderNote(OperandOrder order);

// "left-first" or "right-first".
std::string_view orderName(OperandOrder order);

// The results, or the refusal, as JSON (UTF-8; invalid bytes become U+FFFD).
std::string toJson(const Outcome& outcome);

// Writes exactly what the compiled program would write.
void writeRaw(std::ostream& out, const Results& results);

// Writes each statement with its line number and source, its output
// indented under it, its order note if it has one, and a one-line cost.
// Writes nothing for a script without statements.
void writeAnnotated(std::ostream& out, const Results& results);

// Writes a table of the statements and their costs, with the totals.
void writeSummary(std::ostream& out, const Results& results);

// Writes the summaries of two scripts side by side, named `firstName` and
// `secondName`, and the difference of their totals.
void writeComparison(std::ostream& out, std::string_view firstName, const Results& first,
                     std::string_view secondName, const Results& second);

}  // namespace explore

#endif  // TRACED_STRING_EXPLORE_EXPLORER_H
