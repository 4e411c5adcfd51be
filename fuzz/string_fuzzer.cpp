// SPDX-License-Identifier: MIT
// A libFuzzer target: reads its input bytes as a script of String operations
// and checks every step against the model, as the randomized test does with a
// seeded generator. A difference from the model is reported and aborts, so the
// fuzzer keeps the input that shows it.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "choice_sources.h"
#include "operation_script.h"

namespace {

[[noreturn]] void reportMismatch(const std::string& mismatch) {
    std::fprintf(stderr, "String differs from its model: %s\n", mismatch.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    OperationScript script;
    InputChoices choices(data, size);
    while (!choices.exhausted()) {
        if (const auto mismatch = script.step(choices)) {
            reportMismatch(*mismatch);
        }
    }
    if (const auto mismatch = script.finish()) {
        reportMismatch(*mismatch);
    }
    return 0;
}
