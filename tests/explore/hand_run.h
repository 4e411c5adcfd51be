// SPDX-License-Identifier: MIT
// Runs with attribution written by hand, statement by statement, as the
// machine records them: for the views on their own, and for runs (dozens
// of Strings alive at once) that are long to write as scripts.

#ifndef TRACED_STRING_TESTS_EXPLORE_HAND_RUN_H
#define TRACED_STRING_TESTS_EXPLORE_HAND_RUN_H

#include <explore/explorer.h>

#include <deque>
#include <string>
#include <string_view>

class HandRun {
public:
    explicit HandRun(std::string script);

    // Where the first `text` of the script is, as an expression's SourceRange.
    explore::SourceRange rangeOf(std::string_view text) const;

    // Adds a String to the run and gives its id: the Strings are added in the
    // order they are constructed.
    int string(explore::ObjectKind kind, std::string name, explore::SourceRange madeBy = {});

    // Starts the run of a statement: the first `source` of the script, at
    // `line`. A script end's source is empty.
    HandRun& statement(int line, std::string_view source,
                       explore::StatementKind kind = explore::StatementKind::kStatement);

    // Adds to the statement the trace line of `operation` acting on String `object`.
    HandRun& trace(String::Operation operation, int object);

    // Adds to the statement what it printed.
    HandRun& print(std::string_view text);

    // The run, with every statement's cost and the totals. Its Strings' names
    // view this HandRun's, which must outlive it.
    explore::Results results() const;

private:
    explore::Results results_;
    std::deque<std::string> names_;  // the Strings' names, which Results::names view
};

#endif  // TRACED_STRING_TESTS_EXPLORE_HAND_RUN_H
