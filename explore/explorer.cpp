// SPDX-License-Identifier: MIT
#include <explore/explorer.h>

#include <algorithm>
#include <new>
#include <utility>

#include "allocation_counter.h"
#include "capture.h"
#include "checker.h"
#include "interpreter.h"
#include "lexer.h"
#include "parser.h"
#include "trace_lines.h"

namespace explore {
namespace {

Diagnostic diagnose(std::string_view fileName, Location where, const std::string& message) {
    Diagnostic diagnostic;
    diagnostic.file = fileName;
    diagnostic.line = where.line;
    diagnostic.column = where.column;
    diagnostic.message = message;
    diagnostic.text = diagnostic.file + ":" + std::to_string(where.line) + ":" +
                      std::to_string(where.column) + ": error: " + message;
    return diagnostic;
}

StatementKind kindOf(StatementForm form) {
    switch (form) {
        case StatementForm::kBlockEnd:
            return StatementKind::kBlockEnd;
        case StatementForm::kScriptEnd:
            return StatementKind::kScriptEnd;
        default:
            return StatementKind::kStatement;
    }
}

Statement describe(const SyntaxStatement& syntax, std::string_view source) {
    Statement statement;
    statement.kind = kindOf(syntax.form);
    statement.line = syntax.where.line;
    statement.column = syntax.where.column;
    statement.source = source.substr(syntax.where.offset, syntax.sourceEnd - syntax.where.offset);
    return statement;
}

// Runs every statement but the opening of a block (which does nothing) and
// records what each wrote and allocated.
void runStatements(const Script& script, std::string_view source, const Options& options,
                   Results& results) {
    CaptureBuffer capture(options.maxOutputBytes);
    {
        const CoutCapture redirected(capture);
        const ArrayAllocationCounting counting;
        Interpreter interpreter(script, options, capture);
        for (const SyntaxStatement& syntax : script.statements) {
            const AllocationCount before = countedArrayAllocations();
            const std::size_t begin = capture.size();
            bool orderDependent = false;
            try {
                orderDependent = interpreter.execute(syntax);
            } catch (const std::bad_alloc&) {
                throw ScriptError(syntax.where, "out of memory while running this statement");
            }
            if (syntax.form == StatementForm::kBlockBegin) {
                continue;
            }
            const AllocationCount after = countedArrayAllocations();
            Statement statement = describe(syntax, source);
            statement.output = {begin, capture.size()};
            statement.orderDependent = orderDependent;
            statement.cost.allocations = after.calls - before.calls;
            statement.cost.allocatedBytes = after.bytes - before.bytes;
            results.statements.push_back(std::move(statement));
        }
        results.printed = interpreter.printed();
    }
    results.raw = capture.text();
}

// Counts each statement's trace lines: its output less what it printed.
void countTraceLines(Results& results) {
    const std::string_view raw = results.raw;
    auto printed = results.printed.begin();
    for (Statement& statement : results.statements) {
        std::size_t position = statement.output.begin;
        while (position < statement.output.end) {
            while (printed != results.printed.end() && printed->end <= position) {
                ++printed;
            }
            const bool inPrinted = printed != results.printed.end() && printed->begin <= position;
            const std::size_t next =
                printed == results.printed.end()
                    ? statement.output.end
                    : std::min(statement.output.end, inPrinted ? printed->end : printed->begin);
            if (!inPrinted) {
                countTraceLines(raw.substr(position, next - position), statement.cost);
            }
            position = next;
        }
        results.totals += statement.cost;
    }
}

}  // namespace

Cost& Cost::operator+=(const Cost& other) {
    traceLines += other.traceLines;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        calls[i] += other.calls[i];
    }
    allocations += other.allocations;
    allocatedBytes += other.allocatedBytes;
    return *this;
}

Outcome run(std::string_view source, std::string_view fileName, const Options& options) {
    try {
        Script script = parse(lex(source));
        check(script);
        Results results;
        results.order = options.order;
        runStatements(script, source, options, results);
        countTraceLines(results);
        return results;
    } catch (const ScriptError& error) {
        return diagnose(fileName, error.where(), error.what());
    }
}

std::string_view outputOf(const Results& results, const Statement& statement) {
    return std::string_view(results.raw)
        .substr(statement.output.begin, statement.output.end - statement.output.begin);
}

std::string_view orderName(OperandOrder order) {
    return order == OperandOrder::kLeftFirst ? "left-first" : "right-first";
}

std::string orderNote(OperandOrder order) {
    return std::string(
               "C++ leaves the order of the operands of + unspecified: g++ evaluates "
               "the right operand first, clang the left; this run evaluated the ") +
           (order == OperandOrder::kLeftFirst ? "left" : "right") +
           " operand first (--order=" + std::string(orderName(order)) +
           "), and the other order writes a different trace";
}

}  // namespace explore
