// SPDX-License-Identifier: MIT
// Scripts compiled as C++. A script is either the body of main or a whole
// program, with its #include lines, its functions and its own main. Scripts
// can share one translation unit, a batch, whose main runs the one its
// argument names, so that a compiler is started once per batch of scripts, not
// once per script: a body becomes the body of a function, and a whole program
// goes into a namespace of its own, where its main is an ordinary function.

#ifndef TRACED_STRING_TESTS_EXPLORE_DIFFERENTIAL_SCRIPT_PROGRAMS_H
#define TRACED_STRING_TESTS_EXPLORE_DIFFERENTIAL_SCRIPT_PROGRAMS_H

#include <string>
#include <vector>

#include "process.h"

namespace differential {

// A script on disk: the file it is in and its text.
struct ScriptFile {
    std::string path;
    std::string text;
};

// What a program using the library is compiled and linked with, as the build
// writes it: one line per argument, "compile ARGUMENT" or "link ARGUMENT".
struct LibraryFlags {
    std::vector<std::string> compile;
    std::vector<std::string> link;
};

// The flags in the file at `path`; none if it cannot be read.
LibraryFlags readLibraryFlags(const std::string& path);

// Whether `text` is a whole program rather than the body of main: a body has
// no preprocessor lines, and a whole program cannot do without its #include
// lines.
bool isWholeProgram(const std::string& text);

// The source of a program holding `scripts`: run as `PROGRAM I`, it runs
// scripts[I] as main would run it and returns 0. A whole program among them
// loses its #include lines (the batch has them: the library's, <iostream> and
// <utility>), so it must not need others, and its main must end in a return
// statement, which only the global main can do without. A compiler's
// diagnostics name the script's own file and line. `sourcePath` is where the
// source is written.
std::string batchSource(const std::vector<const ScriptFile*>& scripts,
                        const std::string& sourcePath);

// The command compiling, at `optimisation` ("-O0", "-O2"...), and linking the
// source at `sourcePath` into `programPath`: with -Wall -Wextra if `warnings`,
// otherwise with no warnings at all.
Command compileCommand(const std::string& compiler, const std::string& optimisation, bool warnings,
                       const LibraryFlags& flags, const std::string& sourcePath,
                       const std::string& programPath);

}  // namespace differential

#endif  // TRACED_STRING_TESTS_EXPLORE_DIFFERENTIAL_SCRIPT_PROGRAMS_H
