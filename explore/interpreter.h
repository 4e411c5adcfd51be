// SPDX-License-Identifier: MIT
// The interpreter: runs a checked script's statements on real Strings.

#ifndef TRACED_STRING_EXPLORE_INTERPRETER_H
#define TRACED_STRING_EXPLORE_INTERPRETER_H

#include <explore/explorer.h>
#include <traced_string/String.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "capture.h"
#include "syntax.h"

namespace explore {

// Runs statements of a checked script one by one, as C++17 would: named
// Strings live until the end of their block, temporaries until the end of
// their full expression, each group destroyed newest first; a prvalue
// initialises its String directly. std::cout must write to `capture` while
// it runs. The interpreter allocates no arrays with new[] of its own, so that
// the Strings' allocations can be counted around it.
class Interpreter {
public:
    Interpreter(const Script& script, const Options& options, CaptureBuffer& capture);
    // Destroys what is still alive, as a program unwinding would.
    ~Interpreter();
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    // Runs one statement, and tells whether its trace would differ under
    // the other order of the operands of +. Raises ScriptError for a
    // refusal met while running.
    bool execute(const SyntaxStatement& statement);

    // The byte ranges of the capture that `std::cout <<` wrote, in order.
    const std::vector<Span>& printed() const { return printed_; }

private:
    // What an expression yields.
    struct Value {
        String* string = nullptr;    // a String
        const char* text = nullptr;  // a text literal
        char* writable = nullptr;    // a character from the writable subscript,
        String* owner = nullptr;     // in this String,
        unsigned short index = 0;    // designated by this index
        char character = 0;          // a character value
        std::uint64_t number = 0;    // a number or a length
    };

    // Where an expression's trace lies in the capture: its operands' traces
    // from `begin`, then its own from `own` to `end`.
    struct NodeSpans {
        std::size_t begin = 0;
        std::size_t own = 0;
        std::size_t end = 0;
    };

    const Expression& at(int index) const;
    void markOwn(int index);

    Value evaluate(int index);
    Value evaluateOperation(int index);
    std::unique_ptr<String> produce(int index);
    std::unique_ptr<String> concatenate(int index);
    std::unique_ptr<String> construct(int argument, int node);
    String& stringOperand(int index);
    String& keep(std::unique_ptr<String> temporary, Location where);
    static char characterOf(const Value& value, Type type);

    Value subscript(int index);
    void assign(int index);
    void append(int index);
    void print(const Value& value, Type type);

    void declare(const Declarator& declarator);
    void endFullExpression(Location where);
    void destroyNamedDownTo(std::size_t liveCount, Location where);

    void hold(const String& string, Location where);
    void release(const String& string);
    void checkOutput(Location where) const;

    bool differsInOtherOrder(int root) const;
    void appendOtherOrder(int index, std::vector<Span>& pieces) const;

    const Script& script_;
    OperandOrder order_;
    std::size_t maxHeldBytes_;
    CaptureBuffer& capture_;
    std::vector<std::unique_ptr<String>> named_;  // by slot
    std::vector<int> live_;                       // slots alive, oldest first
    std::vector<std::size_t> blockStarts_;        // live_.size() at each open block
    std::vector<std::unique_ptr<String>> temporaries_;
    std::vector<NodeSpans> spans_;  // by expression
    std::vector<Span> printed_;
    std::size_t heldBytes_ = 0;
};

}  // namespace explore

#endif  // TRACED_STRING_EXPLORE_INTERPRETER_H
