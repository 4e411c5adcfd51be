// SPDX-License-Identifier: MIT
// string_explore: runs a short piece of String code on the real library and
// shows, statement by statement, what it wrote and what it cost.

#include <explore/explorer.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr std::string_view kUsage =
    "usage: string_explore [--raw | --summary | --json | --lifelines] [--gloss] "
    "[--order=left-first|right-first] [FILE | - | -e CODE]\n"
    "       string_explore --compare FILE FILE [--order=left-first|right-first]\n"
    "  The annotated view (the default) names beside each trace line the String it acted on;\n"
    "  --gloss says there too, in English, what each trace line is (the annotated view only).\n"
    "  --lifelines draws one column per String and one row per trace line, time running down,\n"
    "  marking where each String is constructed (+), called (*) and destroyed (x).\n"
    "  --order chooses where C++ leaves the choice to the compiler: left-first (the default)\n"
    "  runs as clang's program does, evaluating the operands of + and a call's arguments left\n"
    "  to right; right-first as g++'s does, right to left. It chooses too which returns of a\n"
    "  named local copy it, where the two compilers differ. Options may come before, between\n"
    "  or after the scripts.\n";

constexpr int kScriptError = 1;
constexpr int kUsageError = 2;

enum class View { kAnnotated, kRaw, kSummary, kJson, kLifelines, kCompare };

// A script to run: its bytes, or where to read them from.
struct Input {
    std::string name;  // a path, "-" for standard input, or "<command line>"
    std::optional<std::string> code;
};

struct Arguments {
    View view = View::kAnnotated;
    bool viewGiven = false;
    std::string viewOption;  // the option that chose the view
    explore::Gloss gloss = explore::Gloss::kOff;
    explore::Options options;
    std::vector<Input> inputs;
};

struct UsageError {
    std::string message;
};

struct HelpRequested {};

// The options that choose a view other than the annotated one.
constexpr std::array<std::pair<std::string_view, View>, 5> kViewOptions = {{
    {"--raw", View::kRaw},
    {"--summary", View::kSummary},
    {"--json", View::kJson},
    {"--lifelines", View::kLifelines},
    {"--compare", View::kCompare},
}};

void chooseView(Arguments& arguments, View view, std::string_view option) {
    if (arguments.viewGiven && arguments.view != view) {
        std::string message = "choose one of ";
        for (std::size_t i = 0; i < kViewOptions.size(); ++i) {
            message += i == 0 ? "" : i + 1 == kViewOptions.size() ? " and " : ", ";
            message += kViewOptions[i].first;
        }
        throw UsageError{message};
    }
    arguments.view = view;
    arguments.viewGiven = true;
    arguments.viewOption = option;
}

// The order that --order=`order` chooses.
explore::OperandOrder operandOrder(std::string_view order) {
    if (order != "left-first" && order != "right-first") {
        throw UsageError{"--order takes left-first or right-first"};
    }
    return order == "left-first" ? explore::OperandOrder::kLeftFirst
                                 : explore::OperandOrder::kRightFirst;
}

// The view that `option` chooses, if it chooses one.
std::optional<View> viewChosenBy(std::string_view option) {
    for (const auto& [name, view] : kViewOptions) {
        if (option == name) {
            return view;
        }
    }
    return std::nullopt;
}

// Checks the options and the scripts given together, once all are read, and
// reads standard input when no script is given.
void checkInputs(Arguments& arguments) {
    if (arguments.gloss == explore::Gloss::kOn && arguments.view != View::kAnnotated) {
        throw UsageError{"--gloss is for the annotated view only: leave out --gloss or " +
                         arguments.viewOption};
    }
    if (arguments.view == View::kCompare) {
        if (arguments.inputs.size() != 2) {
            throw UsageError{"--compare takes two scripts: files, or - for one of them"};
        }
    } else if (arguments.inputs.size() > 1) {
        throw UsageError{"give one script: a file, - or -e CODE"};
    }
    if (arguments.inputs.empty()) {
        arguments.inputs.push_back({"-", std::nullopt});
    }
    const auto fromStandardInput = [](const Input& input) {
        return !input.code && input.name == "-";
    };
    if (std::count_if(arguments.inputs.begin(), arguments.inputs.end(), fromStandardInput) > 1) {
        throw UsageError{
            "standard input (-) can be read only once: give a file for the other "
            "script"};
    }
}

Arguments parseArguments(int argc, char** argv) {
    Arguments arguments;
    const std::vector<std::string_view> words(argv + 1, argv + argc);
    constexpr std::string_view kOrder = "--order=";
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string_view word = words[i];
        const auto following = [&](std::string_view what) {
            if (i + 1 == words.size()) {
                throw UsageError{std::string(word) + " needs " + std::string(what)};
            }
            return std::string(words[++i]);
        };
        if (word == "--help" || word == "-h") {
            throw HelpRequested{};
        }
        if (const std::optional<View> view = viewChosenBy(word)) {
            chooseView(arguments, *view, word);
        } else if (word == "--gloss") {
            arguments.gloss = explore::Gloss::kOn;
        } else if (word.substr(0, kOrder.size()) == kOrder) {
            arguments.options.order = operandOrder(word.substr(kOrder.size()));
        } else if (word == "-e") {
            arguments.inputs.push_back({"<command line>", following("the code to run")});
        } else if (word.size() > 1 && word[0] == '-') {
            throw UsageError{"unknown option " + std::string(word)};
        } else {
            arguments.inputs.push_back({std::string(word), std::nullopt});
        }
    }
    // Options may come before, between or after the scripts.
    checkInputs(arguments);
    return arguments;
}

// Closes a file that readScript opened; standard input stays open.
struct CloseOpened {
    void operator()(std::FILE* file) const {
        if (file != stdin) {
            // Only read from: nothing written is lost if closing fails.
            static_cast<void>(std::fclose(file));
        }
    }
};

// Reads at most one byte more than a script may hold, so that a longer one is
// refused without being read whole. A read that fails (a closed standard
// input, a directory) is an error, not an empty script.
std::optional<std::string> readScript(const Input& input) {
    if (input.code) {
        return input.code;
    }
    errno = 0;
    const std::unique_ptr<std::FILE, CloseOpened> file(
        input.name == "-" ? stdin : std::fopen(input.name.c_str(), "rb"));
    std::string bytes(explore::kMaxScriptBytes + 1, '\0');
    std::size_t read = 0;
    if (file) {
        read = std::fread(bytes.data(), 1, bytes.size(), file.get());
    }
    if (!file || std::ferror(file.get()) != 0) {
        const std::string why = errno != 0 ? std::strerror(errno) : "read error";
        const std::string name = input.name == "-" ? "standard input" : input.name;
        std::cerr << "string_explore: cannot read "
                  << explore::escapeControls(name, explore::Breaks::kEscaped) << ": " << why
                  << '\n';
        return std::nullopt;
    }
    bytes.resize(read);
    return bytes;
}

const explore::Results* resultsOf(const explore::Outcome& outcome) {
    if (const auto* refusal = std::get_if<explore::Refusal>(&outcome)) {
        for (const explore::Diagnostic& diagnostic : refusal->diagnostics) {
            std::cerr << diagnostic.text << '\n';
        }
        return nullptr;
    }
    return &std::get<explore::Results>(outcome);
}

int show(const Arguments& arguments) {
    std::vector<explore::Outcome> outcomes;
    explore::Options options = arguments.options;
    // The raw view shows the bytes only: the statements' runs are not listed.
    options.statements = arguments.view != View::kRaw;
    // The views that tie each trace line to its String: the JSON, with the
    // expression that wrote it, the annotated view and the lifelines.
    options.attribution = arguments.view == View::kJson || arguments.view == View::kAnnotated ||
                          arguments.view == View::kLifelines;
    options.foldLaterIterations = arguments.view == View::kAnnotated;
    for (const Input& input : arguments.inputs) {
        const std::optional<std::string> script = readScript(input);
        if (!script) {
            return kScriptError;
        }
        outcomes.push_back(explore::run(*script, input.name, options));
    }
    if (arguments.view == View::kJson) {
        explore::writeJson(std::cout, outcomes[0]);
        std::cout << '\n';
        return std::holds_alternative<explore::Results>(outcomes[0]) ? EXIT_SUCCESS : kScriptError;
    }
    std::vector<const explore::Results*> results;
    for (const explore::Outcome& outcome : outcomes) {
        results.push_back(resultsOf(outcome));
        if (results.back() == nullptr) {
            return kScriptError;
        }
    }
    switch (arguments.view) {
        case View::kAnnotated:
            explore::writeAnnotated(std::cout, *results[0], arguments.gloss);
            break;
        case View::kRaw:
            explore::writeRaw(std::cout, *results[0]);
            break;
        case View::kSummary:
            explore::writeSummary(std::cout, *results[0]);
            break;
        case View::kLifelines:
            explore::writeLifelines(std::cout, *results[0]);
            break;
        case View::kCompare:
            explore::writeComparison(std::cout, arguments.inputs[0].name, *results[0],
                                     arguments.inputs[1].name, *results[1]);
            break;
        case View::kJson:
            break;
    }
    return EXIT_SUCCESS;
}

}  // namespace

int main(int argc, char** argv) {
    Arguments arguments;
    try {
        arguments = parseArguments(argc, argv);
    } catch (const HelpRequested&) {
        std::cout << kUsage;
        return std::cout.flush() ? EXIT_SUCCESS : kScriptError;
    } catch (const UsageError& error) {
        // The message may quote an argument, which could hold controls.
        std::cerr << "string_explore: "
                  << explore::escapeControls(error.message, explore::Breaks::kEscaped) << '\n'
                  << kUsage;
        return kUsageError;
    }
    const int status = show(arguments);
    if (!std::cout.flush()) {
        std::cerr << "string_explore: cannot write to standard output\n";
        return kScriptError;
    }
    return status;
}
