// SPDX-License-Identifier: MIT
// The explorer's shared vocabulary: its limits, how a run is asked for, and
// what it gives (a refusal, or the statements that ran with what each wrote
// and cost). Every stage below the entry point (explorer.h) includes this
// header, and none of them includes explorer.h.

#ifndef TRACED_STRING_EXPLORE_VOCABULARY_H
#define TRACED_STRING_EXPLORE_VOCABULARY_H

#include <traced_string/String.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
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
// The deepest nesting within one expression: each operator, each pair of
// parentheses, each call and each braced list is a level, counted together.
inline constexpr int kMaxNesting = 100;
// The deepest nesting of blocks and statements within one function. With
// kMaxNesting it keeps every script below clang's limit of 256 brackets of
// one kind open at once, so that what the explorer accepts, clang compiles.
inline constexpr int kMaxBlockNesting = 100;
// The most steps a run may take, so that a loop without end is refused within
// a second or so: each statement run is a step (each test of a loop's
// condition too), and so is each further declarator of a declaration, each
// argument of a call, and each member or element of a struct or an array
// made, copied, assigned or destroyed (copying a struct of a million chars is
// a million steps).
inline constexpr std::uint64_t kMaxSteps = 1000000;
// The most bytes the calls active at once may hold on the compiled program's
// stack, each call's parameters, variables and temporaries counted in full
// (Function::frameBytes): half the 8 MiB stack the compiled program has on
// Linux, leaving the rest for what the compilers add, so that the explorer
// never runs a script whose compiled program overflows its stack.
inline constexpr std::uint64_t kMaxStackBytes = std::uint64_t{4} << 20;
// The most calls that may be active at once, so that a recursion without end
// is refused before it exhausts the explorer's own stack.
inline constexpr int kMaxCallDepth = 200;
// The objects that pointers are taken to, at most, in a run (each variable
// made whose address is taken, each made by new).
inline constexpr std::size_t kMaxRegions = std::size_t{1} << 20U;
// The explorer's cells that the objects made by new and not deleted take, at most.
inline constexpr std::size_t kMaxHeapCells = std::size_t{1} << 21U;
// The most levels of calls, statements and expressions nested in one another
// at once, all counted together: each within its own limit, they could still
// nest past the stack the explorer runs on (a browser's worker among them).
inline constexpr int kMaxRunDepth = 1500;
// The most elements of an array.
inline constexpr int kMaxArrayExtent = 4096;
// The most refusals reported for one script.
inline constexpr std::size_t kMaxDiagnostics = 20;

// Where C++ leaves the order of evaluation open (the operands of +, the
// arguments of a call), which order is used: clang's, left to right, or
// g++'s, right to left.
enum class OperandOrder { kLeftFirst, kRightFirst };

// How to run a script.
struct Options {
    OperandOrder order = OperandOrder::kLeftFirst;
    // The limits of a run, lower for a smaller machine or a test.
    std::size_t maxOutputBytes = kMaxOutputBytes;
    std::size_t maxHeldBytes = kMaxHeldBytes;
    std::uint64_t maxSteps = kMaxSteps;
    // Whether to list each statement's run with what it wrote and cost; a
    // run without them gives only the bytes (Results::raw and printed), and
    // costs less.
    bool statements = true;
    // Whether to tie every trace line to the String it acted on and the
    // expression that wrote it (Results::objects and lines), which the
    // annotated view, the JSON and the lifelines show; with `statements` only.
    bool attribution = false;
    // Whether each unbroken stretch of statement runs in later iterations of
    // loops (StatementRun::laterIteration) is listed as one run standing for
    // them all (StatementRun::runs), as the annotated view folds them: for
    // that view only, as the others show each run; with `statements` only.
    bool foldLaterIterations = false;
};

// Why a script was refused, and where.
struct Diagnostic {
    std::string file;  // as given to run(): a path, "-" for standard input, ...
    int line = 0;      // from 1
    int column = 0;    // from 1, in characters (UTF-8 code points)
    std::string message;
    std::string text;  // "FILE:LINE:COLUMN: error: MESSAGE"
};

// A refused script: its refusals in the order of the source, at least one and
// at most kMaxDiagnostics. Nothing ran, or what ran is not shown.
struct Refusal {
    std::vector<Diagnostic> diagnostics;

    const Diagnostic& first() const { return diagnostics.front(); }
};

// What a statement's run cost, in brief: its trace lines and its allocations.
// A run may list a million statements: each keeps only these, and the calls
// of each operation are counted from its trace lines where they are shown
// (costOf).
struct Tally {
    std::uint64_t traceLines = 0;
    // new[] calls made, and the bytes they asked for.
    std::uint64_t allocations = 0;
    std::uint64_t allocatedBytes = 0;

    Tally& operator+=(const Tally& other);
};

// What a constructor, an assignment or the destructor of one of the
// program's classes is, as costs count its calls.
enum class ClassOperation : std::uint8_t {
    kDefaultConstructor,
    kConstructor,  // one taking other arguments
    kCopyConstructor,
    kMoveConstructor,
    kCopyAssignment,
    kMoveAssignment,
    kDestructor,
};
inline constexpr int kClassOperationCount = static_cast<int>(ClassOperation::kDestructor) + 1;

// Calls of one operation of one of the program's classes: those the program
// writes and those C++ declares for it, at every level, but a class's that
// does nothing (made only of scalars, with nothing the program wrote).
struct ClassCalls {
    std::string_view className;  // within Results::script
    ClassOperation operation = ClassOperation::kConstructor;
    std::uint64_t calls = 0;
};

// Adds `added` to `calls`, kept in order of class name, then operation.
inline void addClassCalls(std::vector<ClassCalls>& calls, const ClassCalls& added) {
    const auto before = [](const ClassCalls& a, const ClassCalls& b) {
        return a.className != b.className ? a.className < b.className : a.operation < b.operation;
    };
    const auto at = std::lower_bound(calls.begin(), calls.end(), added, before);
    if (at != calls.end() && !before(added, *at)) {
        at->calls += added.calls;
    } else {
        calls.insert(at, added);
    }
}

// What statements, or the whole run, cost in full: the tally, the calls of
// each traced operation and those of the program's classes' operations.
struct Cost : Tally {
    // Calls of each traced operation, indexed by String::Operation.
    std::array<std::uint64_t, String::kOperationCount> calls{};
    // By class name, then operation; each with some calls.
    std::vector<ClassCalls> classCalls;

    Cost& operator+=(const Cost& other);
};

enum class StatementKind {
    kStatement,   // a declaration, an expression, a jump, or the test of an if or a loop
    kBlockEnd,    // the `}` of a block or a function: destroys what it declared
    kScriptEnd,   // the end of main: destroys the rest, as main's scope ends
    kBeforeMain,  // a declaration at namespace scope, whose objects are made before main
    kAfterMain,   // an object of static storage destroyed after main returns
};

// A byte range of Results::raw.
struct Span {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// What a statement's run may carry besides its order note, each where it
// changes or could change what is printed.
enum class Note : unsigned {
    kNone = 0,
    // By-value parameters destroyed at the end of the caller's full expression.
    kParametersDieAtTheEnd = 1U << 0U,
    // A named local returned without a copy (the copy is allowed to be elided).
    kCopyElided = 1U << 1U,
    // A named local returned with a copy.
    kCopyNotElided = 1U << 2U,
    // g++ and clang differ on whether this return copies.
    kElisionDiffers = 1U << 3U,
    // Both operands of a built-in operator write trace lines, in an order C++
    // leaves open and both compilers choose alike.
    kBuiltinOrder = 1U << 4U,
    // A default member initialiser used by aggregate initialisation made
    // temporaries, which g++ and clang destroy at different times.
    kMemberInitialiserTemporaries = 1U << 5U,
};

// A stretch of the script, from the character at (line, column) to just before
// (endLine, endColumn): lines and columns from 1, columns in characters (UTF-8
// code points), the end exclusive.
struct SourceRange {
    int line = 0;
    int column = 0;
    int endLine = 0;
    int endColumn = 0;
};

// What a String the run made is to the script. A prvalue that initialises a
// variable or a by-value parameter is that object (C++17), named for it; one
// materialised as a temporary is named for the expression it is, as the
// caller writes it (`f()`, not what f returns). A named local returned
// without a copy stays the one object it was, named for what its caller makes
// of it, the last placement naming it. A reference is no object: the lines
// through it are its target's.
enum class ObjectKind {
    kNamed,      // a declared String; a reference names its target's object
    kParameter,  // a by-value parameter of a call
    // A member of a struct variable or parameter, as `p.name`, or an element of
    // an array, as `w[1]`, named by the last step: `a[0].name` is a member,
    // `p.items[2]` an element. The parts of a temporary struct are temporaries.
    kMember,
    kElement,
    // Made by an expression of the script: a prvalue materialised, or a part
    // of one (`Card(n).name`).
    kTemporary,
    kHeap,      // made by new (or a part of what it made), named by its new-expression
    kInternal,  // made by a String operation for itself, as the working String of +=
};
// How many kinds there are (kInternal is the last).
inline constexpr int kObjectKindCount = static_cast<int>(ObjectKind::kInternal) + 1;

// The trace-line index of an object that was not destroyed within the run.
inline constexpr std::uint64_t kNotDestroyed = ~std::uint64_t{0};

// A part of a String's name as the script writes it: a variable's or a
// parameter's name, a temporary (the expression it is), or a member (`.name`)
// or an element (`[2]`) of what the part `parent` names. The Strings of one
// variable's members and elements share the parts of its name, so that a long
// name is held once however many Strings it names; nameOf spells a name out,
// Labels a temporary's too.
struct NamePart {
    // An index of Results::names; -1 for a variable's, a parameter's or a
    // temporary's name.
    int parent = -1;
    // That name, or the member's, a view of Results::script; empty for an
    // element and a temporary.
    std::string_view name;
    std::uint64_t element = 0;  // an element's index
    // A temporary's: the span of the expression it is, an index of
    // Results::spans; -1 for every other part.
    int temporary = -1;
};

// A String the run made, from its construction to its destruction.
struct TracedObject {
    int id = 0;  // its index in Results::objects
    ObjectKind kind = ObjectKind::kTemporary;
    // The last part of its name ("s1", a parameter's name, "p.name", "w[1]",
    // or, for a temporary placed, the temporary or its part), an index of
    // Results::names; -1 for a temporary named by its construction's span, an
    // internal String and a parameter its function leaves unnamed.
    int name = -1;
    // Where it was declared (a variable, a parameter, the variable a member or
    // an element is part of); line 0 where it was not.
    int declaredLine = 0;
    int declaredColumn = 0;
    // The expression that made it: the span of its construction's line (see
    // TraceLine), so for an internal String the expression whose String
    // operation made it.
    SourceRange madeBy;
    // For an internal String, the operation that made it (+= or +).
    String::Operation madeIn = String::Operation::kDefaultConstructor;
    // Indexes in Results::lines of the lines of its construction and its
    // destruction.
    std::uint64_t constructed = 0;
    std::uint64_t destroyed = kNotDestroyed;
};

// One trace line of the run: the operation that wrote it, the String it acted
// on (the String whose member function wrote it: `this`), and its span, the
// innermost expression of the script whose evaluation wrote it:
//   - within an expression, the innermost one being evaluated: every line of
//     `s1 += s2` (its working String's too) has that span, those of `a + b`
//     in `a + b + c` that one, and `(a + b)` holds its parentheses;
//   - a String initialised from an expression has that expression's span: a
//     declared String its initialiser (`"aaa"` in `String s1("aaa")`, `t` in
//     `String s = t`), a by-value parameter its argument, a returned copy the
//     return's value, a member or an element its own initialiser; one
//     initialised from nothing has its declarator's span (`s` in `String s;`)
//     or, as the part of an aggregate with no initialiser, its braced list's;
//   - destructions at the end of a full expression have its span: the
//     declarator from its name to the end of its initialiser (`c = a + b`), an
//     expression statement's expression, a condition, a return's value;
//   - locals destroyed at a block's end have its `}`; at a return, break or
//     continue, that statement's (`return 0;`); a for statement's own, its
//     condition's or that of the jump that left it; at the end of main, main's
//     `}`, or, for a script that is main's body, the empty span at its end.
// A run may write millions of lines: each names its span by an index of
// Results::spans, which holds each span once; Results::spanOf(line) gives it.
struct TraceLine {
    String::Operation operation = String::Operation::kDefaultConstructor;
    // An index of Results::objects; -1 for most lines of a stretch of later
    // iterations folded (Results::foldedLaterIterations), whose Strings are
    // not named.
    int object = 0;
    int span = 0;  // an index of Results::spans
};

// One run of a statement. A statement in a loop or a function runs, and is
// listed, once each time.
struct StatementRun {
    StatementKind kind = StatementKind::kStatement;
    int id = 0;  // the same for every run of one source statement, from 0
    int line = 0;
    int column = 0;
    std::string_view
        source;   // as written (a loop's or an if's head only); "}"; "" for the script end
    Span output;  // what it wrote: trace lines and printed text, in Results::raw
    Tally cost;   // costOf gives it in full
    // Whether its trace would, or could, differ under the other OperandOrder.
    bool orderDependent = false;
    // The rest of a statement after a call it made returned, which the
    // called function's statements interrupted.
    bool resumed = false;
    unsigned notes = 0;  // Note flags
    int callRecord = 0;  // the call it ran in: an index of Results::callRecords
    // Its run of the innermost loop around it in its function, from 1; 0 outside loops.
    std::uint32_t iteration = 0;
    // Whether some loop around it, in its function or a caller, is past its
    // first kShownIterations runs: the annotated view folds such statements.
    bool laterIteration = false;
    // The runs it stands for: 1, or, with Options::foldLaterIterations, those
    // of a stretch of later iterations, from this one's on, their output,
    // cost and lines together.
    std::uint64_t runs = 1;
    // With Options::attribution, the index in Results::lines of its first
    // trace line; its cost.traceLines lines follow it there.
    std::uint64_t firstLine = 0;
};

// The runs of a loop shown in full in the annotated view; later ones are folded.
inline constexpr std::uint32_t kShownIterations = 3;

// A call of a function, or main's own run (record 0). The JSON calls these "frames".
struct CallRecord {
    std::string_view function;  // "main" for the script itself
    int parent = -1;            // the caller's record
    int calledFromLine = 0;     // the line of the call, in the parent
};

// A script that ran to its end.
struct Results {
    OperandOrder order = OperandOrder::kLeftFirst;
    std::shared_ptr<const std::string> script;  // the source, which `source` fields view
    std::vector<StatementRun> statements;
    std::vector<CallRecord> callRecords;
    Cost totals;
    std::string raw;            // all the program would write, exactly
    std::vector<Span> printed;  // what `std::cout <<` wrote, in order; the rest is trace lines
    // With Options::attribution: every String the run made, in the order of
    // their construction, and every trace line, in the order written. In a run
    // to its end, every String is destroyed, after its construction, and each
    // line acts on a String alive at that line.
    bool attributed = false;  // whether the run had attribution on
    // Whether the run had Options::foldLaterIterations on: only the
    // annotated view shows it.
    bool foldedLaterIterations = false;
    std::vector<TracedObject> objects;
    std::vector<NamePart> names;  // the parts of the objects' names
    std::vector<TraceLine> lines;
    std::vector<SourceRange> spans;  // those of the lines, each once
    // The calls of the classes' operations each statement's run made, by
    // the run's index in `statements`, in order (costOf gathers them).
    struct ClassCallsIn {
        std::size_t statement = 0;
        ClassCalls calls;
    };
    std::vector<ClassCallsIn> classCalls;
    // The new-expressions of the objects new made that nothing deleted, in
    // the order they were made: never destroyed, as in C++ (a leak).
    std::vector<SourceRange> leaks;

    // The trace line at `index`, a trace-line index as StatementRun::firstLine
    // and TracedObject count them (64-bit, where size_t may be narrower).
    const TraceLine& lineAt(std::uint64_t index) const {
        return lines[static_cast<std::size_t>(index)];
    }

    // The span of `line`, a line of these results.
    const SourceRange& spanOf(const TraceLine& line) const {
        return spans[static_cast<std::size_t>(line.span)];
    }
};

// What run() gives: the refusal, or the results.
using Outcome = std::variant<Refusal, Results>;

}  // namespace explore

#endif  // TRACED_STRING_EXPLORE_VOCABULARY_H
