// SPDX-License-Identifier: MIT
#include "hand_run.h"

#include <explore/views/operations.h>

#include <memory>
#include <stdexcept>
#include <utility>

// Builds an explore::Results piece by piece, without running a script. The constructor stores the
// script and a call record for main. After that, string adds Strings, statement opens a run, and
// trace and print append to the raw text and extend the latest run, so a statement must come
// before either of them and a String before the trace that names it. At the end, results hands out
// a copy with the totals added up.
HandRun::HandRun(std::string script) {
    results_.script = std::make_shared<const std::string>(std::move(script));
    results_.callRecords.push_back({"main", -1, 0});
    results_.attributed = true;
    results_.spans.emplace_back();  // every line's: the views read no span
}

// Only the first occurrence can be found, and text that is absent throws. The end is the place
// just after the last character: "b" in a script "a;\nb;" runs from 2:1 to 2:2.
explore::SourceRange HandRun::rangeOf(std::string_view text) const {
    const std::string& script = *results_.script;
    const std::size_t at = script.find(text);
    if (at == std::string::npos) {
        throw std::invalid_argument("not in the script: " + std::string(text));
    }
    // Lines and columns from 1, columns in characters: the continuation bytes
    // of UTF-8 are not counted.
    const auto place = [&script](std::size_t offset) {
        int line = 1;
        int column = 1;
        for (std::size_t i = 0; i < offset; ++i) {
            if (script[i] == '\n') {
                ++line;
                column = 1;
            } else if ((static_cast<unsigned char>(script[i]) & 0xC0U) != 0x80U) {
                ++column;
            }
        }
        return std::pair<int, int>(line, column);
    };
    const auto [line, column] = place(at);
    const auto [endLine, endColumn] = place(at + text.size());
    return {line, column, endLine, endColumn};
}

int HandRun::string(explore::ObjectKind kind, std::string name, explore::SourceRange madeBy) {
    explore::TracedObject object;
    // The id is the object's index in the list, which trace relies on to find it again.
    object.id = static_cast<int>(results_.objects.size());
    object.kind = kind;
    if (!name.empty()) {
        object.name = static_cast<int>(results_.names.size());
        // The entry views the string held in names_. A deque doesn't move its elements when one is
        // added at the end, so earlier views stay valid; a vector could move them.
        results_.names.push_back({-1, names_.emplace_back(std::move(name)), 0});
    }
    object.madeBy = madeBy;
    results_.objects.push_back(std::move(object));
    return results_.objects.back().id;
}

HandRun& HandRun::statement(int line, std::string_view source, explore::StatementKind kind) {
    explore::StatementRun statement;
    statement.kind = kind;
    statement.id = static_cast<int>(results_.statements.size());
    statement.line = line;
    if (!source.empty()) {
        const explore::SourceRange where = rangeOf(source);
        statement.column = where.column;
        // The view is into the script that results_ shares, not into the argument, so it doesn't
        // depend on how long the caller's text lives.
        statement.source =
            std::string_view(*results_.script).substr(results_.script->find(source), source.size());
    }
    // The output starts as an empty range at the end of the raw text, and trace and print move its
    // end forward.
    statement.output = {results_.raw.size(), results_.raw.size()};
    statement.firstLine = results_.lines.size();
    results_.statements.push_back(statement);
    return *this;
}

HandRun& HandRun::trace(String::Operation operation, int object) {
    explore::StatementRun& statement = results_.statements.back();
    // Taken before the line is added, so it is that line's own index, counted from 0.
    const std::uint64_t index = results_.lines.size();
    results_.lines.push_back({operation, object, {}});
    results_.raw += String::traceText(operation);
    statement.output.end = results_.raw.size();
    ++statement.cost.traceLines;
    explore::TracedObject& traced = results_.objects.at(static_cast<std::size_t>(object));
    switch (explore::namesOf(operation).effect) {
        case explore::Effect::kConstructs:
            traced.constructed = index;
            break;
        case explore::Effect::kDestroys:
            traced.destroyed = index;
            break;
        case explore::Effect::kCalls:
            break;
    }
    return *this;
}

HandRun& HandRun::print(std::string_view text) {
    // The range must be recorded before the text is appended: with 10 bytes already in raw, "ab"
    // gives 10 to 12.
    results_.printed.push_back({results_.raw.size(), results_.raw.size() + text.size()});
    results_.raw += text;
    results_.statements.back().output.end = results_.raw.size();
    return *this;
}

explore::Results HandRun::results() const {
    // The totals are added up in a copy, so calling this again doesn't count any statement twice.
    explore::Results results = results_;
    for (const explore::StatementRun& statement : results.statements) {
        results.totals += explore::costOf(results, statement);
    }
    return results;
}
