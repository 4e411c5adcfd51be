// SPDX-License-Identifier: MIT
// The interpreter: runs a checked script on real Strings, as C++17 would.

#ifndef TRACED_STRING_EXPLORE_INTERPRETER_H
#define TRACED_STRING_EXPLORE_INTERPRETER_H

#include <explore/front/checker.h>
#include <explore/front/syntax.h>
#include <explore/run/attribution.h>
#include <explore/run/capture.h>
#include <explore/vocabulary.h>
#include <traced_string/String.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace explore {

// Takes a checked Script and gives the runs of its statements (Results'
// statements, frames and printed spans; the costs are left to the caller),
// with std::cout writing to `capture` all the while.
//
// One representation holds every rule of lifetime in one place: every object
// a script makes (a String, a scalar, a struct, an array) is an Object, owned
// by exactly one list whose end destroys it, newest first:
//   - a frame's locals, for the variables of a function's blocks and the
//     temporaries bound to a const reference (lifetime extension), cut back
//     to a block's mark where the block ends;
//   - the temporaries, for the prvalues a full expression materialises and the
//     by-value parameters of the calls it makes, cut back to the full
//     expression's mark where it ends;
//   - a Value, for a prvalue not yet placed: it initialises its variable,
//     parameter or result directly (C++17's guaranteed elision), and only what
//     a Value still holds when it is dropped is destroyed there.
// A variable is a slot of its frame naming an Object, its own or, for a
// reference, another's. Control flow is a Flow returned by each statement,
// so that break, continue and return unwind the blocks they leave, each block
// destroying its own locals. The interpreter allocates no arrays with new[]
// of its own, so that the Strings' allocations can be counted around it.
//
// With Options::attribution, an Attribution observes the run: each part of the
// interpreter that writes trace lines first sets the span they are tied to
// (a SpanScope, by the rules of TraceLine), and each prvalue String that
// becomes a variable or a parameter, or a part of one, is placed, named.
class Interpreter {
public:
    Interpreter(const Script& script, std::string_view source, const Options& options,
                CaptureBuffer& capture, Results& results);
    ~Interpreter();
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    // Runs main, adding each statement's run to the results; raises
    // ScriptError for a refusal met while running.
    void run();

    // The number of new[] calls and bytes made so far, read at each
    // statement's start and end.
    using AllocationReader = std::uint64_t (*)(bool bytes);
    void countAllocationsWith(AllocationReader reader) { allocations_ = reader; }

private:
    struct Object;

    // A character of a String, as its writable subscript designated it: where
    // it is, the Object whose String holds it, and the index the subscript
    // was given, by which String's rules (the terminator, clamping) apply.
    struct Character {
        char* at = nullptr;
        Object* owner = nullptr;
        unsigned short index = 0;
    };

    // An object the script made: a String, a scalar, or the members or elements
    // of a struct or an array. The parts of an aggregate are destroyed newest
    // first, as C++ destroys members and elements.
    //
    // A character of a String has no Object of its own: a reference bound to
    // one (char& or const char&) is an Object that designates it, until its
    // String dies or replaces its buffer. From then on the reference dangles:
    // `character.at` is null, and `lostBy` is the = or += that replaced the
    // buffer (none: the String died).
    struct Object {
        std::unique_ptr<String> string;
        std::int64_t scalar = 0;
        bool initialised = false;
        std::vector<std::unique_ptr<Object>> parts;
        const Object* parent = nullptr;  // the aggregate it is a part of
        bool refersToCharacter = false;
        Character character;
        ExpressionId lostBy = ExpressionId::kNone;

        Object() = default;
        Object(const Object&) = delete;
        Object& operator=(const Object&) = delete;
        Object(Object&&) = delete;
        Object& operator=(Object&&) = delete;
        ~Object() {
            while (!parts.empty()) {
                parts.pop_back();
            }
        }
    };

    // What an expression yields: an object (an lvalue, or a temporary already
    // placed), a prvalue object not yet placed, a scalar, a character of a
    // String designated by its writable subscript, or a text literal.
    struct Value {
        Object* object = nullptr;
        std::unique_ptr<Object> made;
        std::int64_t number = 0;
        Character character;
        const char* text = nullptr;
    };

    // A call of a function: its variables and its locals, newest last.
    struct Frame {
        int function = -1;
        int record = 0;  // its index in Results::callRecords
        std::vector<Object*> slots;
        std::vector<std::unique_ptr<Object>> locals;
        // The by-value parameters of the calls it makes, which it owns until
        // the end of the full expression, and its own, which its caller owns.
        std::vector<const Object*> parameters;
        std::vector<const Object*> ownParameters;
        // The statement running in this frame, to resume its record after a call.
        StatementId statement = StatementId::kNone;
        std::size_t firstRecord = 0;
        std::vector<std::uint32_t> loops;  // the run of each open loop, innermost last
        // What a return gives.
        std::unique_ptr<Object> returnedObject;
        Object* returnedReference = nullptr;
        Character returnedCharacter;
        std::int64_t returnedNumber = 0;
        // The references its declarations left bound to a temporary that died
        // at the declaration's end, each as its slot and the declaration's line.
        std::vector<std::pair<int, int>> dangling;
    };

    enum class Flow { kNormal, kBreak, kContinue, kReturn };
    class Nested;
    class SpanScope;

    // ---- Statements
    void beginRecord(StatementKind kind, int id, Location where, std::string_view source,
                     bool resumed = false);
    void closeRecord();
    void beginStatement(StatementId id);
    void resumeStatement();
    Flow execute(StatementId id);
    Flow executeScoped(StatementId id);
    Flow block(StatementId id, bool functionBody);
    Flow ifStatement(StatementId id);
    Flow whileLoop(StatementId id);
    Flow doWhileLoop(StatementId id);
    Flow forLoop(StatementId id);
    Flow returnStatement(StatementId id);
    void returnReference(ExpressionId expression, std::size_t mark, Location where);
    void declaration(const SyntaxStatement& statement);
    void declare(const Declarator& declarator);
    bool test(ExpressionId condition);
    void expressionStatement(ExpressionId expression);
    void noteOrder(StatementId id, ExpressionId expression);

    // ---- Lifetimes
    std::size_t temporaryMark() const { return temporaries_.size(); }
    // Ends the full expression `expression` (none: a declarator's, whose span
    // is at hand): destroys the temporaries made since `mark`, newest first.
    void endFullExpression(std::size_t mark, Location where, ExpressionId expression);
    void destroyTemporariesDownTo(std::size_t mark);
    void destroyLocalsDownTo(std::size_t mark);
    void destroy(Object& object);
    Object& keepTemporary(std::unique_ptr<Object> object);
    Object& materialise(Value& value);
    std::unique_ptr<Object> newObject(const Type& type);
    void recycle(std::unique_ptr<Object> object);

    // ---- Initialisation
    std::unique_ptr<Object> initialised(const Type& type, Initialiser form, int firstArgument,
                                        int count, Location where);
    std::unique_ptr<Object> copyInitialised(const Type& type, ExpressionId source);
    std::unique_ptr<Object> copyOf(const Type& type, const Object& source);
    std::size_t partCount(const Type& type) const;
    Type partType(const Type& type, std::size_t i) const;
    std::unique_ptr<Object> defaultInitialised(const Type& type, bool valueInitialise);
    std::unique_ptr<Object> aggregate(const Type& type, int firstArgument, int count);
    std::unique_ptr<Object> fromList(const Type& type, ExpressionId list);
    std::unique_ptr<Object> newString(std::unique_ptr<String> string);
    void addPart(Object& whole, std::unique_ptr<Object> part);
    std::unique_ptr<String> stringFrom(ExpressionId argument, ExpressionId node);
    Object* bind(const Type& reference, ExpressionId source, bool extendLifetime);
    void extendWhole(const Object& part);
    std::unique_ptr<Object> referenceTo(const Character& character);
    void loseCharactersOf(const Object& string, ExpressionId by);

    // ---- Expressions
    Value evaluate(ExpressionId id);
    Value evaluateNoted(ExpressionId id);
    Value evaluateKind(ExpressionId id);
    Value call(ExpressionId id);
    Value runFunction(int index, Frame frame, Location where);
    Value plus(ExpressionId id);
    Value construct(ExpressionId id);
    Value subscript(ExpressionId id);
    Value element(ExpressionId id);
    Value member(ExpressionId id);
    Value conditional(ExpressionId id);
    Value unary(ExpressionId id);
    Value binary(ExpressionId id);
    static std::int64_t arithmetic(Operator operation, std::int64_t a, std::int64_t b,
                                   Location where);
    static std::string_view symbolOf(Operator operation);
    Value increment(ExpressionId id);
    Value assign(ExpressionId id);
    Value compound(ExpressionId id);
    Value shift(ExpressionId id);
    String& stringOperand(ExpressionId id);
    const String& readString(Value& value);
    std::int64_t scalarOf(const Value& value, const Expression& expression);
    void storeScalar(const Value& target, const Expression& designator, std::int64_t number,
                     Location where);
    static std::int64_t converted(BaseType type, std::int64_t number);
    static unsigned short countOf(std::int64_t number, std::string_view what, Location where);
    void assignObject(const Type& type, Object& target, const Object& source, ExpressionId by);
    void print(Value& value, const Expression& expression);
    void markOwn(ExpressionId id);

    // ---- Attribution
    SpanScope spanOf(ExpressionId id);
    SpanScope spanOfDeclarator(std::size_t index);
    SpanScope spanOf(StatementId id);
    SpanScope closingSpanOf(StatementId block);
    SpanScope scriptEndSpan();
    void place(const Object& object, const Type& type, std::string_view name, ObjectKind kind,
               Location declared);
    void placeParts(const Object& object, const Type& type, int whole, Location declared);

    // ---- Limits and checks
    void hold(const String& string, Location where);
    void release(const String& string);
    // Counts one step of the run, refusing the step past Options::maxSteps.
    void step();
    void holdFrame(const Function& function, Location where);
    void checkOutput(Location where) const;
    static const Object& wholeOf(const Object& object);
    bool isTemporarySince(const Object& object, std::size_t mark) const;
    void refuseDangling(const Object& object, std::size_t mark, Location where,
                        bool character) const;
    [[noreturn]] void refuseDanglingUse(const Expression& name) const;
    Character designated(const Object& reference, const Expression& name) const;
    std::size_t openAccesses(const Expression& unsequenced);
    void noteAccess(const void* scalar, const Expression& designator, bool change, Location where);
    void compareAccesses(const Expression& unsequenced, std::size_t begin, std::size_t middle);
    bool differsInOtherOrder(ExpressionId root) const;
    void appendOtherOrder(ExpressionId id, std::vector<Span>& pieces) const;

    const Script& script_;
    std::string_view source_;
    OperandOrder order_;
    std::size_t maxHeldBytes_;
    std::uint64_t maxSteps_;
    bool recording_;            // Options::statements
    bool spansWanted_ = false;  // the statement running needs spans_
    CaptureBuffer& capture_;
    Results& results_;
    AllocationReader allocations_ = nullptr;
    std::deque<Frame> frames_;  // a deque: references to a frame outlive calls it makes
    std::vector<std::unique_ptr<Object>> temporaries_;
    std::vector<std::unique_ptr<Object>> spare_;  // destroyed Objects, to be used again
    std::vector<Object*> characterReferences_;    // the live references to characters
    // Where each expression's trace lies in the capture, for the order check:
    // its operands' traces from `begin`, then its own from `own` to `end`.
    struct NodeSpans {
        std::size_t begin = 0;
        std::size_t own = 0;
        std::size_t end = 0;
    };
    std::vector<NodeSpans> spans_;
    // The scalars changed and read within the operands of the operators that
    // compare theirs as they run (Expression::unsequencedAtRun), while
    // `comparing_` of them are open in the running frame.
    struct Access {
        const void* scalar = nullptr;
        ScalarAccess access;
    };
    std::vector<Access> accesses_;
    int comparing_ = 0;
    std::size_t heldBytes_ = 0;
    int depth_ = 0;  // the levels of execute() and evaluate() running
    std::uint64_t steps_ = 0;
    Location stepAt_;  // the statement run last, where a step past the limit is refused
    std::uint64_t stackBytes_ = 0;  // the Function::frameBytes of the calls active
    int laterLoops_ = 0;            // loops, in any frame, past their first kShownIterations runs
    std::uint64_t recordAllocations_ = 0;
    std::uint64_t recordBytes_ = 0;
    bool recordOpen_ = false;
    // With Options::attribution: the observer, the spans of the script, and
    // the last return, break or continue run, whose span the locals it
    // destroys take.
    std::unique_ptr<Attribution> attribution_;
    std::unique_ptr<SpanTable> spanTable_;
    StatementId lastJump_ = StatementId::kNone;
};

}  // namespace explore

#endif  // TRACED_STRING_EXPLORE_INTERPRETER_H
