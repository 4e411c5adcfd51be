// SPDX-License-Identifier: MIT
// A libFuzzer target: reads its input bytes as a script and checks and runs it
// in both orders of the operands of +, each trace line tied to its String, and
// writes its views (the annotated view and the lifelines check that tie, and
// raise an error the fuzzer stops at). Besides crashes, leaks and undefined
// behaviour, it stops at any broken promise of the results: the statements'
// outputs that do not make up the whole output, costs that do not add up to
// the totals, a script refused in one order only, a statement whose trace
// differs in the other order without a note saying it may, or a trace line
// tied to a String not alive at that line, or a String not constructed once
// and destroyed once after (tests/support/lifetimes.h). Run a third time
// without records, it must print the same bytes or meet the same refusal,
// and a fourth with later iterations folded as they run, its annotated view
// must be the same.

#include <explore/explorer.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "explored_lifetimes.h"

namespace {

[[noreturn]] void broken(const char* promise) {
    std::fprintf(stderr, "string_explore broke its promise: %s\n", promise);
    std::abort();
}

void require(bool kept, const char* promise) {
    if (!kept) {
        broken(promise);
    }
}

void checkResults(const explore::Results& results) {
    std::string joined;
    explore::Cost summed;
    std::size_t position = 0;
    for (const explore::StatementRun& statement : results.statements) {
        require(statement.output.begin == position, "statements' outputs follow one another");
        position = statement.output.end;
        joined += explore::outputOf(results, statement);
        const explore::Cost cost = explore::costOf(results, statement);
        summed += cost;
        std::uint64_t calls = 0;
        for (const std::uint64_t count : cost.calls) {
            calls += count;
        }
        require(calls == statement.cost.traceLines, "each trace line is one call");
    }
    require(joined == results.raw, "the statements' outputs make up the whole output");
    require(summed.traceLines == results.totals.traceLines &&
                summed.calls == results.totals.calls &&
                summed.allocations == results.totals.allocations &&
                summed.allocatedBytes == results.totals.allocatedBytes,
            "the costs add up to the totals");
    // After main's end only the destructions of objects of static storage
    // run, and the functions they call.
    auto end = results.statements.end();
    while (end != results.statements.begin() &&
           (std::prev(end)->kind == explore::StatementKind::kAfterMain ||
            std::prev(end)->callRecord != 0)) {
        --end;
    }
    require(end != results.statements.begin() &&
                std::prev(end)->kind == explore::StatementKind::kScriptEnd,
            "the results end with the script's end, then the destructions after main");
    require(results.attributed && results.lines.size() == results.totals.traceLines,
            "each trace line is tied to a String");
    const std::string fault = lifetimes::faultOf(results);
    if (!fault.empty()) {
        std::fprintf(stderr, "%s\n", fault.c_str());
        broken("each line acts on a String alive then, constructed once and destroyed once after");
    }
    // The views, written nowhere: they must not fail on any results.
    std::ostream nowhere(nullptr);
    explore::writeAnnotated(nowhere, results, explore::Gloss::kOn);
    explore::writeLifelines(nowhere, results);
    explore::writeSummary(nowhere, results);
    explore::writeComparison(nowhere, "first", results, "second", results);
}

// Whether each run of a statement carries, or falls under, a note that its
// trace may differ in the other order or with the other compiler's choice of
// copy elision: its own, its statement's first run's (for the rest of a
// statement after a call), or that of the statement that made the call it
// runs in, however deep.
std::vector<bool> notedRuns(const explore::Results& results) {
    const auto marked = [](const explore::StatementRun& statement) {
        const unsigned differing =
            static_cast<unsigned>(explore::Note::kElisionDiffers) |
            static_cast<unsigned>(explore::Note::kMemberInitialiserTemporaries);
        return statement.orderDependent || (statement.notes & differing) != 0;
    };
    std::vector<bool> frameNoted(results.callRecords.size(), false);
    std::vector<bool> statementNoted(results.callRecords.size(), false);
    std::vector<bool> seen(results.callRecords.size(), false);
    std::vector<bool> noted;
    for (const explore::StatementRun& statement : results.statements) {
        const auto frame = static_cast<std::size_t>(statement.callRecord);
        if (!seen[frame]) {
            seen[frame] = true;
            const int parent = results.callRecords[frame].parent;
            if (parent >= 0) {
                const auto caller = static_cast<std::size_t>(parent);
                frameNoted[frame] = frameNoted[caller] || statementNoted[caller];
            }
        }
        if (!statement.resumed) {
            statementNoted[frame] = marked(statement);
        }
        noted.push_back(marked(statement) || statementNoted[frame] || frameNoted[frame]);
    }
    return noted;
}

void checkOrders(const explore::Results& leftFirst, const explore::Results& rightFirst) {
    const std::vector<bool> leftNoted = notedRuns(leftFirst);
    const std::vector<bool> rightNoted = notedRuns(rightFirst);
    const bool anyNoted = std::find(leftNoted.begin(), leftNoted.end(), true) != leftNoted.end();
    const bool sameShape = leftFirst.statements.size() == rightFirst.statements.size();
    require(sameShape || anyNoted,
            "both orders run the same statements unless a note says they may not");
    if (!sameShape) {
        return;
    }
    for (std::size_t i = 0; i < leftFirst.statements.size(); ++i) {
        const bool differ = explore::outputOf(leftFirst, leftFirst.statements[i]) !=
                            explore::outputOf(rightFirst, rightFirst.statements[i]);
        require(!differ || (leftNoted[i] && rightNoted[i]),
                "a note marks every statement whose trace differs in the other order");
    }
}

// Without records, a run prints the same bytes, or is refused at the same
// place, as `recorded` (a run of `script` with `options`).
void checkWithoutRecords(std::string_view script, explore::Options options,
                         const explore::Outcome& recorded) {
    options.statements = false;
    options.attribution = false;
    const explore::Outcome raw = explore::run(script, "fuzz", options);
    require(raw.index() == recorded.index(),
            "a script is refused with records and without, or not");
    if (const auto* refusal = std::get_if<explore::Refusal>(&raw)) {
        require(refusal->first().text == std::get<explore::Refusal>(recorded).first().text,
                "a run without records is refused where one with them is");
    } else {
        require(std::get<explore::Results>(raw).raw == std::get<explore::Results>(recorded).raw,
                "a run without records prints what one with them prints");
    }
}

// With later iterations folded as they run, the annotated view of a run is
// that of `listed` (a run of `script` with `options`, listing each run).
void checkFolded(std::string_view script, explore::Options options,
                 const explore::Outcome& listed) {
    const auto* each = std::get_if<explore::Results>(&listed);
    if (each == nullptr) {
        return;
    }
    options.foldLaterIterations = true;
    const explore::Outcome folded = explore::run(script, "fuzz", options);
    const auto* stretches = std::get_if<explore::Results>(&folded);
    require(stretches != nullptr, "a script runs with later iterations folded as without");
    std::ostringstream expected;
    std::ostringstream written;
    explore::writeAnnotated(expected, *each, explore::Gloss::kOn);
    explore::writeAnnotated(written, *stretches, explore::Gloss::kOn);
    require(written.str() == expected.str(),
            "the annotated view is the same with later iterations folded as they run");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view script(reinterpret_cast<const char*>(data), size);
    explore::Options options;
    // Small limits keep each input fast; they are limits like the others.
    options.maxOutputBytes = std::size_t{1} << 20;
    options.maxHeldBytes = std::size_t{16} << 20;
    options.maxSteps = 20000;
    options.attribution = true;
    const explore::Outcome leftFirst = explore::run(script, "fuzz", options);
    options.order = explore::OperandOrder::kRightFirst;
    const explore::Outcome rightFirst = explore::run(script, "fuzz", options);
    require(leftFirst.index() == rightFirst.index(), "a script is refused in both orders or none");
    checkWithoutRecords(script, options, rightFirst);
    checkFolded(script, options, rightFirst);
    static_cast<void>(explore::toJson(leftFirst));
    if (const auto* refusal = std::get_if<explore::Refusal>(&leftFirst)) {
        require(!refusal->diagnostics.empty() &&
                    refusal->diagnostics.size() <= explore::kMaxDiagnostics,
                "a refusal gives one diagnostic or more, up to the most reported");
        for (const explore::Diagnostic& diagnostic : refusal->diagnostics) {
            require(diagnostic.line >= 1 && diagnostic.column >= 1 &&
                        diagnostic.text.rfind("fuzz:", 0) == 0,
                    "a refusal says where it is");
        }
        return 0;
    }
    const auto& left = std::get<explore::Results>(leftFirst);
    const auto& right = std::get<explore::Results>(rightFirst);
    checkResults(left);
    checkResults(right);
    checkOrders(left, right);
    return 0;
}
