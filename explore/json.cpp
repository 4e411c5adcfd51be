// SPDX-License-Identifier: MIT
// The results, or the refusal, as JSON for tools.

#include <explore/explorer.h>

#include <nlohmann/json.hpp>

namespace explore {
namespace {

using nlohmann::json;

// The keys of the calls of each operation, in the order of String::Operation.
constexpr std::string_view kCallKeys[] = {
    "defaultConstructor", "lengthConstructor", "textConstructor",
    "copyConstructor",    "destructor",        "subscript",
    "constSubscript",     "assignment",        "append",
    "concatenation",
};
static_assert(std::size(kCallKeys) == String::kOperationCount);

json costJson(const Cost& cost) {
    json calls = json::object();
    for (std::size_t i = 0; i < cost.calls.size(); ++i) {
        calls[std::string(kCallKeys[i])] = cost.calls[i];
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
    json statements = json::array();
    for (const Statement& statement : results.statements) {
        json entry = {{"line", statement.line},
                      {"column", statement.column},
                      {"source", statement.source},
                      {"kind", kindName(statement.kind)},
                      {"output", outputOf(results, statement)},
                      {"cost", costJson(statement.cost)}};
        if (statement.orderDependent) {
            entry["orderNote"] = orderNote(results.order);
        }
        statements.push_back(std::move(entry));
    }
    return {{"order", orderName(results.order)},
            {"statements", std::move(statements)},
            {"totals", costJson(results.totals)},
            {"raw", results.raw}};
}

json diagnosticJson(const Diagnostic& diagnostic) {
    return {{"error",
             {{"file", diagnostic.file},
              {"line", diagnostic.line},
              {"column", diagnostic.column},
              {"message", diagnostic.message},
              {"text", diagnostic.text}}}};
}

}  // namespace

std::string toJson(const Outcome& outcome) {
    const json document = std::holds_alternative<Results>(outcome)
                              ? resultsJson(std::get<Results>(outcome))
                              : diagnosticJson(std::get<Diagnostic>(outcome));
    return document.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace explore
