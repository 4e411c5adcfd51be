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
// is built.
std::optional<std::string> nameRefusal(std::string_view name);

// What a script declares at the top of its program, beside the headers' names.
enum class GlobalDeclaration { kStruct, kFunction, kVariable };

// Why a struct or a function of the script cannot be named `name`, or nothing
// if it can: the headers of the wrapped program declare `name` in the global
// namespace (printf, exit, size_t, tm, ...), as g++ and clang find when the
// explorer is built. A struct would clash with a type or a struct of that
// name, or be hidden by a function or a variable; a function would clash with
// any of them but a struct, or overload a function; a variable would clash
// with any of them but a struct.
std::optional<std::string> globalNameRefusal(std::string_view name, GlobalDeclaration declared);

// Whether `name` is declared in namespace std by the headers a program may
// include, so that under `using namespace std` a function or struct of the
// same name could clash with it.
bool isStandardName(std::string_view name);

}  // namespace explore

#endif  // TRACED_STRING_EXPLORE_NAMES_H
