// SPDX-License-Identifier: MIT
#include "operation_script.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <sstream>
#include <utility>

#include "expectations.h"
#include "failing_allocator.h"
#include "string_bytes.h"
#include "trace_difference.h"

namespace {

constexpr std::size_t kMaxLength = String::kMaxLength;

// A length for a new String or text: mostly short; now and then at the largest
// a String holds, at half of it (two such make the largest when joined) or,
// for texts, past it. Long Strings are kept rare because every step with one
// writes and checks hundreds of thousands of trace lines. (The long cases sit
// in the middle of the range: fuzzed inputs are full of 0 and 255 bytes.)
std::size_t chooseLength(ChoiceSource& choices) {
    switch (choices.next(256)) {
        case 128:
            return kMaxLength - choices.next(3);
        case 129:
            return kMaxLength / 2 - 1 + choices.next(4);  // 32766 to 32769
        case 130:
            return kMaxLength + 1 + 2232 * choices.next(3);  // 65536, 67768 or 70000 bytes
        default:
            // The other 253 of the 256 answers give 0 to 8 characters. An exhausted input lands
            // here too, since it answers 0, and gives an empty String.
            return choices.next(9);
    }
}

// A text of `length` nonzero bytes. Long ones repeat one byte so that they cost
// the source one choice.
std::string chooseText(ChoiceSource& choices, std::size_t length) {
    if (length > 64) {
        return std::string(length, static_cast<char>('a' + choices.next(26)));
    }
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
        // From 1 to 255, never 0: the text reaches the String constructor as a C string, where a 0
        // byte would end it before the length the model is given.
        text += static_cast<char>(1 + choices.next(255));
    }
    return text;
}

// An index for a subscript on a String of `length` characters: below, at and
// above the length, the largest index, and one past the length (which wraps
// to 0 for the longest String).
unsigned short chooseIndex(ChoiceSource& choices, std::size_t length) {
    switch (choices.next(6)) {
        case 0:
            return 0;
        case 1:
            return static_cast<unsigned short>(length);
        case 2:
            return static_cast<unsigned short>(length + 1);
        case 3:
            return String::kMaxLength;
        default:
            return static_cast<unsigned short>(choices.next(length == 0 ? 1U : unsigned(length)));
    }
}

// The buffer position a subscript designates on a String of `length`
// characters: the index up to the length (the terminator at the length), above
// it the last character, or the terminator of an empty String.
std::size_t designatedPosition(unsigned short index, std::size_t length) {
    // For length 5, index 5 gives position 5, the terminator, and index 9 gives position 4. On an
    // empty String every index gives 0.
    if (index <= length) {
        return index;
    }
    return length == 0 ? 0 : length - 1;
}

// What stream output prints of a String holding `model`: up to the first 0 byte.
std::string printable(const std::string& model) { return model.substr(0, model.find('\0')); }

std::string nameOf(std::size_t slot) { return "s" + std::to_string(slot); }

std::string lengthOf(const std::string& model) { return std::to_string(model.size()); }

}  // namespace

// Every kind of step, with its share of the steps and the operands that must
// hold a String: a new kind is a row here and the member function it names.
const OperationScript::Kind OperationScript::kKinds[] = {
    {3, 0, &OperationScript::construct},
    {1, Kind::kSource, &OperationScript::copy},
    {2, Kind::kTarget | Kind::kSource, &OperationScript::assign},
    {3, Kind::kTarget | Kind::kSource, &OperationScript::append},
    {3, Kind::kTarget | Kind::kSource | Kind::kOther, &OperationScript::concatenate},
    {2, Kind::kTarget, &OperationScript::readSubscript},
    {2, Kind::kTarget, &OperationScript::writeSubscript},
    {1, Kind::kTarget, &OperationScript::destroy},
    {1, Kind::kTarget | Kind::kSource, &OperationScript::failAllocation},
};

std::optional<std::string> OperationScript::checkTrace(const std::string& expected) {
    std::optional<std::string> mismatch;
    if (captured_.text() != expected) {
        mismatch = "trace of " + lastOperation_ + ": " +
                   describeTraceDifference(captured_.text(), expected);
    }
    // Clearing comes after the message, which is made from the captured text. It happens on a
    // match too, so that step() can take whatever is captured later as written by its own checks.
    captured_.clear();
    return mismatch;
}

// Draws a kind and three slots, then lets the operation change the Strings and the models together
// and return the trace it must have written. That trace is compared first, which also empties the
// capture for the slot checks. A mismatch the operation noted itself comes next, then the slots.
// The first difference found ends the step.
std::optional<std::string> OperationScript::step(ChoiceSource& choices) {
    const Kind& kind = chooseKind(choices);
    Operands operands{};
    operands.target = choices.next(kSlots);
    operands.source = choices.next(kSlots);
    operands.other = choices.next(kSlots);
    // Operations set this only when something differs, so a value left from an earlier step would
    // be reported again.
    operationMismatch_.reset();

    std::string expected;
    // With an operand missing, construct() fills that one slot and takes the place of the chosen
    // operation for this step. At the start, with all slots empty, every kind but construct itself
    // ends up here.
    if (const std::optional<std::size_t> missing = firstEmpty(kind, operands)) {
        // Make a String the operation needs.
        expected = construct(choices, Operands{*missing, operands.source, operands.other});
    } else {
        expected = (this->*kind.apply)(choices, operands);
    }

    if (std::optional<std::string> mismatch = checkTrace(expected)) {
        return mismatch;
    }
    if (operationMismatch_) {
        return *operationMismatch_;
    }
    // Slots the operation did not name are checked as well, so that a change to an unrelated
    // String shows up.
    for (std::size_t index = 0; index < kSlots; ++index) {
        if (std::optional<std::string> mismatch = checkSlot(index)) {
            return "after " + lastOperation_ + ": " + *mismatch;
        }
    }
    // bytesOf() keeps its subscript lines out of the capture, so text found here comes from asking
    // for the length or from printing.
    if (!captured_.text().empty()) {
        return "checking the Strings after " + lastOperation_ + " wrote a trace";
    }
    return std::nullopt;
}

// Draws a number below the sum of the shares, 18 with the present table, and walks the rows,
// subtracting each share until the number falls inside one. A 5 passes construct (share 3, leaving
// 2) and copy (share 1, leaving 1) and lands in assign, whose share is 2. The sum is taken from
// the table, so a row can be added without a change here.
const OperationScript::Kind& OperationScript::chooseKind(ChoiceSource& choices) {
    unsigned total = 0;
    for (const Kind& kind : kKinds) {
        total += kind.share;
    }
    unsigned chosen = choices.next(total);
    for (const Kind& kind : kKinds) {
        if (chosen < kind.share) {
            return kind;
        }
        chosen -= kind.share;
    }
    return kKinds[0];
}

std::optional<std::size_t> OperationScript::firstEmpty(const Kind& kind, Operands operands) const {
    const std::pair<Kind::Need, std::size_t> needed[] = {
        {Kind::kTarget, operands.target},
        {Kind::kSource, operands.source},
        {Kind::kOther, operands.other},
    };
    for (const auto& [need, slot] : needed) {
        if ((kind.needs & need) != 0 && !slots_[slot].string) {
            return slot;
        }
    }
    return std::nullopt;
}

// Compares the trace after each destruction rather than once at the end, so that a mismatch names
// the String concerned. Empty slots have nothing to destroy and are passed over.
std::optional<std::string> OperationScript::finish() {
    for (std::size_t index = 0; index < kSlots; ++index) {
        if (slots_[index].string) {
            const std::string expected = destroyIn(index);
            if (std::optional<std::string> mismatch = checkTrace(expected)) {
                return mismatch;
            }
        }
    }
    return std::nullopt;
}

// Checks the length, then the bytes with the terminator, then the printed text, and reports the
// first difference. A stored 0 byte counts toward the length but ends the printed text: the
// characters 'a', 0, 'b' have length 3 and print as "a".
std::optional<std::string> OperationScript::checkSlot(std::size_t index) const {
    const Slot& slot = slots_[index];
    if (!slot.string) {
        return std::nullopt;
    }
    const std::string name = nameOf(index);
    if (slot.string->getLength() != slot.model.size()) {
        return name + " has length " + std::to_string(slot.string->getLength()) + ", not " +
               lengthOf(slot.model);
    }
    if (bytesOf(*slot.string) != terminated(slot.model)) {
        return name + " does not hold the bytes of its model";
    }
    std::ostringstream printed;
    printed << *slot.string;
    if (printed.str() != printable(slot.model)) {
        return name + " prints \"" + printed.str() + "\", not \"" + printable(slot.model) + "\"";
    }
    return std::nullopt;
}

// Call this before the emplace, while the slot still shows whether it holds an old String. Callers
// put the line ahead of the constructor's, because optional::emplace destroys the old value before
// it builds the new one.
std::string OperationScript::emptySlotTrace(std::size_t target) const {
    return slots_[target].string ? expected::kDestructor : std::string();
}

// Builds a String with one of three constructors and sets the model to what it must hold. step()
// also calls this in place of other operations, so it relies on no operand but the target, which
// may be empty or full.
std::string OperationScript::construct(ChoiceSource& choices, Operands operands) {
    const std::size_t target = operands.target;
    Slot& slot = slots_[target];
    std::string trace = emptySlotTrace(target);
    switch (choices.next(3)) {
        case 0:
            lastOperation_ = nameOf(target) + " = String()";
            slot.string.emplace();
            slot.model.clear();
            return trace + expected::kDefaultConstructor;
        case 1: {
            // A chosen length of 70000 is cut to 65535 here; the cast alone would turn it into
            // 4464.
            const auto n = static_cast<unsigned short>(std::min(chooseLength(choices), kMaxLength));
            lastOperation_ = nameOf(target) + " = String(" + std::to_string(n) + ")";
            slot.string.emplace(n);
            slot.model.assign(n, '\0');
            return trace + expected::kLengthConstructor;
        }
        default: {
            if (choices.next(16) == 0) {
                lastOperation_ = nameOf(target) + " = String(nullptr)";
                slot.string.emplace(static_cast<const char*>(nullptr));
                slot.model.clear();
                return trace + expected::kTextConstructor;
            }
            const std::string text = chooseText(choices, chooseLength(choices));
            lastOperation_ = nameOf(target) + " = String(text of " + lengthOf(text) + " bytes)";
            slot.string.emplace(text.c_str());
            // The String keeps no more than its largest length: from a text of 70000 bytes the
            // model takes the first 65535.
            slot.model = text.substr(0, kMaxLength);
            return trace + expected::kTextConstructor;
        }
    }
}

// emplace() destroys the target's old String before it reads the source, which is why the slots
// must differ: source 3 with target 3 copies into slot 0. Unlike in assign(), the target may be
// empty.
std::string OperationScript::copy(ChoiceSource& /*choices*/, Operands operands) {
    const std::size_t source = operands.source;
    // A copy never replaces its own source: it goes to the next slot instead.
    const std::size_t target = operands.target == source ? (source + 1) % kSlots : operands.target;
    lastOperation_ = nameOf(target) + " = String(" + nameOf(source) + ") (length " +
                     lengthOf(slots_[source].model) + ")";
    std::string trace = emptySlotTrace(target);
    slots_[target].string.emplace(*slots_[source].string);
    slots_[target].model = slots_[source].model;
    return trace + expected::copyTrace(slots_[target].model.size());
}

std::string OperationScript::assign(ChoiceSource& /*choices*/, Operands operands) {
    const std::size_t target = operands.target;
    const std::size_t source = operands.source;
    lastOperation_ = nameOf(target) + " = " + nameOf(source) + " (lengths " +
                     lengthOf(slots_[target].model) + ", " + lengthOf(slots_[source].model) + ")";
    const String& from = *slots_[source].string;
    String& result = (*slots_[target].string = from);
    if (&result != &*slots_[target].string) {
        operationMismatch_ = lastOperation_ + " did not return its target";
    }
    // Self-assignment writes its own line but reads no characters, and the model already holds the
    // right text.
    if (target == source) {
        return expected::kAssignment;
    }
    slots_[target].model = slots_[source].model;
    return expected::assignmentTrace(slots_[target].model.size());
}

std::string OperationScript::append(ChoiceSource& /*choices*/, Operands operands) {
    Slot& target = slots_[operands.target];
    const std::string& operand = slots_[operands.source].model;
    // The target and the operand share one model when a String is appended to itself, so the
    // lengths and the joined text are worked out before the model changes.
    const std::size_t length = target.model.size();
    const std::size_t taken = expected::charactersTaken(length, operand.size());
    lastOperation_ = nameOf(operands.target) + " += " + nameOf(operands.source) + " (lengths " +
                     lengthOf(target.model) + ", " + lengthOf(operand) + ")";
    const std::string joined = expected::joinedText(target.model, operand);
    *target.string += *slots_[operands.source].string;
    target.model = joined;
    return expected::appendTrace(length, taken);
}

// One more choice decides whether the sum stays a local String or is assigned to the target slot.
// The target may also be an operand, so the joined text and the trace are derived before any model
// changes.
std::string OperationScript::concatenate(ChoiceSource& choices, Operands operands) {
    const std::size_t left = operands.source;
    const std::size_t right = operands.other;
    const std::string& leftModel = slots_[left].model;
    const std::string& rightModel = slots_[right].model;
    const std::string joined = expected::joinedText(leftModel, rightModel);
    const std::string trace = expected::concatenationTrace(
        leftModel.size(), expected::charactersTaken(leftModel.size(), rightModel.size()));
    const std::string sum = nameOf(left) + " + " + nameOf(right) + " (lengths " +
                            lengthOf(leftModel) + ", " + lengthOf(rightModel) + ")";
    if (choices.next(2) == 0) {
        lastOperation_ = "a temporary " + sum;
        const String result = *slots_[left].string + *slots_[right].string;
        if (bytesOf(result) != terminated(joined)) {
            operationMismatch_ = lastOperation_ + " does not hold the joined characters";
        }
        // The local result is destroyed on leaving this block, before step() compares the traces,
        // so its destructor line belongs to the expected text.
        return trace + expected::kDestructor;
    }
    const std::size_t target = operands.target;
    lastOperation_ = nameOf(target) + " = " + sum;
    *slots_[target].string = *slots_[left].string + *slots_[right].string;
    slots_[target].model = joined;
    // The temporary sum lives until the end of the whole assignment expression, so its destructor
    // line follows the assignment's lines.
    return trace + expected::assignmentTrace(joined.size()) + expected::kDestructor;
}

std::string OperationScript::readSubscript(ChoiceSource& choices, Operands operands) {
    const std::size_t target = operands.target;
    const std::string& model = slots_[target].model;
    const unsigned short index = chooseIndex(choices, model.size());
    lastOperation_ = "const " + nameOf(target) + "[" + std::to_string(index) + "] (length " +
                     lengthOf(model) + ")";
    const String& string = *slots_[target].string;
    const char byte = string[index];
    const char expectedByte = terminated(model)[designatedPosition(index, model.size())];
    if (byte != expectedByte) {
        operationMismatch_ = lastOperation_ + " gave byte " +
                             std::to_string(static_cast<unsigned char>(byte)) + ", not " +
                             std::to_string(static_cast<unsigned char>(expectedByte));
    }
    return expected::kConstSubscript;
}

std::string OperationScript::writeSubscript(ChoiceSource& choices, Operands operands) {
    const std::size_t target = operands.target;
    std::string& model = slots_[target].model;
    const unsigned short index = chooseIndex(choices, model.size());
    // At or above the length only 0 is stored, which keeps every String terminated.
    const char byte = index < model.size() ? static_cast<char>(choices.next(256)) : '\0';
    lastOperation_ = nameOf(target) + "[" + std::to_string(index) +
                     "] = " + std::to_string(static_cast<unsigned char>(byte)) + " (length " +
                     lengthOf(model) + ")";
    (*slots_[target].string)[index] = byte;
    // An index above the length reaches the last character, so the 0 overwrites it: with length 5,
    // index 9 sets model[4] to 0 and the length stays 5. At the length itself the write hits the
    // terminator, which the model does not store.
    const std::size_t position = designatedPosition(index, model.size());
    if (position < model.size()) {
        model[position] = byte;
    }
    return expected::kSubscript;
}

std::string OperationScript::destroy(ChoiceSource& /*choices*/, Operands operands) {
    return destroyIn(operands.target);
}

// The description needs the model's length, so it is built before the model is cleared. The slot
// must hold a String, or the destructor line returned would be wrong: finish() tests for one, and
// the destroy kind requires its target.
std::string OperationScript::destroyIn(std::size_t target) {
    lastOperation_ =
        "destroying " + nameOf(target) + " (length " + lengthOf(slots_[target].model) + ")";
    slots_[target].string.reset();
    slots_[target].model.clear();
    return expected::kDestructor;
}

// Makes one allocation of an operation fail and expects std::bad_alloc. The trace and the
// description are worked out first, because the constructions clear the target's model. The other
// operations leave the models alone, so the slot checks in step() then show whether the Strings
// kept their characters.
std::string OperationScript::failAllocation(ChoiceSource& choices, Operands operands) {
    using expected::AllocatingOperation;
    // The operations whose allocations a step makes fail, in the order of the choice.
    static constexpr AllocatingOperation kFailing[] = {
        AllocatingOperation::kTextConstruction, AllocatingOperation::kCopyConstruction,
        AllocatingOperation::kAssigning,        AllocatingOperation::kAppending,
        AllocatingOperation::kConcatenating,
    };
    const AllocatingOperation operation =
        kFailing[choices.next(static_cast<unsigned>(std::size(kFailing)))];
    const auto allocations = static_cast<unsigned>(expected::allocationCount(operation));
    // Counted from 0, while the message adds 1. An operation with a single allocation draws no
    // choice for it.
    const int failing = allocations > 1 ? static_cast<int>(choices.next(allocations)) : 0;
    const std::size_t source = operands.source;
    std::size_t target = operands.target;
    // The slots must differ for the same reason as in copy(). The next slot may be empty, which
    // emptySlotTrace() allows for.
    if (operation == AllocatingOperation::kCopyConstruction && target == source) {
        target = (target + 1) % kSlots;
    }
    Slot& slot = slots_[target];
    const std::string& sourceModel = slots_[source].model;
    const bool constructs = operation == AllocatingOperation::kTextConstruction ||
                            operation == AllocatingOperation::kCopyConstruction;
    // A construction in a slot destroys its String first: emplace does.
    const std::string trace = (constructs ? emptySlotTrace(target) : std::string()) +
                              expected::failedAllocationTrace(
                                  operation, failing, slot.model.size(),
                                  expected::charactersTaken(slot.model.size(), sourceModel.size()));
    const std::string failure = " with its allocation " + std::to_string(failing + 1) +
                                " failing (lengths " + lengthOf(slot.model) + ", " +
                                lengthOf(sourceModel) + ")";

    // Self-assignment copies nothing, so it has no allocation to fail.
    const bool allocates = operation != AllocatingOperation::kAssigning || target != source;
    bool thrown = false;
    // The std::string messages built inside the try block get their memory from operator new, not
    // operator new[], so they do not use up the failure.
    failArrayAllocationAfter(failing);
    try {
        switch (operation) {
            case AllocatingOperation::kTextConstruction:
                // A failed construction leaves the slot empty.
                lastOperation_ = nameOf(target) + " = String(\"text\")" + failure;
                // Cleared before the attempt, because emplace() destroys the old String first and
                // leaves the optional empty when the constructor throws.
                slot.model.clear();
                slot.string.emplace("text");
                break;
            case AllocatingOperation::kCopyConstruction:
                lastOperation_ = nameOf(target) + " = String(" + nameOf(source) + ")" + failure;
                slot.model.clear();
                slot.string.emplace(*slots_[source].string);
                break;
            case AllocatingOperation::kAssigning:
                lastOperation_ = nameOf(target) + " = " + nameOf(source) + failure;
                *slot.string = *slots_[source].string;
                break;
            case AllocatingOperation::kAppending:
                lastOperation_ = nameOf(target) + " += " + nameOf(source) + failure;
                *slot.string += *slots_[source].string;
                break;
            default:
                lastOperation_ = "a temporary " + nameOf(target) + " + " + nameOf(source) + failure;
                const String result = *slot.string + *slots_[source].string;
                break;
        }
    } catch (const std::bad_alloc&) {
        thrown = true;
    }
    // Self-assignment leaves the failure unused; without this line it would strike a later array
    // allocation.
    cancelArrayAllocationFailure();
    if (thrown != allocates) {
        operationMismatch_ =
            lastOperation_ + (thrown ? " threw std::bad_alloc" : " did not throw std::bad_alloc");
    }
    return trace;
}
