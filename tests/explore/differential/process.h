// SPDX-License-Identifier: MIT
// Running other programs from a test, with their standard output and error
// kept in files: traces run to megabytes, and a failed run is easier to look
// into when its output is still on disk.

#ifndef TRACED_STRING_TESTS_EXPLORE_DIFFERENTIAL_PROCESS_H
#define TRACED_STRING_TESTS_EXPLORE_DIFFERENTIAL_PROCESS_H

#include <string>
#include <vector>

namespace differential {

// A program to run: its arguments (the program's path first), the path prefix
// of the files its output goes to (PREFIX.out and PREFIX.err), and how many
// seconds it may run before it is killed (0: as long as it takes).
struct Command {
    std::vector<std::string> arguments;
    std::string outputPrefix;
    unsigned timeLimit = 0;
    // A script's compiled program: what its new made and nothing deleted is
    // the script's own (never destroyed, as C++ has it), which the leak
    // checker of a sanitized build is not to report.
    bool scriptsOwnLeaks = false;
};

struct Finished {
    int exitStatus = -1;  // -1 unless the program exited normally
    std::string output;
    std::string errors;
};

// Runs `command` to its end.
Finished run(const Command& command);

// Runs every command, at most `parallel` at once, and returns their results in
// the commands' order. One killed at its time limit has exit status -1 and
// says so in its errors.
std::vector<Finished> runAll(const std::vector<Command>& commands, unsigned parallel);

// The cores this process may run on (at least 1): as many programs as that run at once.
unsigned availableCores();

// The whole contents of the file at `path` ("" if it cannot be read).
std::string readFile(const std::string& path);

// Writes `contents` to the file at `path`, replacing it; false if it cannot.
bool writeFile(const std::string& path, const std::string& contents);

}  // namespace differential

#endif  // TRACED_STRING_TESTS_EXPLORE_DIFFERENTIAL_PROCESS_H
