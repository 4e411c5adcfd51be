#include "operation_script.h"

#include <algorithm>
#include <iostream>
#include <new>
#include <sstream>
#include <utility>

#include "expected_trace.h"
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
    if (index <= length) {
        return index;
    }
    return length == 0 ? 0 : length - 1;
}

// What stream output prints of a String holding `model`: up to the first 0 byte.
std::string printable(const std::string& model) { return model.substr(0, model.find('\0')); }

std::string nameOf(int slot) { return "s" + std::to_string(slot); }

std::string lengthOf(const std::string& model) { return std::to_string(model.size()); }

}  // namespace

std::streamsize OperationScript::Capture::xsputn(const char* bytes, std::streamsize count) {
    text_.append(bytes, static_cast<std::size_t>(count));
    return count;
}

OperationScript::Capture::int_type OperationScript::Capture::overflow(int_type c) {
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        text_ += traits_type::to_char_type(c);
    }
    return traits_type::not_eof(c);
}

OperationScript::OperationScript() : original_(std::cout.rdbuf(&captured_)) {}

OperationScript::~OperationScript() {
    for (Slot& slot : slots_) {
        slot.string.reset();
    }
    std::cout.rdbuf(original_);
}

std::optional<std::string> OperationScript::checkTrace(const std::string& expected) {
    std::optional<std::string> mismatch;
    if (captured_.text() != expected) {
        mismatch = "trace of " + lastOperation_ + ": " +
                   describeTraceDifference(captured_.text(), expected);
    }
    captured_.clear();
    return mismatch;
}

std::optional<std::string> OperationScript::step(ChoiceSource& choices) {
    const Kind kind = chooseKind(choices);
    const int target = static_cast<int>(choices.next(kSlots));
    const int source = static_cast<int>(choices.next(kSlots));
    const int other = static_cast<int>(choices.next(kSlots));
    operationMismatch_.reset();

    std::string expected;
    if (const std::optional<int> missing = firstEmpty(kind, target, source, other)) {
        expected = construct(choices, *missing);  // make a String the operation needs
    } else {
        switch (kind) {
            case Kind::kConstruct:
                expected = construct(choices, target);
                break;
            case Kind::kCopy:
                expected = copy(source == target ? (target + 1) % kSlots : target, source);
                break;
            case Kind::kAssign:
                expected = assign(target, source);
                break;
            case Kind::kAppend:
                expected = append(target, source);
                break;
            case Kind::kConcatenate:
                expected = concatenate(choices, target, source, other);
                break;
            case Kind::kRead:
                expected = readSubscript(choices, target);
                break;
            case Kind::kWrite:
                expected = writeSubscript(choices, target);
                break;
            case Kind::kDestroy:
                expected = destroy(target);
                break;
            case Kind::kFailAllocation:
                expected = failAllocation(choices, target, source);
                break;
        }
    }

    if (std::optional<std::string> mismatch = checkTrace(expected)) {
        return mismatch;
    }
    if (operationMismatch_) {
        return *operationMismatch_;
    }
    for (int index = 0; index < kSlots; ++index) {
        if (std::optional<std::string> mismatch = checkSlot(index)) {
            return "after " + lastOperation_ + ": " + *mismatch;
        }
    }
    if (!captured_.text().empty()) {
        return "checking the Strings after " + lastOperation_ + " wrote a trace";
    }
    return std::nullopt;
}

OperationScript::Kind OperationScript::chooseKind(ChoiceSource& choices) {
    // Each kind with its share of the steps.
    static constexpr std::pair<Kind, unsigned> kShares[] = {
        {Kind::kConstruct, 3}, {Kind::kCopy, 1},        {Kind::kAssign, 2},
        {Kind::kAppend, 3},    {Kind::kConcatenate, 3}, {Kind::kRead, 2},
        {Kind::kWrite, 2},     {Kind::kDestroy, 1},     {Kind::kFailAllocation, 1},
    };
    unsigned total = 0;
    for (const auto& share : kShares) {
        total += share.second;
    }
    unsigned chosen = choices.next(total);
    for (const auto& share : kShares) {
        if (chosen < share.second) {
            return share.first;
        }
        chosen -= share.second;
    }
    return Kind::kConstruct;
}

std::optional<int> OperationScript::firstEmpty(Kind kind, int target, int source, int other) const {
    const bool needsTarget = kind != Kind::kConstruct && kind != Kind::kCopy;
    const bool needsSource = kind == Kind::kCopy || kind == Kind::kAssign ||
                             kind == Kind::kAppend || kind == Kind::kConcatenate ||
                             kind == Kind::kFailAllocation;
    const bool needsOther = kind == Kind::kConcatenate;
    if (needsTarget && !slots_[target].string) {
        return target;
    }
    if (needsSource && !slots_[source].string) {
        return source;
    }
    if (needsOther && !slots_[other].string) {
        return other;
    }
    return std::nullopt;
}

std::optional<std::string> OperationScript::finish() {
    for (int index = 0; index < kSlots; ++index) {
        if (slots_[index].string) {
            const std::string expected = destroy(index);
            if (std::optional<std::string> mismatch = checkTrace(expected)) {
                return mismatch;
            }
        }
    }
    return std::nullopt;
}

std::optional<std::string> OperationScript::checkSlot(int index) const {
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

std::string OperationScript::emptySlotTrace(int target) const {
    return slots_[target].string ? expected::kDestructor : std::string();
}

std::string OperationScript::construct(ChoiceSource& choices, int target) {
    Slot& slot = slots_[target];
    std::string trace = emptySlotTrace(target);
    switch (choices.next(3)) {
        case 0:
            lastOperation_ = nameOf(target) + " = String()";
            slot.string.emplace();
            slot.model.clear();
            return trace + expected::kDefaultConstructor;
        case 1: {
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
            slot.model = text.substr(0, kMaxLength);
            return trace + expected::kTextConstructor;
        }
    }
}

std::string OperationScript::copy(int target, int source) {
    lastOperation_ = nameOf(target) + " = String(" + nameOf(source) + ") (length " +
                     lengthOf(slots_[source].model) + ")";
    std::string trace = emptySlotTrace(target);
    slots_[target].string.emplace(*slots_[source].string);
    slots_[target].model = slots_[source].model;
    return trace + expected::copyTrace(static_cast<int>(slots_[target].model.size()));
}

std::string OperationScript::assign(int target, int source) {
    lastOperation_ = nameOf(target) + " = " + nameOf(source) + " (lengths " +
                     lengthOf(slots_[target].model) + ", " + lengthOf(slots_[source].model) + ")";
    const String& from = *slots_[source].string;
    String& result = (*slots_[target].string = from);
    if (&result != &*slots_[target].string) {
        operationMismatch_ = lastOperation_ + " did not return its target";
    }
    if (target == source) {
        return expected::kAssignment;
    }
    slots_[target].model = slots_[source].model;
    return expected::assignmentTrace(static_cast<int>(slots_[target].model.size()));
}

std::string OperationScript::append(int target, int source) {
    const std::string before = slots_[target].model;
    const std::string joined = (before + slots_[source].model).substr(0, kMaxLength);
    lastOperation_ = nameOf(target) + " += " + nameOf(source) + " (lengths " + lengthOf(before) +
                     ", " + lengthOf(slots_[source].model) + ")";
    *slots_[target].string += *slots_[source].string;
    slots_[target].model = joined;
    return expected::appendTrace(static_cast<int>(before.size()),
                                 static_cast<int>(joined.size() - before.size()));
}

std::string OperationScript::concatenate(ChoiceSource& choices, int target, int left, int right) {
    const std::string& leftModel = slots_[left].model;
    const std::string joined = (leftModel + slots_[right].model).substr(0, kMaxLength);
    const std::string trace = expected::concatenationTrace(
        static_cast<int>(leftModel.size()), static_cast<int>(joined.size() - leftModel.size()));
    const std::string operands = nameOf(left) + " + " + nameOf(right) + " (lengths " +
                                 lengthOf(leftModel) + ", " + lengthOf(slots_[right].model) + ")";
    if (choices.next(2) == 0) {
        lastOperation_ = "a temporary " + operands;
        const String result = *slots_[left].string + *slots_[right].string;
        if (bytesOf(result) != terminated(joined)) {
            operationMismatch_ = lastOperation_ + " does not hold the joined characters";
        }
        return trace + expected::kDestructor;
    }
    lastOperation_ = nameOf(target) + " = " + operands;
    *slots_[target].string = *slots_[left].string + *slots_[right].string;
    slots_[target].model = joined;
    return trace + expected::assignmentTrace(static_cast<int>(joined.size())) +
           expected::kDestructor;
}

std::string OperationScript::readSubscript(ChoiceSource& choices, int target) {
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

std::string OperationScript::writeSubscript(ChoiceSource& choices, int target) {
    std::string& model = slots_[target].model;
    const unsigned short index = chooseIndex(choices, model.size());
    // At or above the length only 0 is stored, which keeps every String terminated.
    const char byte = index < model.size() ? static_cast<char>(choices.next(256)) : '\0';
    lastOperation_ = nameOf(target) + "[" + std::to_string(index) +
                     "] = " + std::to_string(static_cast<unsigned char>(byte)) + " (length " +
                     lengthOf(model) + ")";
    (*slots_[target].string)[index] = byte;
    const std::size_t position = designatedPosition(index, model.size());
    if (position < model.size()) {
        model[position] = byte;
    }
    return expected::kSubscript;
}

std::string OperationScript::destroy(int target) {
    lastOperation_ =
        "destroying " + nameOf(target) + " (length " + lengthOf(slots_[target].model) + ")";
    slots_[target].string.reset();
    slots_[target].model.clear();
    return expected::kDestructor;
}

std::string OperationScript::failAllocation(ChoiceSource& choices, int target, int source) {
    enum { kConstruction, kCopy, kAssignment, kAppend, kConcatenation };
    const unsigned operation = choices.next(5);
    // Appending and concatenation allocate twice: for the working String, then
    // for the assignment or the result. The others allocate once.
    const bool twoAllocations = operation == kAppend || operation == kConcatenation;
    const int failing = twoAllocations ? static_cast<int>(choices.next(2)) : 0;
    if (operation == kCopy && target == source) {
        target = (target + 1) % kSlots;
    }
    Slot& slot = slots_[target];
    const std::string& sourceModel = slots_[source].model;
    const auto length = static_cast<int>(slot.model.size());
    const auto taken =
        static_cast<int>(std::min(sourceModel.size(), kMaxLength - slot.model.size()));
    const std::string failure = " with its allocation " + std::to_string(failing + 1) +
                                " failing (lengths " + lengthOf(slot.model) + ", " +
                                lengthOf(sourceModel) + ")";

    std::string trace;
    bool allocates = true;
    bool thrown = false;
    failArrayAllocationAfter(failing);
    try {
        switch (operation) {
            case kConstruction:
                // A failed construction leaves the slot empty: emplace destroyed its String first.
                lastOperation_ = nameOf(target) + " = String(\"text\")" + failure;
                trace = emptySlotTrace(target) + expected::kTextConstructor;
                slot.model.clear();
                slot.string.emplace("text");
                break;
            case kCopy:
                lastOperation_ = nameOf(target) + " = String(" + nameOf(source) + ")" + failure;
                trace = emptySlotTrace(target) + expected::kCopyConstructor;
                slot.model.clear();
                slot.string.emplace(*slots_[source].string);
                break;
            case kAssignment:
                lastOperation_ = nameOf(target) + " = " + nameOf(source) + failure;
                allocates = target != source;  // self-assignment copies nothing
                trace = expected::kAssignment;
                *slot.string = *slots_[source].string;
                break;
            case kAppend:
                lastOperation_ = nameOf(target) + " += " + nameOf(source) + failure;
                trace = failing == 0
                            ? expected::kAppend + expected::kLengthConstructor
                            : expected::kAppend + expected::workingStringTrace(length, taken) +
                                  expected::kAssignment + expected::kDestructor;
                *slot.string += *slots_[source].string;
                break;
            default:
                lastOperation_ = "a temporary " + nameOf(target) + " + " + nameOf(source) + failure;
                trace = failing == 0 ? expected::kConcatenation + expected::kLengthConstructor
                                     : expected::kConcatenation +
                                           expected::workingStringTrace(length, taken) +
                                           expected::kCopyConstructor + expected::kDestructor;
                const String result = *slot.string + *slots_[source].string;
                break;
        }
    } catch (const std::bad_alloc&) {
        thrown = true;
    }
    cancelArrayAllocationFailure();
    if (thrown != allocates) {
        operationMismatch_ =
            lastOperation_ + (thrown ? " threw std::bad_alloc" : " did not throw std::bad_alloc");
    }
    return trace;
}
