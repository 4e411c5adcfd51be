// SPDX-License-Identifier: MIT
// Scripts compiled as C++: each script becomes the body of a function, as it
// would be the body of main, and many of them share one translation unit whose
// main runs the one its argument names. A compiler is then started once per
// batch of scripts, not once per script.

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

// The source of a program holding `scripts`: run as `PROGRAM I`, it runs
// scripts[I] as main would run it and returns 0. A compiler's diagnostics name
// the script's own file and line. `sourcePath` is where the source is written.
std::string batchSource(const std::vector<const ScriptFile*>& scripts,
                        const std::string& sourcePath);

// The command compiling, at `optimisation` ("-O0", "-O2"...), and linking the
// source at `sourcePath` into `programPath`.
Command compileCommand(const std::string& compiler, const std::string& optimisation,
                       const LibraryFlags& flags, const std::string& sourcePath,
                       const std::string& programPath);

}  // namespace differential

#endif  // TRACED_STRING_TESTS_EXPLORE_DIFFERENTIAL_SCRIPT_PROGRAMS_H
