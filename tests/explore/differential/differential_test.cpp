// SPDX-License-Identifier: MIT
// The explorer against the compilers: every example script and a stream of
// generated ones, each compiled as the body of main with clang and with g++
// against the library and run, must print byte for byte what
// `string_explore --raw` prints (clang) and `string_explore --raw
// --order=right-first` prints (g++, which evaluates the right operand of +
// first). The compilers' own traces are checked too: equal wherever no + has
// two operands that make calls, and different for at least one script where one
// has.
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
#include <optional>
#include <string>
#include <vector>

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

// The optimisation levels the batches are compiled at, in turn: the order in
// which a compiler evaluates +'s operands is the same at each.
constexpr std::array<const char*, 3> kOptimisations{"-O0", "-O1", "-O2"};

unsigned long environmentNumber(const char* name, unsigned long fallback) {
    const char* const value = std::getenv(name);
    return value != nullptr ? std::strtoul(value, nullptr, 10) : fallback;
}

// A script the test runs every way, and what each way printed.
struct Case {
    std::string name;  // for messages: the example's file, or the seed
    ScriptFile file;
    std::optional<std::uint32_t> seed;        // of a generated script
    std::optional<bool> operandOrderMatters;  // known for generated scripts
    Finished clang, gxx, explorer, explorerRightFirst;

    // The name of the files the case's outputs go to, in each folder of outputs.
    std::string stem() const { return fs::path(file.path).filename().string(); }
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
                   one.stem() + ".*\nthe script, " + one.file.path + ":\n";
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
        if (std::string error = compileAndRun(all, clang, flags, work / "clang", &Case::clang);
            !error.empty()) {
            return error;
        }
        if (std::string error = compileAndRun(all, gxx, flags, work / "gxx", &Case::gxx);
            !error.empty()) {
            return error;
        }
        return explore(all, work / "explorer");
    }

    // The example scripts, the script of the order of +'s operands and the
    // generated scripts, written into `folder`.
    static std::string collect(std::vector<Case>& all, const fs::path& folder) {
        const fs::path examples = DIFFERENTIAL_EXAMPLES;
        std::vector<fs::path> exampleFiles;
        std::error_code missing;
        for (const auto& entry : fs::directory_iterator(examples, missing)) {
            if (entry.is_regular_file()) {
                exampleFiles.push_back(entry.path());
            }
        }
        std::sort(exampleFiles.begin(), exampleFiles.end());
        for (const fs::path& path : exampleFiles) {
            Case example;
            example.name = "example " + path.filename().string();
            example.file = {path.string(), readFile(path.string())};
            all.push_back(std::move(example));
        }

        Case order;
        order.name = "the order of +'s operands";
        order.file = {(folder / "operand_order").string(), kOperandOrderScript};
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
            generated.file = {(folder / ("seed" + std::to_string(seed))).string(), script.text};
            generated.seed = seed;
            generated.operandOrderMatters = script.operandOrderMatters;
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

    // Compiles every case with `compiler` in batches in `folder`, runs each,
    // and keeps what it printed in `result`.
    static std::string compileAndRun(std::vector<Case>& all, const std::string& compiler,
                                     const LibraryFlags& flags, const fs::path& folder,
                                     Finished Case::*result) {
        std::vector<std::string> programs;
        std::vector<Command> compiles;
        for (std::size_t start = 0; start < all.size(); start += kScriptsPerBatch) {
            std::vector<const ScriptFile*> batch;
            for (std::size_t i = start; i < std::min(all.size(), start + kScriptsPerBatch); ++i) {
                batch.push_back(&all[i].file);
            }
            const std::string stem =
                (folder / ("batch" + std::to_string(programs.size()))).string();
            if (!writeFile(stem + ".cpp", batchSource(batch, stem + ".cpp"))) {
                return "cannot write " + stem + ".cpp";
            }
            const char* const optimisation =
                kOptimisations[programs.size() % kOptimisations.size()];
            compiles.push_back(compileCommand(compiler, optimisation, flags, stem + ".cpp", stem));
            programs.push_back(stem);
        }
        const std::vector<Finished> compiled = runAll(compiles, 2);
        for (std::size_t i = 0; i < compiled.size(); ++i) {
            if (compiled[i].exitStatus != 0) {
                return compiler + " could not build " + programs[i] + ":\n" + compiled[i].errors;
            }
        }
        std::vector<Command> runs;
        for (std::size_t i = 0; i < all.size(); ++i) {
            runs.push_back({{programs[i / kScriptsPerBatch], std::to_string(i % kScriptsPerBatch)},
                            (folder / all[i].stem()).string()});
        }
        const std::vector<Finished> ran = runAll(runs, 2);
        for (std::size_t i = 0; i < all.size(); ++i) {
            all[i].*result = ran[i];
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
            const std::string stem = (folder / all[i].stem()).string();
            runs.push_back({{explorer, "--raw", all[i].file.path}, stem});
            runs.push_back({{explorer, "--raw", "--order=right-first", all[i].file.path},
                            stem + ".right-first"});
        }
        const std::vector<Finished> ran = runAll(runs, 2);
        for (std::size_t i = 0; i < all.size(); ++i) {
            all[i].explorer = ran[2 * i];
            all[i].explorerRightFirst = ran[2 * i + 1];
        }
        return "";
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
        EXPECT_TRUE(generatedDiffers) << "no generated script with a sum of two calling operands "
                                         "prints differently with g++ and with clang";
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

}  // namespace

}  // namespace differential
