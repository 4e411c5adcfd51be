// SPDX-License-Identifier: MIT
// Long random sequences of every String operation, each step checked against
// the model: the trace written, and every live String's bytes, length and
// printed text. A failure names its seed; rerun that seed alone with
//   TRACED_STRING_SEED=<seed> string_test --gtest_filter='Seeds/RandomOperationsTest.*'
// (TRACED_STRING_OPERATIONS=<count> sets how many steps a seed runs).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "choice_sources.h"
#include "operation_script.h"

namespace {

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

// The seeds to run: 1 to 10, or the one in TRACED_STRING_SEED.
std::vector<std::uint32_t> seeds() {
    if (const char* const seed = std::getenv("TRACED_STRING_SEED")) {
        return {static_cast<std::uint32_t>(std::strtoul(seed, nullptr, 10))};
    }
    std::vector<std::uint32_t> fixed(10);
    std::iota(fixed.begin(), fixed.end(), 1U);
    return fixed;
}

// The steps each seed runs: TRACED_STRING_OPERATIONS, or 10000.
long operationsPerSeed() {
    const char* const operations = std::getenv("TRACED_STRING_OPERATIONS");
    return operations != nullptr ? std::strtol(operations, nullptr, 10) : 10000;
}

class RandomOperationsTest : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(RandomOperationsTest, EveryStepMatchesTheModel) {
    EXPECT_TRUE(scriptMatchesModel(GetParam(), operationsPerSeed()));
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomOperationsTest, ::testing::ValuesIn(seeds()),
                         [](const auto& instance) {
                             return "Seed" + std::to_string(instance.param);
                         });

}  // namespace
