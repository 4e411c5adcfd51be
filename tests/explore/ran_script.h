// SPDX-License-Identifier: MIT
// Running a script in a test, and running the same code compiled into it.

#ifndef TRACED_STRING_TESTS_EXPLORE_RAN_SCRIPT_H
#define TRACED_STRING_TESTS_EXPLORE_RAN_SCRIPT_H

#include <explore/explorer.h>
#include <traced_string/String.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// The results of `script`, which must run; a refusal fails the calling test
// and gives empty results.
explore::Results ranScript(std::string_view script,
                           explore::OperandOrder order = explore::OperandOrder::kLeftFirst);

// The same, with attribution on.
explore::Results attributedScript(std::string_view script,
                                  explore::OperandOrder order = explore::OperandOrder::kLeftFirst);

// A trace line of code run here: its operation, and the String it acted on,
// numbered from 0 in the order the Strings were constructed.
struct ObservedLine {
    String::Operation operation;
    int object;

    bool operator==(const ObservedLine& other) const {
        return operation == other.operation && object == other.object;
    }
};

// "textConstructor #0", for a test's messages.
std::ostream& operator<<(std::ostream& out, const ObservedLine& line);

// The trace lines `code` writes, run here with std::cout captured, each with
// the String it acted on, as the library's observer tells them: each
// construction is a String of its own, known by its address until its
// destruction.
std::vector<ObservedLine> compiledLines(void (*code)());

// The same of the results of a run with attribution.
std::vector<ObservedLine> attributedLines(const explore::Results& results);

// What a run with attribution says, one line of text for each String, then
// one for each trace line, or run of lines alike, of `script`'s run:
//   #2 internal of append, made by 's1 += s2'@5:1, lines 3 to 21
//   #3 named s (declared 4:8), made by '"ab"'@4:10, lines 4 to 9
//   5 to 7 subscript #2 at 's1 += s2'@5:1
// A span is its text in the script and where it begins.
std::string attributionText(const explore::Results& results);

// The first refusal of `script`, which must be refused (named "test.cpp").
explore::Diagnostic refusalOf(std::string_view script, const explore::Options& options = {});

// All the refusals of `script`, which must be refused, in source order.
std::vector<explore::Diagnostic> refusalsOf(std::string_view script,
                                            const explore::Options& options = {});

// What `code` writes to std::cout, run here.
std::string compiledOutput(void (*code)());

// The whole contents of a file.
std::string fileContents(const std::string& path);

// The example scripts and the differential test's constructs, in order.
std::vector<std::filesystem::path> exampleAndConstructScripts();

#endif  // TRACED_STRING_TESTS_EXPLORE_RAN_SCRIPT_H
