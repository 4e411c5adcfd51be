// SPDX-License-Identifier: MIT
// Where an OperationScript takes its choices from: a seeded generator in the
// randomized test, the input bytes in the fuzzer.

#ifndef TRACED_STRING_TESTS_MODEL_CHOICE_SOURCES_H
#define TRACED_STRING_TESTS_MODEL_CHOICE_SOURCES_H

#include <cstddef>
#include <cstdint>
#include <random>

class ChoiceSource {
public:
    virtual ~ChoiceSource() = default;

    // A number from 0 to `bound - 1`; `bound` is at least 1.
    virtual unsigned next(unsigned bound) = 0;

    // Whether the source has run out; a source that has still answers next().
    virtual bool exhausted() const = 0;
};

// A seeded generator's numbers: the same seed gives the same choices on every
// platform. Never runs out.
class SeededChoices : public ChoiceSource {
public:
    explicit SeededChoices(std::uint32_t seed) : engine_(seed) {}

    unsigned next(unsigned bound) override;
    bool exhausted() const override { return false; }

private:
    std::mt19937 engine_;
};

// Input bytes: one byte for a choice among at most 256, two for a wider one.
// An exhausted input answers 0. The bytes must outlive the source.
class InputChoices : public ChoiceSource {
public:
    InputChoices(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    unsigned next(unsigned bound) override;
    bool exhausted() const override { return position_ >= size_; }

private:
    unsigned take();

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

#endif  // TRACED_STRING_TESTS_MODEL_CHOICE_SOURCES_H
