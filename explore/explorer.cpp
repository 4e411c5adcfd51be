// SPDX-License-Identifier: MIT
#include <explore/explorer.h>
#include <explore/front/checker.h>
#include <explore/front/lexer.h>
#include <explore/front/parser.h>
#include <explore/run/allocation_counter.h>
#include <explore/run/capture.h>
#include <explore/run/lowering.h>
#include <explore/run/machine.h>
#include <explore/run/trace_lines.h>

#include <algorithm>
#include <new>
#include <stdexcept>
#include <utility>

namespace explore {
namespace {

// Fills the separate fields with the file name and message as they came and builds the one-line
// form beside them, as in `a.txt:3:7: error: ...`. Only that form is escaped, so a view that
// prints `file` or `message` to a terminal must escape them itself.
Diagnostic diagnose(std::string_view fileName, Location where, const std::string& message) {
    Diagnostic diagnostic;
    diagnostic.file = fileName;
    diagnostic.line = where.line;
    diagnostic.column = where.column;
    diagnostic.message = message;
    // For a terminal: a file name or a quoted token cannot move the cursor,
    // nor begin a line of its own that would pass for another diagnostic.
    diagnostic.text = escapeControls(diagnostic.file, Breaks::kEscaped) + ":" +
                      std::to_string(where.line) + ":" + std::to_string(where.column) +
                      ": error: " + escapeControls(message, Breaks::kEscaped);
    return diagnostic;
}

// Turns the errors collected by one stage, or the single one `run` caught, into diagnostics in the
// order of the script's text.
Refusal refusalOf(std::string_view fileName, const std::vector<ScriptError>& errors) {
    Refusal refusal;
    for (const ScriptError& error : errors) {
        refusal.diagnostics.push_back(diagnose(fileName, error.where(), error.what()));
    }
    // The sort is stable, so errors at the same line and column stay in the order they were
    // reported.
    std::stable_sort(refusal.diagnostics.begin(), refusal.diagnostics.end(),
                     [](const Diagnostic& a, const Diagnostic& b) {
                         // The column decides only within one line: (2, 9) comes before (3, 1).
                         return a.line != b.line ? a.line < b.line : a.column < b.column;
                     });
    return refusal;
}

// Reads a running total, not the cost of one statement. One function serves both figures, so the
// machine needs a single callback: true asks for bytes, false for the number of calls.
std::uint64_t countedSoFar(bool bytes) {
    const AllocationCount count = countedArrayAllocations();
    return bytes ? count.bytes : count.calls;
}

// Runs main on the machine and records what each statement wrote and allocated.
void runStatements(const Script& script, std::string_view source, const Options& options,
                   Results& results) {
    // Lowering comes before the capture and the counting start, so nothing it does falls within
    // them.
    const Program program = lower(script, options);
    // Declared outside the block because its text is read after the block ends. Inside,
    // destruction runs in reverse: the machine goes first, then the counting, then the redirection
    // of std::cout, also when the run throws.
    CaptureBuffer capture(options.maxOutputBytes);
    {
        const CoutCapture redirected(capture);
        const ArrayAllocationCounting counting;
        Machine machine(script, source, program, options, capture, results);
        machine.countAllocationsWith(&countedSoFar);
        try {
            machine.run();
        } catch (const std::bad_alloc&) {
            // Running out of memory becomes an ordinary script error placed at the script's end,
            // which `run` turns into a refusal instead of letting the exception reach its caller.
            throw ScriptError(script.end, "out of memory while running this script");
        }
    }
    // The statements' output spans are offsets into this text, so it has to be in place before
    // `countTraceLines`, `outputOf` or `costOf` reads them.
    results.raw = capture.text();
}

// Adds to `cost` the trace lines in `span`: its output less what it printed.
void addTraceLines(const Results& results, Span span, Cost& cost) {
    forEachPiece(results, span, [&cost](std::string_view piece, bool printed) {
        // Text the script printed is skipped even if it reads like a trace line, so printing such
        // a line does not change the cost.
        if (!printed) {
            countTraceLines(piece, cost);
        }
    });
}

// Adds to the run's totals the trace lines of `statement` in a run with
// attribution: those of Results::lines from its firstLine whose texts fill its
// output less what it printed. Their lengths are checked here, and their
// bytes by the views that show the lines, as that costs more than the rest.
void addAttributedLines(Results& results, const StatementRun& statement) {
    const std::vector<TraceLine>& lines = results.lines;
    // Lives outside the lambda so that it carries over from piece to piece: when a statement
    // traces, prints and traces again, the second trace piece goes on at the line where the first
    // stopped.
    std::size_t index = static_cast<std::size_t>(statement.firstLine);
    Cost& totals = results.totals;
    forEachPiece(results, statement.output, [&](std::string_view piece, bool printed) {
        if (printed) {
            return;
        }
        const std::size_t first = index;
        // Adds up line lengths until the piece is filled. For a piece of 50 bytes, lines of 20 and
        // 30 bring this to 50 and count as two; lines of 20 and 35 overshoot to 55 and raise the
        // error below.
        std::size_t taken = 0;
        for (; taken < piece.size(); ++index) {
            if (index >= lines.size()) {
                // A logic_error marks a broken invariant between output and attribution, not a
                // fault in the script: `run` catches only ScriptError, so this one passes through
                // to its caller.
                throw std::logic_error("a statement wrote more trace lines than its attribution");
            }
            const auto operation = static_cast<int>(lines[index].operation);
            taken += kTraceTexts.length(operation);
            ++totals.calls[static_cast<std::size_t>(operation)];
        }
        if (taken != piece.size()) {
            throw std::logic_error("a statement's attribution names other trace lines");
        }
        totals.traceLines += index - first;
    });
}

// Counts each statement's trace lines and the run's totals, which alone keep
// the calls of each operation, and of the classes' operations.
void countTraceLines(Results& results) {
    for (StatementRun& statement : results.statements) {
        // The helpers add straight into the run's totals, so a statement's own count is the
        // difference: 12 before and 15 after gives 3. `costOf` later relies on this count to know
        // how many attributed lines belong to the statement.
        const std::uint64_t before = results.totals.traceLines;
        if (results.attributed) {
            addAttributedLines(results, statement);
        } else {
            addTraceLines(results, statement.output, results.totals);
        }
        statement.cost.traceLines = results.totals.traceLines - before;
        results.totals.allocations += statement.cost.allocations;
        results.totals.allocatedBytes += statement.cost.allocatedBytes;
    }
    // Class calls are kept apart from the statements, in entries that carry a statement's index,
    // so they are summed in a pass of their own.
    for (const Results::ClassCallsIn& made : results.classCalls) {
        addClassCalls(results.totals.classCalls, made.calls);
    }
}

}  // namespace

Tally& Tally::operator+=(const Tally& other) {
    traceLines += other.traceLines;
    allocations += other.allocations;
    allocatedBytes += other.allocatedBytes;
    return *this;
}

// Adds the shared tally through the base class, then the calls operation by operation, then the
// class calls entry by entry through `addClassCalls`.
Cost& Cost::operator+=(const Cost& other) {
    Tally::operator+=(other);
    for (std::size_t i = 0; i < calls.size(); ++i) {
        calls[i] += other.calls[i];
    }
    for (const ClassCalls& added : other.classCalls) {
        addClassCalls(classCalls, added);
    }
    return *this;
}

std::string_view classOperationName(ClassOperation operation) {
    switch (operation) {
        case ClassOperation::kDefaultConstructor:
            return "default constructor";
        case ClassOperation::kConstructor:
            return "constructor";
        case ClassOperation::kCopyConstructor:
            return "copy constructor";
        case ClassOperation::kMoveConstructor:
            return "move constructor";
        case ClassOperation::kCopyAssignment:
            return "copy assignment";
        case ClassOperation::kMoveAssignment:
            return "move assignment";
        case ClassOperation::kDestructor:
            return "destructor";
    }
    // The switch has no default, so a compiler can warn when a new enumerator lacks a case; this
    // line only gives a value outside the enumeration something to return.
    return "constructor";
}

// Each stage runs only if the one before it left no errors. Parsing and checking collect theirs in
// `errors`, so one refusal can list several, while a thrown ScriptError ends the work at once and
// gives a single diagnostic.
Outcome run(std::string_view source, std::string_view fileName, const Options& options) {
    ScriptErrors errors;
    try {
        // The results view the copy they keep, not the caller's text.
        auto kept = std::make_shared<const std::string>(source);
        const std::vector<Token> tokens = lex(*kept);
        Script script = parse(tokens, errors);
        if (!errors.errors.empty()) {
            return refusalOf(fileName, errors.errors);
        }
        check(script, errors);
        if (!errors.errors.empty()) {
            return refusalOf(fileName, errors.errors);
        }
        Results results;
        results.order = options.order;
        // Sharing the pointer keeps the text at the same address when the results are moved or
        // copied, so views into it stay valid after this function returns.
        results.script = kept;
        runStatements(script, *kept, options, results);
        // Without this option the counting pass is skipped, and the totals it would fill are left
        // as they were.
        if (options.statements) {
            countTraceLines(results);
        }
        return results;
    } catch (const ScriptError& error) {
        // The results are local to the try block, so a script that fails midway reports none of
        // the output or costs gathered so far.
        return refusalOf(fileName, {error});
    }
}

std::string_view outputOf(const Results& results, const StatementRun& statement) {
    // The span is half-open, and the view returned points into `results.raw`, so it must not
    // outlive the results.
    return std::string_view(results.raw)
        .substr(statement.output.begin, statement.output.end - statement.output.begin);
}

Cost costOf(const Results& results, const StatementRun& statement) {
    Cost cost;
    if (results.attributed) {
        // Uses the line count set by `countTraceLines`: with firstLine 10 and 3 trace lines, the
        // loop reads 10, 11 and 12. The bound is checked first, so no partial count is made.
        const std::uint64_t end = statement.firstLine + statement.cost.traceLines;
        if (end > results.lines.size()) {
            throw std::logic_error("a statement's trace lines lie outside the run's");
        }
        for (std::uint64_t index = statement.firstLine; index < end; ++index) {
            ++cost.calls[static_cast<std::size_t>(results.lineAt(index).operation)];
        }
    } else if (statement.cost.traceLines > 0) {
        addTraceLines(results, statement.output, cost);
    }
    // Copies only the tally part and leaves the calls counted above alone. It assigns instead of
    // adding, so a tally gathered while reading the output is replaced, not doubled.
    static_cast<Tally&>(cost) = statement.cost;
    // The statement's index is worked out from its address, so class calls are included only when
    // the caller passes an element of `results.statements` itself; a copy of one gets its cost
    // without them.
    if (!results.classCalls.empty() && !results.statements.empty() &&
        &statement >= results.statements.data() &&
        &statement < results.statements.data() + results.statements.size()) {
        const auto index = static_cast<std::size_t>(&statement - results.statements.data());
        // The binary search needs the entries sorted by statement index. It finds the first one
        // for this statement, and the loop after it takes the rest, as several may share an index.
        auto at = std::lower_bound(results.classCalls.begin(), results.classCalls.end(), index,
                                   [](const Results::ClassCallsIn& entry, std::size_t run) {
                                       return entry.statement < run;
                                   });
        for (; at != results.classCalls.end() && at->statement == index; ++at) {
            addClassCalls(cost.classCalls, at->calls);
        }
    }
    return cost;
}

std::string_view orderName(OperandOrder order) {
    return order == OperandOrder::kLeftFirst ? "left-first" : "right-first";
}

std::string_view compilerOf(OperandOrder order) {
    return order == OperandOrder::kLeftFirst ? "clang" : "g++";
}

// Names the compiler and the side from the same `order`, so the two agree: kLeftFirst gives "clang
// (left first)", kRightFirst "g++ (right first)".
std::string orderNote(OperandOrder order) {
    return std::string(
               "C++ leaves open the order of the operands of + and of a call's arguments: g++ "
               "evaluates them right to left, clang left to right; this run followed ") +
           std::string(compilerOf(order)) + " (" +
           (order == OperandOrder::kLeftFirst ? "left" : "right") +
           " first), and the other order writes, or could write, a different trace";
}

// Tests the statement's note bits one by one, so the notes come out in this fixed order, and a
// statement with no bit set gets an empty list.
std::vector<std::string> notesOf(const StatementRun& statement, OperandOrder order) {
    const auto has = [&statement](Note note) {
        return (statement.notes & static_cast<unsigned>(note)) != 0;
    };
    std::vector<std::string> notes;
    if (has(Note::kParametersDieAtTheEnd)) {
        notes.emplace_back(
            "the by-value parameters die here, at the end of the caller's full expression: C++ "
            "lets the compiler choose between this and the end of the call, and g++ and clang "
            "both choose this");
    }
    if (has(Note::kBuiltinOrder)) {
        notes.emplace_back(
            "both operands of a built-in operator here write trace lines: C++ leaves open "
            "which runs first, and g++ and clang both run the left one first, as this run did");
    }
    // Shared by the notes on which g++ and clang differ, where the reader needs to know whose
    // behaviour the run shows.
    const std::string followed = "this run followed " + std::string(compilerOf(order));
    if (has(Note::kMemberInitialiserTemporaries)) {
        notes.emplace_back(
            "a member's own initialiser made temporaries here, for the braces of an aggregate: "
            "g++ destroys them at the end of the full expression, after the members after it "
            "are made, clang as soon as the member is made; " +
            followed);
    }
    // Tested before the plain elision notes because kCopyElided can be set along with it, and
    // those notes say that both compilers act alike. The else-if chain gives at most one note on
    // elision.
    if (has(Note::kElisionDiffers)) {
        notes.emplace_back(
            std::string(has(Note::kCopyElided) ? "the named local is returned without a copy"
                                               : "the named local is copied into the result") +
            ": C++ allows the copy to be elided but does not require it, and here g++ and clang "
            "differ (g++ elides it only for a local of the function's outermost block that every "
            "return names, clang for a local that every return within its block names); " +
            followed);
    } else if (has(Note::kCopyElided)) {
        notes.emplace_back(
            "the named local is returned without a copy: C++ allows the copy to be elided, and "
            "g++ and clang elide it when every return of the function names the same local");
    } else if (has(Note::kCopyNotElided)) {
        notes.emplace_back(
            "the named local is copied into the result: C++ allows the copy to be elided, but "
            "the returns of this function name different objects, and then g++ and clang copy");
    }
    return notes;
}

}  // namespace explore
