// Model-based checking of any sequence of String operations.
//
// An OperationScript keeps a few live Strings beside a model of each, a plain
// std::string of its characters. Each step takes its choices from a
// ChoiceSource (a seeded generator in the randomized test, the input bytes in
// the fuzzer), applies one operation to the Strings and to the models, and then
// compares the captured trace with the trace the operation must write and every
// live String with its model: its bytes, its length and what stream output
// prints. Some steps make an allocation of the operation fail, and check that
// std::bad_alloc leaves every String as the model says. The expected traces
// come from the rules of each operation (expected_trace.h), never from the
// implementation.

#ifndef TRACED_STRING_TESTS_MODEL_OPERATION_SCRIPT_H
#define TRACED_STRING_TESTS_MODEL_OPERATION_SCRIPT_H

#include <traced_string/String.h>

#include <array>
#include <optional>
#include <streambuf>
#include <string>

// Where a script's choices come from.
class ChoiceSource {
public:
    virtual ~ChoiceSource() = default;

    // A number from 0 to `bound - 1`; `bound` is at least 1.
    virtual unsigned next(unsigned bound) = 0;

    // Whether the source has run out; a source that has still answers next().
    virtual bool exhausted() const = 0;
};

class OperationScript {
public:
    static constexpr int kSlots = 4;

    // Sends std::cout to the script's own capture until destruction.
    OperationScript();
    ~OperationScript();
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
    // The kinds of operation a step applies.
    enum class Kind {
        kConstruct,
        kCopy,
        kAssign,
        kAppend,
        kConcatenate,
        kRead,
        kWrite,
        kDestroy,
        kFailAllocation,  // an allocating operation whose allocation fails
    };

    struct Slot {
        std::optional<String> string;
        std::string model;  // the characters, without the terminator
    };

    // The operations; each returns the trace it must write.
    std::string construct(ChoiceSource& choices, int target);
    std::string copy(int target, int source);
    std::string assign(int target, int source);
    std::string append(int target, int source);
    std::string concatenate(ChoiceSource& choices, int target, int left, int right);
    std::string readSubscript(ChoiceSource& choices, int target);
    std::string writeSubscript(ChoiceSource& choices, int target);
    std::string destroy(int target);
    std::string failAllocation(ChoiceSource& choices, int target, int source);

    // The destructor line of the String in `target`, if there is one: putting a
    // new String there destroys it first.
    std::string emptySlotTrace(int target) const;

    static Kind chooseKind(ChoiceSource& choices);

    // The first of the slots `kind` needs a String in that has none.
    std::optional<int> firstEmpty(Kind kind, int target, int source, int other) const;

    // Compares one live String with its model.
    std::optional<std::string> checkSlot(int index) const;

    // Collects what is written to it in a string that keeps its capacity, as
    // the traces of long Strings run to megabytes.
    class Capture : public std::streambuf {
    public:
        const std::string& text() const { return text_; }
        void clear() { text_.clear(); }

    protected:
        std::streamsize xsputn(const char* bytes, std::streamsize count) override;
        int_type overflow(int_type c) override;

    private:
        std::string text_;
    };

    // Whether what was written since the previous call is `expected`; forgets it.
    std::optional<std::string> checkTrace(const std::string& expected);

    std::array<Slot, kSlots> slots_;
    std::string lastOperation_;
    std::optional<std::string> operationMismatch_;  // found while the operation ran
    Capture captured_;
    std::streambuf* const original_;
};

#endif  // TRACED_STRING_TESTS_MODEL_OPERATION_SCRIPT_H
