// A libFuzzer target: reads its input bytes as a script of String operations
// and checks every step against the model, as the randomized test does with a
// seeded generator. A difference from the model is reported and aborts, so the
// fuzzer keeps the input that shows it.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "operation_script.h"

namespace {

// The input bytes as a script's choices: one byte for a choice among at most
// 256, two for a wider one. An exhausted input answers 0.
class InputChoices : public ChoiceSource {
public:
    InputChoices(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    unsigned next(unsigned bound) override {
        unsigned value = take();
        if (bound > 256) {
            value = value << 8 | take();
        }
        return value % bound;
    }

    bool exhausted() const override { return position_ >= size_; }

private:
    unsigned take() { return exhausted() ? 0 : data_[position_++]; }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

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
