// SPDX-License-Identifier: MIT
// What may name a String in a script.

#ifndef TRACED_STRING_EXPLORE_NAMES_H
#define TRACED_STRING_EXPLORE_NAMES_H

#include <optional>
#include <string>
#include <string_view>

namespace explore {

// Whether `word` is a C++ keyword or alternative token (C++20's included).
bool isKeyword(std::string_view word);

// Why `name` cannot name a String in a script, or nothing if it can: a
// keyword; String or std; a reserved name (a leading underscore or a double
// one); a name in capitals, the style of the standard library's macros that
// the wrapped program sees (NULL, EOF, BUFSIZ, ...); or one of the other
// macros and predefined names of the wrapped program (linux, unix, stdin,
// errno, htobe16, P_tmpdir, ...), as g++ and clang list them when the explorer
// is built, or getc, getchar, putc or putchar, whose functions would hide a
// struct of that name.
std::optional<std::string> nameRefusal(std::string_view name);

// Whether `name` is declared in namespace std by the headers a program may
// include, so that under `using namespace std` a function or struct of the
// same name could clash with it.
bool isStandardName(std::string_view name);

}  // namespace explore

#endif  // TRACED_STRING_EXPLORE_NAMES_H
