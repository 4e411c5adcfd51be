// SPDX-License-Identifier: MIT
// Model-based checking of any sequence of String operations.
//
// An OperationScript keeps a few live Strings beside a model of each, a plain
// std::string of its characters. Each step takes its choices from a
// ChoiceSource, applies one operation to the Strings and to the models, and then
// compares the captured trace with the trace the operation must write and every
// live String with its model: its bytes, its length and what stream output
// prints. Some steps make an allocation of the operation fail, and check that
// std::bad_alloc leaves every String as the model says. The expected traces
// come from the rules of each operation (expectations.h), never from the
// implementation.

#ifndef TRACED_STRING_TESTS_MODEL_OPERATION_SCRIPT_H
#define TRACED_STRING_TESTS_MODEL_OPERATION_SCRIPT_H

#include <traced_string/String.h>

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "choice_sources.h"
#include "cout_redirect.h"
#include "stream_buffers.h"

class OperationScript {
public:
    static constexpr std::size_t kSlots = 4;

    // Sends std::cout to the script's own capture until destruction, which
    // destroys the live Strings first.
    OperationScript() = default;
    OperationScript(const OperationScript&) = delete;
    OperationScript& operator=(const OperationScript&) = delete;

    // Applies one operation chosen by `choices` and checks its trace and every
    // live String. Returns what differed from the model, or nothing.
    std::optional<std::string> step(ChoiceSource& choices);

    // Destroys the live Strings and checks that each writes its destructor line.
    std::optional<std::string> finish();

    // What the last step did, in words, for failure messages.
    const std::string& lastOperation() const { return lastOperation_; }

private:
    // The slots a step names: the one it works on, its operand, and the second
    // operand of a concatenation.
    struct Operands {
        std::size_t target;
        std::size_t source;
        std::size_t other;
    };

    // A kind of step: its share of the steps, which of its operands must hold a
    // String (a set of Need), and the operation, which returns the trace it
    // must write. The kinds are listed in kKinds.
    struct Kind {
        enum Need : unsigned { kTarget = 1, kSource = 2, kOther = 4 };

        unsigned share;
        unsigned needs;
        std::string (OperationScript::*apply)(ChoiceSource& choices, Operands operands);
    };
    static const Kind kKinds[];

    struct Slot {
        std::optional<String> string;
        std::string model;  // the characters, without the terminator
    };

    // The operations a step applies.
    std::string construct(ChoiceSource& choices, Operands operands);
    std::string copy(ChoiceSource& choices, Operands operands);
    std::string assign(ChoiceSource& choices, Operands operands);
    std::string append(ChoiceSource& choices, Operands operands);
    std::string concatenate(ChoiceSource& choices, Operands operands);
    std::string readSubscript(ChoiceSource& choices, Operands operands);
    std::string writeSubscript(ChoiceSource& choices, Operands operands);
    std::string destroy(ChoiceSource& choices, Operands operands);
    // An allocating operation whose allocation fails.
    std::string failAllocation(ChoiceSource& choices, Operands operands);

    // Destroys the String in `target`, returning its destructor line.
    std::string destroyIn(std::size_t target);

    // The destructor line of the String in `target`, if there is one: putting a
    // new String there destroys it first.
    std::string emptySlotTrace(std::size_t target) const;

    static const Kind& chooseKind(ChoiceSource& choices);

    // The first of the slots `kind` needs a String in that has none.
    std::optional<std::size_t> firstEmpty(const Kind& kind, Operands operands) const;

    // Compares one live String with its model.
    std::optional<std::string> checkSlot(std::size_t index) const;

    // Whether what was written since the previous call is `expected`; forgets it.
    std::optional<std::string> checkTrace(const std::string& expected);

    // Declared first, so that the live Strings are destroyed while the capture lasts.
    CaptureBuffer captured_;
    CoutRedirect redirect_{captured_};
    std::array<Slot, kSlots> slots_;
    std::string lastOperation_;
    std::optional<std::string> operationMismatch_;  // found while the operation ran
};

#endif  // TRACED_STRING_TESTS_MODEL_OPERATION_SCRIPT_H
