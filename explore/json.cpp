// SPDX-License-Identifier: MIT
// The results, or the refusal, as JSON for tools.

#include <explore/explorer.h>

#include <nlohmann/json.hpp>

#include "operations.h"

namespace explore {
namespace {

using nlohmann::json;

json costJson(const Cost& cost) {
    // An explicit object, so that it would be written as {} and not null if it stayed empty.
    // cost.calls is indexed like kOperations: the count at i belongs to the operation at i, whose
    // key names it.
    json calls = json::object();
    for (std::size_t i = 0; i < cost.calls.size(); ++i) {
        calls[std::string(kOperations[i].key)] = cost.calls[i];
    }
    return {{"traceLines", cost.traceLines},
            {"allocations", cost.allocations},
            {"allocatedBytes", cost.allocatedBytes},
            {"calls", std::move(calls)}};
}

std::string_view kindName(StatementKind kind) {
    switch (kind) {
        case StatementKind::kBlockEnd:
            return "block-end";
        case StatementKind::kScriptEnd:
            return "script-end";
        case StatementKind::kStatement:
            break;
    }
    return "statement";
}

json resultsJson(const Results& results) {
    // Created as an array, like the lists below, because an untouched json value would be written
    // as null instead of [].
    json statements = json::array();
    for (const Statement& statement : results.statements) {
        json entry = {{"line", statement.line},
                      {"column", statement.column},
                      {"source", statement.source},
                      {"kind", kindName(statement.kind)},
                      {"output", outputOf(results, statement)},
                      {"cost", costJson(statement.cost)}};
        // Left out, not null, when the order makes no difference, so a reader has to test for the
        // key.
        if (statement.orderDependent) {
            entry["orderNote"] = orderNote(results.order);
        }
        // The number under "frame" is a position in the "frames" list written below, which
        // therefore has to keep the order of results.frames. Frame 0 has no calling line, so its
        // "calledFrom" is null.
        const Frame& frame = results.frames[static_cast<std::size_t>(statement.frame)];
        entry["id"] = statement.id;
        entry["frame"] = statement.frame;
        entry["function"] = frame.function;
        entry["calledFrom"] = statement.frame == 0 ? json(nullptr) : json(frame.calledFromLine);
        entry["iteration"] = statement.iteration;
        entry["resumed"] = statement.resumed;
        json notes = json::array();
        for (const std::string& note : notesOf(statement, results.order)) {
            notes.push_back(note);
        }
        entry["notes"] = std::move(notes);
        statements.push_back(std::move(entry));
    }
    json frames = json::array();
    for (const Frame& frame : results.frames) {
        frames.push_back(
            {{"function", frame.function},
             {"parent", frame.parent < 0 ? json(nullptr) : json(frame.parent)},
             {"calledFrom", frame.parent < 0 ? json(nullptr) : json(frame.calledFromLine)}});
    }
    json operations = json::array();
    for (const OperationNames& operation : kOperations) {
        operations.push_back(
            {{"key", operation.key}, {"name", operation.name}, {"heading", operation.heading}});
    }
    // nlohmann::json makes an object of a braced list whose elements are all pairs starting with a
    // string; one element of another shape would turn the whole into an array.
    return {{"order", orderName(results.order)},  {"operations", std::move(operations)},
            {"frames", std::move(frames)},        {"statements", std::move(statements)},
            {"totals", costJson(results.totals)}, {"raw", results.raw}};
}

json diagnosticJson(const Diagnostic& diagnostic) {
    return {{"file", diagnostic.file},
            {"line", diagnostic.line},
            {"column", diagnostic.column},
            {"message", diagnostic.message},
            {"text", diagnostic.text}};
}

// The first refusal as "error", as a tool reading one expects, and all of
// them as "errors".
json refusalJson(const Refusal& refusal) {
    json errors = json::array();
    for (const Diagnostic& diagnostic : refusal.diagnostics) {
        errors.push_back(diagnosticJson(diagnostic));
    }
    return {{"error", diagnosticJson(refusal.first())}, {"errors", std::move(errors)}};
}

}  // namespace

std::string toJson(const Outcome& outcome) {
    const json document = std::holds_alternative<Results>(outcome)
                              ? resultsJson(std::get<Results>(outcome))
                              : refusalJson(std::get<Refusal>(outcome));
    // The -1 puts everything on one line, and false leaves non-ASCII characters as UTF-8. With
    // `replace`, bytes that are not valid UTF-8 become U+FFFD, where the default handler would
    // throw and the caller would get no document.
    return document.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace explore
