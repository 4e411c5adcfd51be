// Long random sequences of every String operation, each step checked against
// the model: the trace written, and every live String's bytes, length and
// printed text. A failure names its seed; rerun it alone with
//   TRACED_STRING_SEED=<seed> string_test --gtest_filter='RandomOperations.SeedFromEnvironment'
// (TRACED_STRING_OPERATIONS=<count> sets how many steps; 10000 by default).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

#include "operation_script.h"

namespace {

constexpr long kOperationsPerSeed = 10000;

// A seeded generator's numbers as a script's choices: the same seed gives the
// same script on every platform.
class SeededChoices : public ChoiceSource {
  public:
    explicit SeededChoices(std::uint32_t seed) : engine_(seed) {}

    unsigned next(unsigned bound) override { return static_cast<unsigned>(engine_() % bound); }
    bool exhausted() const override { return false; }

  private:
    std::mt19937 engine_;
};

::testing::AssertionResult scriptMatchesModel(std::uint32_t seed, long operations) {
    OperationScript script;
    SeededChoices choices(seed);
    for (long step = 1; step <= operations; ++step) {
        if (const auto mismatch = script.step(choices)) {
            return ::testing::AssertionFailure()
                   << "seed " << seed << ", step " << step << ": " << *mismatch
                   << "\n  rerun with TRACED_STRING_SEED=" << seed
                   << " TRACED_STRING_OPERATIONS=" << step;
        }
    }
    if (const auto mismatch = script.finish()) {
        return ::testing::AssertionFailure() << "seed " << seed << ", at the end: " << *mismatch;
    }
    return ::testing::AssertionSuccess();
}

class RandomOperationsTest : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(RandomOperationsTest, EveryStepMatchesTheModel) {
    EXPECT_TRUE(scriptMatchesModel(GetParam(), kOperationsPerSeed));
}

INSTANTIATE_TEST_SUITE_P(FixedSeeds, RandomOperationsTest, ::testing::Range(1U, 11U));

TEST(RandomOperations, SeedFromEnvironment) {
    const char* const seed = std::getenv("TRACED_STRING_SEED");
    if (seed == nullptr) {
        GTEST_SKIP() << "set TRACED_STRING_SEED to run the script of one seed";
    }
    const char* const operations = std::getenv("TRACED_STRING_OPERATIONS");
    EXPECT_TRUE(
        scriptMatchesModel(static_cast<std::uint32_t>(std::strtoul(seed, nullptr, 10)),
                           operations ? std::strtol(operations, nullptr, 10) : kOperationsPerSeed));
}

}  // namespace
