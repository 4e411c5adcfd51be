// SPDX-License-Identifier: MIT
#include "process.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <thread>

extern char** environ;

namespace differential {

namespace {

// Starts `command` with its input from /dev/null and its output in its files;
// returns its process id, or -1 (with the reason in its error file) if it
// cannot be started.
pid_t start(const Command& command) {
    const std::string outputPath = command.outputPrefix + ".out";
    const std::string errorPath = command.outputPrefix + ".err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    std::vector<char*> argv;
    for (const std::string& argument : command.arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    // The environment, with the leak checker off for a script's own leaks.
    std::vector<std::string> variables;
    bool options = false;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        variables.emplace_back(*variable);
        if (command.scriptsOwnLeaks && variables.back().rfind("ASAN_OPTIONS=", 0) == 0) {
            variables.back() += ":detect_leaks=0";
            options = true;
        }
    }
    if (command.scriptsOwnLeaks && !options) {
        variables.emplace_back("ASAN_OPTIONS=detect_leaks=0");
    }
    std::vector<char*> environment;
    for (std::string& variable : variables) {
        environment.push_back(variable.data());
    }
    environment.push_back(nullptr);
    pid_t pid = -1;
    const int failure =
        posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failure != 0) {
        writeFile(errorPath, "cannot run " + command.arguments[0] + ": error " +
                                 std::to_string(failure) + "\n");
        return -1;
    }
    return pid;
}

int exitStatusOf(int waitStatus) { return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1; }

Finished collect(const Command& command, int exitStatus) {
    return {exitStatus, readFile(command.outputPrefix + ".out"),
            readFile(command.outputPrefix + ".err")};
}

using Clock = std::chrono::steady_clock;

// A command started, and until when it may run.
struct Running {
    std::size_t index;
    std::optional<Clock::time_point> deadline;
    bool killed = false;
};

// Waits for one of the processes in `running`, killing those past their
// deadline, and returns its pid and exit status.
std::pair<pid_t, int> waitForOne(std::map<pid_t, Running>& running) {
    const bool limited = std::any_of(running.begin(), running.end(),
                                     [](const auto& entry) { return entry.second.deadline; });
    for (;;) {
        int status = 0;
        const pid_t pid = waitpid(-1, &status, limited ? WNOHANG : 0);
        if (pid == -1 && errno == EINTR) {
            continue;
        }
        if (pid == -1 || running.count(pid) != 0) {
            return {pid, exitStatusOf(status)};
        }
        if (pid != 0) {
            continue;
        }
        const Clock::time_point now = Clock::now();
        for (auto& [started, entry] : running) {
            if (entry.deadline && now > *entry.deadline && !entry.killed) {
                kill(started, SIGKILL);
                entry.killed = true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace

Finished run(const Command& command) { return runAll({command}, 1).front(); }

std::vector<Finished> runAll(const std::vector<Command>& commands, unsigned parallel) {
    std::vector<Finished> results(commands.size());
    std::map<pid_t, Running> running;
    std::size_t next = 0;
    while (next < commands.size() || !running.empty()) {
        if (next < commands.size() && running.size() < parallel) {
            const Command& command = commands[next];
            const pid_t pid = start(command);
            if (pid == -1) {
                results[next] = collect(command, -1);
            } else {
                Running entry{next, std::nullopt, false};
                if (command.timeLimit > 0) {
                    entry.deadline = Clock::now() + std::chrono::seconds(command.timeLimit);
                }
                running.emplace(pid, entry);
            }
            ++next;
            continue;
        }
        const auto [pid, exitStatus] = waitForOne(running);
        if (pid == -1) {
            break;
        }
        const Running entry = running.at(pid);
        running.erase(pid);
        const Command& command = commands[entry.index];
        results[entry.index] = collect(command, exitStatus);
        if (entry.killed) {
            results[entry.index].errors +=
                "killed: still running after " + std::to_string(command.timeLimit) + " seconds\n";
        }
    }
    return results;
}

unsigned availableCores() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) != 0) {
        return 1;
    }
    return static_cast<unsigned>(std::max(1, CPU_COUNT(&cores)));
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool writeFile(const std::string& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
    return static_cast<bool>(out.flush());
}

}  // namespace differential
