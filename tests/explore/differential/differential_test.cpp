// SPDX-License-Identifier: MIT
// The explorer against the compilers: every example script, every construct
// script (constructs/, one part of the language each) and a stream of generated
// ones, each compiled with clang and with g++ against the library and run, must
// print byte for byte what `string_explore --raw` prints (clang) and
// `string_explore --raw --order=right-first` prints (g++, which evaluates the
// right operand of + and the arguments of a call from the right). The
// compilers' own traces are checked too: equal wherever no + and no call has
// two operands that write trace lines, and different for at least one script
// where one has. The construct scripts must compile without a warning. And
// `string_explore --json`, in both orders, ties every trace line to a String
// alive at that line, each String constructed once and destroyed once after.
// Every other view of each example and construct script (annotated, glossed,
// summary, lifelines, compared with the next script), in both orders, must
// end cleanly: in a sanitized build, without a report. A compiled program runs
// with the leak checker off: what its new made and nothing deleted is its own.
//
// A script that is the body of main is compiled in a batch with others. A
// whole program written by hand is compiled alone from its own file, as a
// learner would compile it; the generated whole programs, which end their main
// with a return statement, are batched like bodies.
//
// The generated scripts come from seeds 1 to 200; choose others with
//   TRACED_STRING_SEED=<first seed> TRACED_STRING_SCRIPTS=<count> explore_differential_test
// A failure names the script's seed and its files, which stay in the test's
// work folder with the programs' outputs.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "lifetimes.h"
#include "process.h"
#include "script_generator.h"
#include "script_programs.h"
#include "trace_difference.h"

namespace differential {

namespace {

namespace fs = std::filesystem;

// Scripts per translation unit: few compiler runs, each short enough to run
// beside another on two cores.
constexpr std::size_t kScriptsPerBatch = 60;

// The seconds a script may run, compiled or explored, before it is taken to
// run for ever: the longest take well under one.
constexpr unsigned kTimeLimit = 60;

// The optimisation levels the programs are compiled at, in turn: the order in
// which a compiler evaluates operands, and the copies it leaves out, are the
// same at each.
constexpr std::array<const char*, 3> kOptimisations{"-O0", "-O1", "-O2"};

unsigned long environmentNumber(const char* name, unsigned long fallback) {
    const char* const value = std::getenv(name);
    return value != nullptr ? std::strtoul(value, nullptr, 10) : fallback;
}

// The construct scripts whose trace depends on the compiler: on the order in
// which it evaluates the arguments of a call (or the operands of the
// program's own operator), or on when it destroys the temporaries of a
// default member initialiser that aggregate initialisation uses; the
// compilers agree on every other one.
constexpr std::array<std::string_view, 4> kOrderDependentConstructs{
    "29-arguments-in-either-order.cpp", "56-constructor-argument-order.cpp",
    "59-member-initialiser-in-braces.cpp", "64-operators-by-value-and-chained.cpp"};

// The construct scripts that show what a compiler warns of, with the one
// warning each compiler may give there ("" for none), and no other:
//   - changes that C++17 sequences, of which g++'s -Wsequence-point, older
//     than C++17's rules, warns all the same;
//   - a constructor's member initialisers listed out of the members' order,
//     which both compilers warn of, as the members are made in their order.
struct WarnedConstruct {
    std::string_view name;
    std::string_view clang;
    std::string_view gxx;
};
constexpr std::array<WarnedConstruct, 2> kWarnedConstructs{{
    {"41-sequenced-changes.cpp", "", "-Wsequence-point"},
    {"49-constructors-and-initialisers.cpp", "-Wreorder-ctor", "-Wreorder"},
}};

// Whether each of `diagnostics` is a warning of `flag`, or a line that
// places one ("In function ..."), and there is one.
bool onlyWarningsOf(const std::string& diagnostics, std::string_view flag) {
    std::istringstream lines(diagnostics);
    bool any = false;
    const std::string marked = "[" + std::string(flag) + "]";
    for (std::string line; std::getline(lines, line);) {
        if (line.find("warning:") != std::string::npos) {
            if (flag.empty() || line.find(marked) == std::string::npos) {
                return false;
            }
            any = true;
        } else if (line.find("error:") != std::string::npos) {
            return false;
        }
    }
    return any;
}

// A script the test runs every way, and what each way printed.
struct Case {
    std::string name;  // for messages: the example's or construct's file, or the seed
    std::string stem;  // the name of the files its outputs go to, in each folder of outputs
    ScriptFile file;
    std::optional<std::uint32_t> seed;        // of a generated script
    std::optional<bool> operandOrderMatters;  // known for generated and construct scripts
    bool wholeProgram = false;
    // The warnings that the compilers may give of it, kWarnedConstructs's.
    std::string_view clangWarns, gxxWarns;
    bool warningsChecked = false;  // compiled with warnings, which must not come
    Finished clang, gxx, explorer, explorerRightFirst;
    Finished json, jsonRightFirst;  // string_explore --json, in each order
    // The other views of an example or construct: their options, and what each printed.
    std::vector<std::pair<std::string, Finished>> views;
    std::string clangWarnings, gxxWarnings;  // the compilers' diagnostics about the script
};

// Scripts compiled into one program: a batch, or a whole program alone.
struct Unit {
    std::vector<std::size_t> cases;  // indices of the cases
    bool batched = true;
    bool warnings = false;
};

// The script of the order of +'s operands, whose trace differs between the
// compilers: the conversion of "z" and the sum a + b both make calls.
constexpr char kOperandOrderScript[] =
    "String a(\"x\"), b(\"y\");\n"
    "String c = a + b + \"z\";\n";

class DifferentialTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        cases_ = new std::vector<Case>();
        setUpError_ = new std::string(prepare(*cases_));
    }
    static void TearDownTestSuite() {
        delete cases_;
        delete setUpError_;
    }

    void SetUp() override {
        if (!setUpError_->empty()) {
            GTEST_FAIL() << *setUpError_;
        }
    }

    static const std::vector<Case>& cases() { return *cases_; }

    static bool explorerBuilt() { return !std::string(DIFFERENTIAL_EXPLORER).empty(); }

    // A failure message for `one`: what differed, the script and where its files are.
    static std::string report(const Case& one, const std::string& what,
                              const std::string& difference) {
        std::string message = one.name + ": " + what + "\n" + difference + "\n";
        if (one.seed) {
            message += "rerun it alone with TRACED_STRING_SEED=" + std::to_string(*one.seed) +
                       " TRACED_STRING_SCRIPTS=1\n";
        }
        message += "its outputs: " + std::string(DIFFERENTIAL_WORK) + "/{clang,gxx,explorer}/" +
                   one.stem + ".*\nthe script, " + one.file.path + ":\n";
        std::size_t number = 1;
        std::size_t start = 0;
        while (start < one.file.text.size()) {
            const std::size_t end = std::min(one.file.text.find('\n', start), one.file.text.size());
            message +=
                std::to_string(number++) + "\t" + one.file.text.substr(start, end - start) + "\n";
            start = end + 1;
        }
        return message;
    }

    // Why `explored` is not a clean run printing what `compiled` printed, or "".
    static std::string traceMismatch(const Case& one, const Finished& explored,
                                     const Finished& compiled, const std::string& what) {
        if (compiled.exitStatus != 0) {
            return report(
                one,
                "the compiled program ended with status " + std::to_string(compiled.exitStatus),
                compiled.errors);
        }
        if (explored.exitStatus != 0 || !explored.errors.empty()) {
            return report(one,
                          "string_explore ended with status " + std::to_string(explored.exitStatus),
                          explored.errors);
        }
        const std::string difference = describeTraceDifference(explored.output, compiled.output);
        return difference.empty() ? "" : report(one, what, difference);
    }

    // Fails the test for each case `check` finds fault with (it says why, or
    // ""), reporting the first few in full.
    template <typename Check>
    static void expectOfEveryCase(Check check) {
        constexpr std::size_t kMostReported = 5;
        std::size_t failed = 0;
        for (const Case& one : cases()) {
            const std::string failure = check(one);
            if (!failure.empty() && ++failed <= kMostReported) {
                ADD_FAILURE() << failure;
            }
        }
        if (failed > kMostReported) {
            ADD_FAILURE() << failed << " of " << cases().size() << " scripts failed; the first "
                          << kMostReported << " are above";
        }
    }

private:
    // Collects the cases, compiles them and runs them every way; returns why
    // it could not, or "".
    static std::string prepare(std::vector<Case>& all) {
        const std::string clang = DIFFERENTIAL_CLANG;
        const std::string gxx = DIFFERENTIAL_GXX;
        if (clang.empty()) {
            return "clang++ was not found when the build was configured: install clang "
                   "(apt-get install clang) and configure again";
        }
        if (gxx.empty()) {
            return "g++ was not found when the build was configured: install g++ and configure "
                   "again";
        }
        const fs::path work = DIFFERENTIAL_WORK;
        std::error_code ignored;
        fs::remove_all(work, ignored);
        for (const char* folder : {"scripts", "clang", "gxx", "explorer"}) {
            fs::create_directories(work / folder);
        }
        if (std::string error = collect(all, work / "scripts"); !error.empty()) {
            return error;
        }
        const LibraryFlags flags = readLibraryFlags(DIFFERENTIAL_LIBRARY_FLAGS);
        if (flags.link.empty()) {
            return std::string("no library to link in ") + DIFFERENTIAL_LIBRARY_FLAGS;
        }
        const std::vector<Unit> units = planUnits(all);
        if (std::string error = compileAndRun(all, units, clang, flags, work / "clang",
                                              &Case::clang, &Case::clangWarnings);
            !error.empty()) {
            return error;
        }
        if (std::string error =
                compileAndRun(all, units, gxx, flags, work / "gxx", &Case::gxx, &Case::gxxWarnings);
            !error.empty()) {
            return error;
        }
        return explore(all, work / "explorer");
    }

    // The files of `folder`, in the order of their names.
    static std::vector<fs::path> scriptsIn(const fs::path& folder) {
        std::vector<fs::path> files;
        std::error_code missing;
        for (const auto& entry : fs::directory_iterator(folder, missing)) {
            if (entry.is_regular_file()) {
                files.push_back(entry.path());
            }
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    // A case of the script in the file at `path`.
    static Case fixedCase(const fs::path& path, const std::string& kind) {
        Case one;
        one.name = kind + " " + path.filename().string();
        one.stem = path.filename().string();
        one.file = {path.string(), readFile(path.string())};
        one.wholeProgram = isWholeProgram(one.file.text);
        return one;
    }

    // The example scripts, the construct scripts, the script of the order of
    // +'s operands and the generated scripts, these written into `folder`.
    static std::string collect(std::vector<Case>& all, const fs::path& folder) {
        for (const fs::path& path : scriptsIn(DIFFERENTIAL_EXAMPLES)) {
            all.push_back(fixedCase(path, "example"));
        }
        for (const fs::path& path : scriptsIn(DIFFERENTIAL_CONSTRUCTS)) {
            Case construct = fixedCase(path, "construct");
            construct.stem = "construct-" + construct.stem;
            construct.operandOrderMatters =
                std::find(kOrderDependentConstructs.begin(), kOrderDependentConstructs.end(),
                          path.filename().string()) != kOrderDependentConstructs.end();
            construct.warningsChecked = true;
            for (const WarnedConstruct& warned : kWarnedConstructs) {
                if (warned.name == path.filename().string()) {
                    construct.clangWarns = warned.clang;
                    construct.gxxWarns = warned.gxx;
                }
            }
            all.push_back(std::move(construct));
        }

        Case order;
        order.name = "the order of +'s operands";
        order.stem = "operand_order";
        order.file = {(folder / order.stem).string(), kOperandOrderScript};
        order.operandOrderMatters = true;
        if (std::string error = addWritten(all, std::move(order)); !error.empty()) {
            return error;
        }

        const auto first = static_cast<std::uint32_t>(environmentNumber("TRACED_STRING_SEED", 1));
        const unsigned long count = environmentNumber("TRACED_STRING_SCRIPTS", 200);
        for (unsigned long i = 0; i < count; ++i) {
            const auto seed = static_cast<std::uint32_t>(first + i);
            const GeneratedScript script = generateScript(seed);
            Case generated;
            generated.name = "seed " + std::to_string(seed);
            generated.stem = "seed" + std::to_string(seed);
            generated.file = {(folder / generated.stem).string(), script.text};
            generated.seed = seed;
            generated.operandOrderMatters = script.operandOrderMatters;
            generated.wholeProgram = isWholeProgram(script.text);
            if (std::string error = addWritten(all, std::move(generated)); !error.empty()) {
                return error;
            }
        }
        return "";
    }

    // Writes the script of `one` to its file and adds it to `all`.
    static std::string addWritten(std::vector<Case>& all, Case one) {
        if (!writeFile(one.file.path, one.file.text)) {
            return "cannot write " + one.file.path;
        }
        all.push_back(std::move(one));
        return "";
    }

    // How the cases are compiled: a whole program written by hand alone, from
    // its own file; every other script in a batch of up to kScriptsPerBatch,
    // those compiled with warnings in batches of their own.
    static std::vector<Unit> planUnits(const std::vector<Case>& all) {
        std::vector<Unit> units;
        std::array<Unit, 2> filling;  // the batch being filled, without and with warnings
        filling[1].warnings = true;
        for (std::size_t i = 0; i < all.size(); ++i) {
            const bool warnings = all[i].warningsChecked;
            if (all[i].wholeProgram && !all[i].seed) {
                units.push_back({{i}, false, warnings});
                continue;
            }
            Unit& batch = filling[warnings ? 1 : 0];
            batch.cases.push_back(i);
            if (batch.cases.size() == kScriptsPerBatch) {
                units.push_back(std::exchange(batch, Unit{{}, true, warnings}));
            }
        }
        for (Unit& batch : filling) {
            if (!batch.cases.empty()) {
                units.push_back(std::move(batch));
            }
        }
        return units;
    }

    // The diagnostics of compiling `unit` that concern `one`: all of them if
    // they name its file, or if they name no script of the unit (they are then
    // about the batch's own code); none otherwise.
    static std::string diagnosticsAbout(const Case& one, const Unit& unit,
                                        const std::vector<Case>& all,
                                        const std::string& diagnostics) {
        const auto names = [&diagnostics](const Case& script) {
            return diagnostics.find(script.file.path) != std::string::npos;
        };
        const bool aboutAScript = std::any_of(unit.cases.begin(), unit.cases.end(),
                                              [&](std::size_t i) { return names(all[i]); });
        return names(one) || !aboutAScript ? diagnostics : "";
    }

    // Compiles every unit with `compiler` in `folder`, runs each case, and
    // keeps what it printed in `result` and what the compiler said about it
    // in `warnings`.
    static std::string compileAndRun(std::vector<Case>& all, const std::vector<Unit>& units,
                                     const std::string& compiler, const LibraryFlags& flags,
                                     const fs::path& folder, Finished Case::*result,
                                     std::string Case::*warnings) {
        std::vector<std::string> programs;
        std::vector<Command> compiles;
        for (const Unit& unit : units) {
            const std::string program =
                (folder / ((unit.batched ? "batch" : "program") + std::to_string(programs.size())))
                    .string();
            std::string source = all[unit.cases.front()].file.path;
            if (unit.batched) {
                std::vector<const ScriptFile*> batch;
                for (const std::size_t i : unit.cases) {
                    batch.push_back(&all[i].file);
                }
                source = program + ".cpp";
                if (!writeFile(source, batchSource(batch, source))) {
                    return "cannot write " + source;
                }
            }
            const char* const optimisation =
                kOptimisations[programs.size() % kOptimisations.size()];
            compiles.push_back(
                compileCommand(compiler, optimisation, unit.warnings, flags, source, program));
            programs.push_back(program);
        }
        const std::vector<Finished> compiled = runAll(compiles, availableCores());
        std::vector<Command> runs;
        std::vector<std::size_t> runCases;
        for (std::size_t u = 0; u < units.size(); ++u) {
            if (compiled[u].exitStatus != 0) {
                return compiler + " could not build " + programs[u] + ":\n" + compiled[u].errors;
            }
            for (std::size_t position = 0; position < units[u].cases.size(); ++position) {
                Case& one = all[units[u].cases[position]];
                one.*warnings = diagnosticsAbout(one, units[u], all, compiled[u].errors);
                Command run{{programs[u]}, (folder / one.stem).string(), kTimeLimit};
                run.scriptsOwnLeaks = true;
                if (units[u].batched) {
                    run.arguments.push_back(std::to_string(position));
                }
                runs.push_back(std::move(run));
                runCases.push_back(units[u].cases[position]);
            }
        }
        const std::vector<Finished> ran = runAll(runs, availableCores());
        for (std::size_t i = 0; i < ran.size(); ++i) {
            all[runCases[i]].*result = ran[i];
        }
        return "";
    }

    // Runs string_explore on every case, in both orders.
    static std::string explore(std::vector<Case>& all, const fs::path& folder) {
        const std::string explorer = DIFFERENTIAL_EXPLORER;
        if (explorer.empty()) {
            return "";
        }
        std::vector<Command> runs;
        for (std::size_t i = 0; i < all.size(); ++i) {
            const std::string stem = (folder / all[i].stem).string();
            runs.push_back({{explorer, "--raw", all[i].file.path}, stem, kTimeLimit});
            runs.push_back({{explorer, "--raw", "--order=right-first", all[i].file.path},
                            stem + ".right-first",
                            kTimeLimit});
            runs.push_back({{explorer, "--json", all[i].file.path}, stem + ".json", kTimeLimit});
            runs.push_back({{explorer, "--json", "--order=right-first", all[i].file.path},
                            stem + ".right-first.json",
                            kTimeLimit});
        }
        const std::vector<Finished> ran = runAll(runs, availableCores());
        for (std::size_t i = 0; i < all.size(); ++i) {
            all[i].explorer = ran[4 * i];
            all[i].explorerRightFirst = ran[4 * i + 1];
            all[i].json = ran[4 * i + 2];
            all[i].jsonRightFirst = ran[4 * i + 3];
        }
        exploreOtherViews(all, explorer, folder);
        return "";
    }

    // Runs string_explore in every view but --raw and --json, in both orders,
    // on every script not generated; --compare with the next such script.
    static void exploreOtherViews(std::vector<Case>& all, const std::string& explorer,
                                  const fs::path& folder) {
        std::vector<std::size_t> fixed;
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (!all[i].seed) {
                fixed.push_back(i);
            }
        }
        std::vector<Command> runs;
        std::vector<std::size_t> runCases;
        for (std::size_t f = 0; f < fixed.size(); ++f) {
            Case& one = all[fixed[f]];
            const std::string& next = all[fixed[(f + 1) % fixed.size()]].file.path;
            for (const char* order : {"--order=left-first", "--order=right-first"}) {
                for (const std::vector<std::string>& view : std::vector<std::vector<std::string>>{
                         {}, {"--gloss"}, {"--summary"}, {"--lifelines"}, {"--compare", next}}) {
                    std::vector<std::string> arguments{explorer, order};
                    std::string options = order;
                    for (const std::string& argument : view) {
                        arguments.push_back(argument);
                        options += " " + argument;
                    }
                    arguments.push_back(one.file.path);
                    const std::string stem =
                        (folder / one.stem).string() + ".view" + std::to_string(one.views.size());
                    runs.push_back({std::move(arguments), stem, kTimeLimit});
                    runCases.push_back(fixed[f]);
                    one.views.emplace_back(std::move(options), Finished{});
                }
            }
        }
        const std::vector<Finished> ran = runAll(runs, 2);
        std::vector<std::size_t> filled(all.size(), 0);
        for (std::size_t i = 0; i < ran.size(); ++i) {
            all[runCases[i]].views[filled[runCases[i]]++].second = ran[i];
        }
    }

    static std::vector<Case>* cases_;
    static std::string* setUpError_;
};

std::vector<Case>* DifferentialTest::cases_ = nullptr;
std::string* DifferentialTest::setUpError_ = nullptr;

TEST_F(DifferentialTest, EveryExampleScriptIsAmongTheCases) {
    const auto examples = std::count_if(cases().begin(), cases().end(), [](const Case& one) {
        return one.name.rfind("example ", 0) == 0;
    });
    EXPECT_GT(examples, 0) << "no example scripts in " << DIFFERENTIAL_EXAMPLES;
}

TEST_F(DifferentialTest, EveryConstructScriptIsAmongTheCases) {
    const auto isConstruct = [](const Case& one) { return one.name.rfind("construct ", 0) == 0; };
    EXPECT_GT(std::count_if(cases().begin(), cases().end(), isConstruct), 0)
        << "no construct scripts in " << DIFFERENTIAL_CONSTRUCTS;
    const auto expectAmong = [](const auto& names, const char* what) {
        for (const std::string_view name : names) {
            const std::string construct = "construct " + std::string(name);
            EXPECT_TRUE(std::any_of(cases().begin(), cases().end(),
                                    [&](const Case& one) { return one.name == construct; }))
                << "the " << what << " construct " << name << " is not in "
                << DIFFERENTIAL_CONSTRUCTS;
        }
    };
    expectAmong(kOrderDependentConstructs, "order-dependent");
    std::vector<std::string_view> warned;
    for (const WarnedConstruct& construct : kWarnedConstructs) {
        warned.push_back(construct.name);
    }
    expectAmong(warned, "warned");
}

TEST_F(DifferentialTest, ConstructScriptsCompileWithoutWarnings) {
    expectOfEveryCase([](const Case& one) {
        if (!one.warningsChecked) {
            return std::string();
        }
        for (const auto& [compiler, diagnostics, flag] :
             {std::tuple("clang", &one.clangWarnings, one.clangWarns),
              std::tuple("g++", &one.gxxWarnings, one.gxxWarns)}) {
            const bool allowed = onlyWarningsOf(*diagnostics, flag);
            if (!diagnostics->empty() && !allowed) {
                return report(one, std::string(compiler) + " warns with -Wall -Wextra",
                              *diagnostics);
            }
        }
        return std::string();
    });
}

TEST_F(DifferentialTest, ExplorerPrintsWhatClangsProgramPrints) {
    ASSERT_TRUE(explorerBuilt()) << "string_explore is not part of this build";
    expectOfEveryCase([](const Case& one) {
        return traceMismatch(one, one.explorer, one.clang,
                             "string_explore --raw differs from clang's program");
    });
}

TEST_F(DifferentialTest, ExplorerRightFirstPrintsWhatGxxsProgramPrints) {
    ASSERT_TRUE(explorerBuilt()) << "string_explore is not part of this build";
    expectOfEveryCase([](const Case& one) {
        return traceMismatch(one, one.explorerRightFirst, one.gxx,
                             "string_explore --raw --order=right-first differs from g++'s program");
    });
}

// Why the JSON `document` of a run breaks the rules of its Strings'
// lifetimes, or does not list each trace line once, in order, or "".
std::string lifetimeFaultOf(const std::string& document) {
    const nlohmann::json parsed = nlohmann::json::parse(document, nullptr, false);
    if (parsed.is_discarded() || !parsed.contains("objects")) {
        return "its JSON has no \"objects\"";
    }
    std::vector<lifetimes::Object> objects;
    for (const nlohmann::json& object : parsed["objects"]) {
        lifetimes::Object entry;
        entry.constructed = object["constructed"].get<std::uint64_t>();
        if (!object["destroyed"].is_null()) {
            entry.destroyed = object["destroyed"].get<std::uint64_t>();
        }
        entry.fromNew = object["kind"] == "heap";
        objects.push_back(entry);
    }
    std::vector<lifetimes::Line> lines;
    for (const nlohmann::json& statement : parsed["statements"]) {
        for (const nlohmann::json& line : statement["lines"]) {
            if (line["index"] != lines.size()) {
                return "its line " + line["index"].dump() + " comes where line " +
                       std::to_string(lines.size()) + " should";
            }
            const std::string operation = line["operation"].get<std::string>();
            const bool constructs =
                operation.size() > 11 &&
                operation.compare(operation.size() - 11, 11, "Constructor") == 0;
            lines.push_back({line["object"].get<std::int64_t>(),
                             operation == "destructor" ? lifetimes::Role::kDestruction
                             : constructs              ? lifetimes::Role::kConstruction
                                                       : lifetimes::Role::kUse});
        }
    }
    if (parsed["totals"]["traceLines"] != lines.size()) {
        return "its statements list " + std::to_string(lines.size()) + " lines of " +
               parsed["totals"]["traceLines"].dump();
    }
    return lifetimes::fault(objects, lines);
}

TEST_F(DifferentialTest, ExplorersJsonTiesEveryLineToAStringAliveThen) {
    ASSERT_TRUE(explorerBuilt()) << "string_explore is not part of this build";
    expectOfEveryCase([](const Case& one) {
        for (const auto& [order, ran] :
             {std::pair("left-first", &one.json), std::pair("right-first", &one.jsonRightFirst)}) {
            const std::string what = std::string("string_explore --json --order=") + order;
            if (ran->exitStatus != 0) {
                return report(one, what + " ended with status " + std::to_string(ran->exitStatus),
                              ran->errors);
            }
            const std::string fault = lifetimeFaultOf(ran->output);
            if (!fault.empty()) {
                return report(one, what + ": " + fault, "");
            }
        }
        return std::string();
    });
}

TEST_F(DifferentialTest, ExplorersOtherViewsOfEveryExampleAndConstructEndCleanly) {
    ASSERT_TRUE(explorerBuilt()) << "string_explore is not part of this build";
    expectOfEveryCase([](const Case& one) {
        if (!one.seed && one.views.empty()) {
            return report(one, "no view but --raw and --json was run", "");
        }
        for (const auto& [options, ran] : one.views) {
            if (ran.exitStatus != 0 || !ran.errors.empty() || ran.output.empty()) {
                return report(one,
                              "string_explore " + options + " ended with status " +
                                  std::to_string(ran.exitStatus) +
                                  (ran.output.empty() ? ", printing nothing" : ""),
                              ran.errors);
            }
        }
        return std::string();
    });
}

TEST_F(DifferentialTest, CompiledScriptsEndCleanly) {
    expectOfEveryCase([](const Case& one) {
        for (const auto& [compiler, ran] :
             {std::pair("clang", &one.clang), std::pair("g++", &one.gxx)}) {
            if (ran->exitStatus != 0 || !ran->errors.empty()) {
                return report(one,
                              std::string(compiler) + "'s program ended with status " +
                                  std::to_string(ran->exitStatus),
                              ran->errors);
            }
        }
        return std::string();
    });
}

TEST_F(DifferentialTest, CompilersPrintTheSameWhereNoSumHasTwoCallingOperands) {
    expectOfEveryCase([](const Case& one) {
        if (one.operandOrderMatters != false) {
            return std::string();
        }
        const std::string difference = describeTraceDifference(one.gxx.output, one.clang.output);
        return difference.empty() ? ""
                                  : report(one, "g++'s program differs from clang's", difference);
    });
}

TEST_F(DifferentialTest, CompilersDifferOnTheOrderOfPlusOperands) {
    bool generatedDiffers = false;
    bool streamHasOne = false;
    for (const Case& one : cases()) {
        if (one.operandOrderMatters != true) {
            continue;
        }
        const bool differs = one.gxx.output != one.clang.output;
        if (!one.seed) {
            EXPECT_TRUE(differs) << report(one, "g++'s program prints what clang's does", "");
        } else {
            streamHasOne = true;
            generatedDiffers = generatedDiffers || differs;
        }
    }
    if (streamHasOne) {
        EXPECT_TRUE(generatedDiffers)
            << "no generated script with a sum or a call of two calling operands prints "
               "differently with g++ and with clang";
    }
}

// The default stream, without compiling it: the same seed gives the same
// script, and the scripts together use every part of the language.
TEST(GeneratedScriptsTest, DefaultSeedsCoverTheLanguage) {
    std::bitset<kFeatureCount> covered;
    unsigned orderDependent = 0;
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
        const GeneratedScript script = generateScript(seed);
        EXPECT_EQ(generateScript(seed).text, script.text) << "seed " << seed;
        covered |= script.features;
        orderDependent += script.operandOrderMatters ? 1U : 0U;
    }
    for (std::size_t i = 0; i < kFeatureCount; ++i) {
        EXPECT_TRUE(covered[i]) << "no script uses " << nameOf(static_cast<Feature>(i));
    }
    EXPECT_GT(orderDependent, 10U);
    EXPECT_LT(orderDependent, 190U) << "too few scripts on which the compilers agree";
}

// A generated whole program can share a batch: it includes only what the
// batch includes (<utility> for std::move and std::swap among them), and its
// main ends in a return statement.
TEST(GeneratedScriptsTest, WholeProgramsFitInABatch) {
    unsigned wholePrograms = 0;
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
        const std::string text = generateScript(seed).text;
        if (!isWholeProgram(text)) {
            continue;
        }
        ++wholePrograms;
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            if (line.rfind('#', 0) == 0) {
                EXPECT_TRUE(line == "#include <traced_string/String.h>" ||
                            line == "#include <iostream>" || line == "#include <utility>")
                    << "seed " << seed << ": " << line;
            }
        }
        const std::size_t main = text.find("\nint main() {\n");
        ASSERT_NE(main, std::string::npos) << "seed " << seed;
        const std::size_t end = text.find("\n}\n", main);
        ASSERT_NE(end, std::string::npos) << "seed " << seed;
        const std::string last = "\n    return 0;";
        EXPECT_EQ(text.substr(end - std::min(end, last.size()), last.size()), last)
            << "seed " << seed;
    }
    EXPECT_GT(wholePrograms, 0U);
}

}  // namespace

}  // namespace differential
