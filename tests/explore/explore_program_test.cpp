// SPDX-License-Identifier: MIT
// string_explore as a process: its inputs, its views, and its exit statuses (0
// for a run, 1 for a refused or unreadable script, 2 for a usage error).

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A status of -1 stands for a run that did not exit normally; it cannot match the 0, 1 or 2 that
// the tests expect.
struct Finished {
    int status = -1;
    std::string output;
    std::string errors;
};

// Reads in binary, so that comparisons are byte for byte. A file that cannot be opened reads as an
// empty string, just as an empty file does.
std::string contents(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The folder of the files the running test gives string_explore and gets from
// it: one for each test, as CTest runs the tests side by side.
fs::path workFolder() {
    // current_test_info() is null outside a running test, so this must be called from a test's
    // body and not while globals are initialized.
    const fs::path work =
        fs::path(EXPLORE_WORK) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // An existing folder is no error: files left by an earlier run stay there until they are
    // written over.
    fs::create_directories(work);
    return work;
}

// `text` quoted for the shell.
std::string quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        // Nothing can be escaped between single quotes, so a quote in the text closes the string,
        // adds an escaped quote and opens it again: it's becomes 'it'\''s'. Other characters,
        // newlines included, pass through unchanged, which lets a whole script be one argument.
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// Runs string_explore with `arguments`, its standard input redirected by the
// shell's `redirection` (such as "<&-" to close it).
Finished exploreRedirected(const std::vector<std::string>& arguments,
                           const std::string& redirection) {
    const fs::path work = workFolder();
    std::string command = quoted(EXPLORE_PROGRAM);
    for (const std::string& argument : arguments) {
        command += " " + quoted(argument);
    }
    // The redirection is left unquoted because the shell must interpret it, while the file names
    // are quoted. The shell empties both files before the program starts, so a second run in the
    // same test does not see the first one's output.
    command += " " + redirection + " >" + quoted((work / "output").string()) + " 2>" +
               quoted((work / "errors").string());
    // std::system returns a wait status, not an exit code: WEXITSTATUS has a meaning just where
    // WIFEXITED holds. The code is the shell's, which passes on that of the command it ran.
    const int status = std::system(command.c_str());
    Finished finished;
    finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Both files are read into the result at once, since the next run in the same test writes over
    // them.
    finished.output = contents(work / "output");
    finished.errors = contents(work / "errors");
    return finished;
}

// Runs string_explore with `arguments`, and `input` as its standard input.
Finished explore(const std::vector<std::string>& arguments, const std::string& input = "") {
    const fs::path work = workFolder();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the shell opens it for reading.
    std::ofstream(work / "input", std::ios::binary) << input;
    return exploreRedirected(arguments, "<" + quoted((work / "input").string()));
}

// The first operand is made a std::string because two string literals cannot be joined with +.
const std::string kDemonstration = std::string(EXPLORE_EXAMPLES) + "/01-demonstration.cpp";

TEST(ExploreProgram, RawPrintsWhatTheCompiledProgramPrints) {
    const Finished finished = explore({"--raw", kDemonstration});
    EXPECT_EQ(finished.status, 0);
    // The recorded output is compared whole, so a difference of one space or newline fails.
    EXPECT_EQ(finished.output, contents(EXPLORE_DEMO_OUTPUT));
    EXPECT_EQ(finished.errors, "");
}

TEST(ExploreProgram, ReadsAFileStandardInputOrTheCommandLine) {
    const std::string script = contents(kDemonstration);
    const std::string recorded = contents(EXPLORE_DEMO_OUTPUT);
    EXPECT_EQ(explore({"--raw", "-"}, script).output, recorded);
    EXPECT_EQ(explore({"--raw"}, script).output, recorded);
    // Standard input is an empty file here, so the script can come from the argument of -e alone.
    EXPECT_EQ(explore({"--raw", "-e", script}).output, recorded);
    const Finished annotated = explore({kDemonstration});
    EXPECT_EQ(annotated.status, 0);
    EXPECT_NE(annotated.output.find("  3 | String s1(\"aaa\");\n"), std::string::npos);
    EXPECT_EQ(explore({"--order=right-first", "--summary", kDemonstration}).status, 0);
    const std::string json = explore({"--json", kDemonstration}).output;
    EXPECT_EQ(json.substr(0, 12), "{\"frames\":[{");
    // No --order was given, so this also fixes left-first as the default order.
    EXPECT_NE(json.find(",\"order\":\"left-first\","), std::string::npos);
}

TEST(ExploreProgram, AnEmptyScriptPrintsNothing) {
    for (const char* view : {"--raw", "--order=left-first"}) {
        // The empty script still reaches the program as an argument, because quoted turns it into
        // ''. Without it, -e would lack its script, which is a usage error.
        const Finished finished = explore({view, "-e", ""});
        EXPECT_EQ(finished.status, 0) << view;
        EXPECT_EQ(finished.output, "") << view;
    }
}

TEST(ExploreProgram, ComparesTwoScripts) {
    const Finished finished = explore(
        {"--compare", kDemonstration, std::string(EXPLORE_EXAMPLES) + "/02-assign-or-append.cpp"});
    EXPECT_EQ(finished.status, 0);
    EXPECT_NE(finished.output.find("trace lines"), std::string::npos);
    EXPECT_NE(finished.output.find("The second writes "), std::string::npos);
    // Options in any position.
    const Finished reordered =
        explore({kDemonstration, "--order=right-first", "--compare",
                 std::string(EXPLORE_EXAMPLES) + "/02-assign-or-append.cpp"});
    EXPECT_EQ(reordered.status, 0) << reordered.errors;
    EXPECT_NE(reordered.output.find("The second writes "), std::string::npos);
    const Finished misplaced = explore({"--compare", "--raw", kDemonstration, kDemonstration});
    EXPECT_EQ(misplaced.status, 2);
    // The usage text follows the message, so the comparison stops at the first newline. If there
    // is none, find gives npos and the whole text is compared.
    EXPECT_EQ(misplaced.errors.substr(0, misplaced.errors.find('\n')),
              "string_explore: choose one of --raw, --summary, --json, --lifelines and --compare");
}

TEST(ExploreProgram, NamesTheStringsOfTheTraceAndDrawsTheirLifelines) {
    const Finished annotated = explore({kDemonstration});
    EXPECT_EQ(annotated.status, 0);
    EXPECT_NE(annotated.output.find("  working String of s1 += s2\n"), std::string::npos)
        << annotated.output;
    // The colon matters: operation names such as "text constructor" appear in the trace without a
    // gloss, but a gloss follows its name and a colon.
    EXPECT_EQ(annotated.output.find("constructor:"), std::string::npos) << "no gloss unasked";
    const Finished glossed = explore({kDemonstration, "--gloss"});
    EXPECT_EQ(glossed.status, 0);
    EXPECT_NE(glossed.output.find("  s1  text constructor: from a text such as \"abc\"\n"),
              std::string::npos)
        << glossed.output;
    const Finished lifelines = explore({"--lifelines", kDemonstration});
    EXPECT_EQ(lifelines.status, 0);
    EXPECT_EQ(lifelines.errors, "");
    const std::string start =
        "marks: + constructed, * called, x destroyed, | alive\n"
        "#1: working String of s1 += s2\n"
        "trace  operation            s1 s2 #1\n"
        "line 3: String s1(\"aaa\");\n"
        "    1  text constructor     +\n";
    EXPECT_EQ(lifelines.output.substr(0, start.size()), start);
    const std::string end =
        "line 7: (end of script)\n"
        "   23  destructor           |  x\n"
        "   24  destructor           x\n";
    // Without this check a shorter output would make the unsigned subtraction below wrap round,
    // and substr would throw instead of the test failing with a message.
    ASSERT_GE(lifelines.output.size(), end.size());
    EXPECT_EQ(lifelines.output.substr(lifelines.output.size() - end.size()), end);
    EXPECT_EQ(explore({kDemonstration, "--lifelines"}).output, lifelines.output);
}

// --gloss is the annotated view's, and --lifelines a view of its own.
TEST(ExploreProgram, GlossesOnlyTheAnnotatedView) {
    struct Conflict {
        std::vector<std::string> arguments;
        const char* error;
    };
    const std::string other = std::string(EXPLORE_EXAMPLES) + "/02-assign-or-append.cpp";
    // --gloss comes first in one case and last in two others, yet the message is worded alike: the
    // position of an option does not matter. The last case has no --gloss and gets the message for
    // two views.
    const Conflict conflicts[] = {
        {{"--gloss", "--raw", kDemonstration},
         "string_explore: --gloss is for the annotated view only: leave out --gloss or --raw"},
        {{"--lifelines", kDemonstration, "--gloss"},
         "string_explore: --gloss is for the annotated view only: leave out --gloss or "
         "--lifelines"},
        {{"--compare", kDemonstration, other, "--gloss"},
         "string_explore: --gloss is for the annotated view only: leave out --gloss or "
         "--compare"},
        {{"--lifelines", "--json", kDemonstration},
         "string_explore: choose one of --raw, --summary, --json, --lifelines and --compare"},
    };
    for (const Conflict& conflict : conflicts) {
        const Finished finished = explore(conflict.arguments);
        EXPECT_EQ(finished.status, 2) << conflict.error;
        EXPECT_EQ(finished.output, "") << conflict.error;
        EXPECT_EQ(finished.errors.substr(0, finished.errors.find('\n')), conflict.error);
    }
}

TEST(ExploreProgram, ARefusedScriptGivesItsDiagnosticAndStatus1) {
    const Finished refused = explore({"-e", "std::cout << \"x\";\nString a = 5;"});
    EXPECT_EQ(refused.status, 1);
    // The first statement is valid and would print x, so empty output shows that a script is
    // refused as a whole before any of it runs.
    EXPECT_EQ(refused.output, "");
    EXPECT_EQ(refused.errors.substr(0, 35), "<command line>:2:12: error: a numbe");
    const Finished fromInput = explore({"--raw"}, "x;");
    EXPECT_EQ(fromInput.status, 1);
    // A script from standard input is named - in diagnostics, even when no - was given as an
    // argument.
    EXPECT_EQ(fromInput.errors.substr(0, 14), "-:1:1: error: ");
    const Finished json = explore({"--json", "-e", "x;"});
    EXPECT_EQ(json.status, 1);
    // With --json the refusal is a JSON document on standard output, so a reader of that view gets
    // JSON for a refused script too; the status is still 1.
    EXPECT_EQ(json.output.substr(0, 18), "{\"error\":{\"column\"");
    const Finished missing = explore({"--raw", "/nonexistent/script.cpp"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.errors.substr(0, 50), "string_explore: cannot read /nonexistent/script.cp");
}

// A standard input that cannot be read is an error, not an empty script.
TEST(ExploreProgram, AnUnreadableStandardInputIsAnError) {
    struct Unreadable {
        const char* redirection;
        const char* error;
    };
    // <&- starts the program with descriptor 0 closed, while </ opens the root directory, which
    // succeeds, so that the failure comes at the first read. The endings are the system's texts
    // for EBADF and EISDIR.
    const Unreadable cases[] = {
        {"<&-", "string_explore: cannot read standard input: Bad file descriptor\n"},
        {"</", "string_explore: cannot read standard input: Is a directory\n"},
    };
    for (const Unreadable& input : cases) {
        for (const char* view : {"--raw", "--json", "--summary", "--lifelines"}) {
            const Finished finished = exploreRedirected({view, "-"}, input.redirection);
            EXPECT_EQ(finished.status, 1) << input.redirection << " " << view;
            // The --json view prints no error document here, unlike for a refused script: the
            // error goes to standard error in the same words for each view.
            EXPECT_EQ(finished.output, "") << input.redirection << " " << view;
            EXPECT_EQ(finished.errors, input.error) << input.redirection << " " << view;
        }
    }
}

// Standard input holds one script: a comparison cannot read it for both.
TEST(ExploreProgram, StandardInputIsReadOnce) {
    const Finished twice = explore({"--compare", "-", "-"}, "String a;");
    EXPECT_EQ(twice.status, 2);
    EXPECT_EQ(twice.errors.substr(0, twice.errors.find('\n')),
              "string_explore: standard input (-) can be read only once: give a file for the "
              "other script");
    // A single - is allowed beside a file, so it is the repetition that is refused above, not
    // standard input in a comparison.
    const Finished once = explore({"--compare", "-", kDemonstration}, "String a;");
    EXPECT_EQ(once.status, 0);
    EXPECT_NE(once.output.find("The second writes "), std::string::npos);
}

TEST(ExploreProgram, UsageErrorsGiveTheUsageAndStatus2) {
    // Status 2 and not 1 shows that the arguments themselves are refused, whether or not a.cpp and
    // the others can be read. --order takes its value after an equals sign, so the separate
    // left-first is a misuse.
    const std::vector<std::vector<std::string>> misuses = {
        {"--bogus"},
        {"a.cpp", "b.cpp"},
        {"-e"},
        {"--compare", "a.cpp"},
        {"--order=sideways", "a.cpp"},
        {"--order", "left-first"},
        {"--raw", "--json", "a.cpp"},
        {"--compare", "a.cpp", "b.cpp", "c.cpp"},
        {"--lifelines", "--summary", "a.cpp"},
        {"--gloss", "--json", "a.cpp"},
    };
    for (const std::vector<std::string>& arguments : misuses) {
        const Finished finished = explore(arguments);
        EXPECT_EQ(finished.status, 2) << arguments[0];
        EXPECT_EQ(finished.output, "") << arguments[0];
        // The leading newline requires an error message before the usage, which must begin a line
        // of its own.
        EXPECT_NE(finished.errors.find("\nusage: string_explore "), std::string::npos)
            << arguments[0];
    }
    const Finished help = explore({"--help"});
    EXPECT_EQ(help.status, 0);
    // Help that was asked for goes to standard output and starts with the usage, with no error
    // line before it.
    EXPECT_EQ(help.output.substr(0, 22), "usage: string_explore ");
    for (const char* option : {"--lifelines", "--gloss"}) {
        EXPECT_NE(help.output.find(option), std::string::npos) << option;
    }
}

// Output that cannot be written is an error, reported once, whether it fails
// at the start of the JSON document or part way through it (standard output
// is buffered: a long document fails after its first few kilobytes).
TEST(ExploreProgram, AFullStandardOutputIsAnError) {
    // Writes to /dev/full fail with "no space left on device". It is a Linux device, so the test
    // is skipped where it does not exist.
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full to write to";
    }
    const fs::path work = workFolder();
    const std::vector<std::vector<std::string>> runs = {
        {"--json", "-e", "String s(5000);\nfor (int i = 0; i < 200; ++i) std::cout << s;"},
        {"--json", "-e", "x;"},
        {"--json", kDemonstration},
        {"--raw", kDemonstration},
        {"--lifelines", kDemonstration},
    };
    for (const std::vector<std::string>& arguments : runs) {
        std::string command = quoted(EXPLORE_PROGRAM);
        for (const std::string& argument : arguments) {
            command += " " + quoted(argument);
        }
        // The command is built here because exploreRedirected sends standard output to a file, and
        // this one must go to the full device. Standard error keeps a file of its own, so that the
        // message can be read back.
        command += " </dev/null >/dev/full 2>" + quoted((work / "full_errors").string());
        const int status = std::system(command.c_str());
        // A refused script such as x; also ends with status 1, so the status alone would not prove
        // that the write failed; the exact message compared next does.
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1) << arguments.back();
        EXPECT_EQ(contents(work / "full_errors"),
                  "string_explore: cannot write to standard output\n")
            << arguments.back();
    }
}

}  // namespace
