// SPDX-License-Identifier: MIT
// The built string_demo, run as a process: its standard output byte for byte,
// its exit status, and how it reports output that cannot be written.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "encoding.h"

// Runs go through runDemo, which connects the child's standard output and error, spawns it,
// collects what it wrote and hands the tests a DemoRun. The tests compare that with a recording
// read once by recordedOutput: all of it on success, or a prefix from firstRecordedLines plus
// destructor lines when an allocation fails. The program and recording paths are macros that must
// be defined when this is compiled.
extern char** environ;

namespace {

// Where the demonstration's standard output goes.
enum class Destination { kFile, kPipe, kFullDevice, kClosed };

// These names become test name suffixes, which GoogleTest limits to letters, digits and
// underscores; the fallback is reached only by a value outside the enumerators.
const char* nameOf(Destination destination) {
    switch (destination) {
        case Destination::kFile:
            return "File";
        case Destination::kPipe:
            return "Pipe";
        case Destination::kFullDevice:
            return "FullDevice";
        case Destination::kClosed:
            return "ClosedStdout";
    }
    return "?";
}

void PrintTo(Destination destination, std::ostream* os) { *os << nameOf(destination); }

struct DemoRun {
    int exitStatus = -1;  // -1 unless the process exited normally
    std::string output;
    std::string errors;
};

// A file that cannot be opened gives an empty string, not an error, so a test must rule out an
// empty recording itself.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A file in the build's temporary folder, removed when this goes.
class TemporaryFile {
public:
    TemporaryFile() : path_(::testing::TempDir() + "string_demo_XXXXXX") {
        // mkstemp replaces the X's inside path_ itself, so the member then holds the real name.
        // The descriptor is closed at once because the child opens the file by path.
        const int fd = mkstemp(path_.data());
        EXPECT_NE(fd, -1) << "cannot create " << path_;
        close(fd);
    }
    ~TemporaryFile() { unlink(path_.c_str()); }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::string& path() const { return path_; }
    std::string contents() const { return readFile(path_); }

private:
    std::string path_;
};

// read returns 0 only once every write end of the pipe is closed, so the caller must close its own
// first. An interrupted read is retried; another error fails the test but keeps the data so far.
std::string readAll(int fd) {
    std::string data;
    char block[4096];
    ssize_t count;
    while ((count = read(fd, block, sizeof block)) != 0) {
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            ADD_FAILURE() << "reading the demonstration's output failed";
            break;
        }
        data.append(block, static_cast<std::size_t>(count));
    }
    return data;
}

// How to start a demonstration: which build of it, its arguments, and the
// variables added to the test's own environment.
struct Invocation {
    std::string program = TRACED_STRING_DEMO;
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
};

// Runs `invocation`, its standard output sent to `destination` and its
// standard error to a file.
DemoRun runDemo(Destination destination, const Invocation& invocation = {}) {
    TemporaryFile output;
    TemporaryFile errors;
    int pipeEnds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    switch (destination) {
        case Destination::kFile:
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.path().c_str(),
                                             O_WRONLY | O_TRUNC, 0);
            break;
        case Destination::kPipe:
            EXPECT_EQ(pipe(pipeEnds), 0);
            // The child performs these actions in the order added: the write end must be
            // duplicated onto standard output before the original is closed.
            posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
            posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
            posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
            break;
        case Destination::kFullDevice:
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/full", O_WRONLY, 0);
            break;
        case Destination::kClosed:
            posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
            break;
    }
    // Standard error goes to a file even in the pipe case, so the parent has a single pipe to
    // drain and the child cannot block on a second.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.path().c_str(),
                                     O_WRONLY | O_TRUNC, 0);

    // argv and envp need pointers to writable characters, so the const strings are copied. The
    // pointers lead into these copies, which must stay alive and unchanged in size until
    // posix_spawn returns.
    std::string program = invocation.program;
    std::vector<std::string> words = invocation.arguments;
    std::vector<char*> argv{program.data()};
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> variables = invocation.environment;
    std::vector<char*> envp;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        envp.push_back(*variable);
    }
    for (std::string& variable : variables) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);

    DemoRun run;
    pid_t pid = -1;
    const int spawned =
        posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (destination == Destination::kPipe) {
        // The parent's write end must be closed before reading, or readAll would never see the end
        // of the output. Reading comes before waitpid because a child that fills the pipe blocks
        // until it is drained, and so would never exit.
        close(pipeEnds[1]);
        if (spawned == 0) {
            run.output = readAll(pipeEnds[0]);
        }
        close(pipeEnds[0]);
    }
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << program;
        return run;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) == -1 && errno == EINTR) {
    }
    // A child ended by a signal has no exit status and keeps the -1.
    if (WIFEXITED(status)) {
        run.exitStatus = WEXITSTATUS(status);
    }
    if (destination == Destination::kFile) {
        run.output = output.contents();
    }
    run.errors = errors.contents();
    return run;
}

const std::string& recordedOutput() {
    static const std::string recorded = readFile(TRACED_STRING_DEMO_OUTPUT);
    return recorded;
}

// The two recordings are one text: the GBK one is the UTF-8 one re-encoded.
TEST(RecordedOutputTest, GbkRecordingHoldsTheSameText) {
    const std::string utf8 = readFile(TRACED_STRING_RECORDED_UTF8);
    const std::string gbk = readFile(TRACED_STRING_RECORDED_GBK);
    ASSERT_FALSE(utf8.empty());
    // Text in ASCII alone has the same bytes in both encodings, so this also requires other
    // characters in the recording.
    EXPECT_NE(gbk, utf8);
    EXPECT_EQ(converted(gbk, "GBK", "UTF-8"), utf8);
}

struct SuccessCase {
    const char* name;
    Destination destination;
    std::vector<std::string> arguments;
};

void PrintTo(const SuccessCase& c, std::ostream* os) { *os << c.name; }

class DemoOutputTest : public ::testing::TestWithParam<SuccessCase> {};

TEST_P(DemoOutputTest, WritesTheRecordedLinesAndSucceeds) {
    // Without this count, a missing recording would read as empty and match a run that printed
    // nothing.
    ASSERT_EQ(std::count(recordedOutput().begin(), recordedOutput().end(), '\n'), 25)
        << "the recorded output is missing or damaged";

    const DemoRun run =
        runDemo(GetParam().destination, {TRACED_STRING_DEMO, GetParam().arguments, {}});
    EXPECT_EQ(run.output, recordedOutput());
    EXPECT_EQ(run.exitStatus, EXIT_SUCCESS);
    EXPECT_EQ(run.errors, "");
}

INSTANTIATE_TEST_SUITE_P(
    Destinations, DemoOutputTest,
    ::testing::Values(SuccessCase{"File", Destination::kFile, {}},
                      SuccessCase{"Pipe", Destination::kPipe, {}},
                      SuccessCase{"FileWithArguments", Destination::kFile, {"-h", "x y", ""}},
                      SuccessCase{"PipeWithArguments", Destination::kPipe, {"--version"}}),
    [](const auto& instance) { return std::string(instance.param.name); });

class DemoFailureTest : public ::testing::TestWithParam<Destination> {};

TEST_P(DemoFailureTest, ReportsOutputThatCannotBeWritten) {
    const DemoRun run = runDemo(GetParam());
    EXPECT_NE(run.exitStatus, EXIT_SUCCESS);
    // A run ended by a signal also differs from EXIT_SUCCESS, so the check above alone would let
    // it pass.
    EXPECT_NE(run.exitStatus, -1) << "the demonstration did not exit normally";
    // The next check relies on this: for an empty string size() - 1 wraps to npos, which is also
    // what find returns.
    ASSERT_FALSE(run.errors.empty());
    EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << "one line: " << run.errors;
}

INSTANTIATE_TEST_SUITE_P(Destinations, DemoFailureTest,
                         ::testing::Values(Destination::kFullDevice, Destination::kClosed),
                         [](const auto& instance) { return std::string(nameOf(instance.param)); });

// The recorded output's first `count` lines.
std::string firstRecordedLines(int count) {
    // end stays one past the last newline found. For "a\nb\n" and a count of 1, find gives 1, end
    // becomes 2 and the result is "a\n". The count must not exceed the recorded lines, since npos
    // + 1 wraps to 0.
    std::size_t end = 0;
    for (int line = 0; line < count; ++line) {
        end = recordedOutput().find('\n', end) + 1;
    }
    return recordedOutput().substr(0, end);
}

// The demonstration's array allocation `failing` (counting from 1) fails: the
// trace written up to it, `kept` lines of the recording, and the destructor
// lines of the `unwound` Strings that were complete.
struct AllocationFailureCase {
    const char* name;
    int failing;
    int kept;
    int unwound;
};

void PrintTo(const AllocationFailureCase& c, std::ostream* os) { *os << c.name; }

class DemoOutOfMemoryTest : public ::testing::TestWithParam<AllocationFailureCase> {};

TEST_P(DemoOutOfMemoryTest, WritesTheTraceSoFarAndSaysSo) {
    const AllocationFailureCase& c = GetParam();
    const std::string destructorLine = firstRecordedLines(22).substr(firstRecordedLines(21).size());
    std::string expected = firstRecordedLines(c.kept);
    for (int i = 0; i < c.unwound; ++i) {
        expected += destructorLine;
    }

    for (const Destination destination : {Destination::kFile, Destination::kPipe}) {
        const DemoRun run = runDemo(
            destination, {TRACED_STRING_DEMO_FAILING_ALLOCATION,
                          {},
                          {"TRACED_STRING_FAILING_ALLOCATION=" + std::to_string(c.failing)}});
        EXPECT_EQ(run.output, expected) << nameOf(destination);
        EXPECT_EQ(run.errors, "string_demo: out of memory\n") << nameOf(destination);
        EXPECT_EQ(run.exitStatus, EXIT_FAILURE) << nameOf(destination);
    }
}

// The four allocations: s1, s2, the working String of the append, and the
// buffer the assignment of the working String to s1 makes.
INSTANTIATE_TEST_SUITE_P(EveryAllocation, DemoOutOfMemoryTest,
                         ::testing::Values(AllocationFailureCase{"FirstString", 1, 1, 0},
                                           AllocationFailureCase{"SecondString", 2, 2, 1},
                                           AllocationFailureCase{"WorkingString", 3, 4, 2},
                                           AllocationFailureCase{"AssignedBuffer", 4, 15, 3}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// With TRACED_STRING_FAILING_ALLOCATION unset, no failure is armed. The child inherits the test's
// environment, so the variable must be unset there too.
TEST(FailingAllocationBuildTest, RunsAsShippedWhenNoAllocationFails) {
    const DemoRun run =
        runDemo(Destination::kFile, {TRACED_STRING_DEMO_FAILING_ALLOCATION, {}, {}});
    EXPECT_EQ(run.output, recordedOutput());
    EXPECT_EQ(run.exitStatus, EXIT_SUCCESS);
}

}  // namespace
