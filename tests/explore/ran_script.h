// SPDX-License-Identifier: MIT
// Running a script in a test, and running the same code compiled into it.

#ifndef TRACED_STRING_TESTS_EXPLORE_RAN_SCRIPT_H
#define TRACED_STRING_TESTS_EXPLORE_RAN_SCRIPT_H

#include <explore/explorer.h>

#include <string>
#include <string_view>
#include <vector>

// The results of `script`, which must run; a refusal fails the calling test
// and gives empty results.
explore::Results ranScript(std::string_view script,
                           explore::OperandOrder order = explore::OperandOrder::kLeftFirst);

// The results of `script` run with `options`, as ranScript gives them.
explore::Results ranScript(std::string_view script, const explore::Options& options);

// The first refusal of `script`, which must be refused (named "test.cpp").
explore::Diagnostic refusalOf(std::string_view script, const explore::Options& options = {});

// All the refusals of `script`, which must be refused, in source order.
std::vector<explore::Diagnostic> refusalsOf(std::string_view script,
                                            const explore::Options& options = {});

// What `code` writes to std::cout, run here.
std::string compiledOutput(void (*code)());

// The whole contents of a file.
std::string fileContents(const std::string& path);

#endif  // TRACED_STRING_TESTS_EXPLORE_RAN_SCRIPT_H
