// SPDX-License-Identifier: MIT
#include <explore/run/interpreter.h>

#include <algorithm>
#include <iostream>
#include <iterator>
#include <limits>
#include <string>
#include <utility>

namespace explore {
namespace {

// Whether the writable subscript of `string` at `index` designates its
// terminator, by String's contract: the index equal to the length does, and
// any index of an empty String.
bool designatesTerminator(const String& string, unsigned short index) {
    return index == string.getLength() || string.getLength() == 0;
}

// The extra byte is for the terminator, so an empty String counts as 1 and one of length 5 as 6.
// The figure follows the length at the moment of the call, so a String about to change is passed
// to release() before the change and to hold() after it.
std::size_t bytesHeld(const String& string) { return std::size_t{string.getLength()} + 1; }

// The range of int, kept in 64 bits so that arithmetic() can work out a result too large for an
// int and then compare it with these bounds.
constexpr std::int64_t kSmallestInt = std::numeric_limits<int>::min();
constexpr std::int64_t kLargestInt = std::numeric_limits<int>::max();

}  // namespace

// Ties the trace lines written while it lives to a span, then gives the lines
// after it the span before it again; without attribution, does nothing.
class Interpreter::SpanScope {
public:
    // Saves the span in force before setting the new one, so scopes nest: an operand's scope sets
    // the operand's span, and the enclosing expression's span comes back when it ends. A null
    // attribution gives a scope that does nothing, which the span helpers return when they have no
    // span to set.
    SpanScope(Attribution* attribution, int span) : attribution_(attribution) {
        if (attribution_ != nullptr) {
            saved_ = attribution_->span();
            attribution_->setSpan(span);
        }
    }
    ~SpanScope() {
        if (attribution_ != nullptr) {
            attribution_->setSpan(saved_);
        }
    }
    // A copy would restore the saved span a second time, so copying is off. Helpers such as
    // spanOf() can still return a scope by value, because their braced return builds it directly
    // in the caller's variable; this needs the constructor to stay non-explicit.
    SpanScope(const SpanScope&) = delete;
    SpanScope& operator=(const SpanScope&) = delete;

private:
    Attribution* attribution_;
    int saved_ = -1;
};

// Sizes spans_ to one entry per expression of the script, so that an expression's index finds its
// entry directly and the vector does not have to grow while expressions are evaluated.
Interpreter::Interpreter(const Script& script, std::string_view source, const Options& options,
                         CaptureBuffer& capture, Results& results)
    : script_(script),
      source_(source),
      order_(options.order),
      maxHeldBytes_(options.maxHeldBytes),
      maxSteps_(options.maxSteps),
      recording_(options.statements),
      capture_(capture),
      results_(results),
      spans_(script.expressions.size()) {
    // Attribution is set up only when statements are recorded as well. The two pointers are set
    // together, so code that finds attribution_ set uses spanTable_ without testing it.
    if (options.attribution && recording_) {
        spanTable_ = std::make_unique<SpanTable>(script, source, results);
        attribution_ = std::make_unique<Attribution>(results);
    }
}

Interpreter::~Interpreter() {
    // A refused run unwinds: what it destroys is not shown.
    while (!temporaries_.empty()) {
        // Popped from the back one at a time so that the newest object dies first, an order a
        // vector's own destructor does not promise. This goes round destroy(), whose step() may
        // throw, which must not happen in a destructor.
        temporaries_.pop_back();
    }
    while (!frames_.empty()) {
        while (!frames_.back().locals.empty()) {
            frames_.back().locals.pop_back();
        }
        frames_.pop_back();
    }
}

// ---- Records

void Interpreter::closeRecord() {
    // Fills in what is known only once a statement has run: where its output ends, and what it
    // allocated since beginRecord() took its readings. After that recordOpen_ is false, so a
    // second call returns here and the finished record is not stretched over later output.
    if (!recordOpen_ || !recording_) {
        return;
    }
    StatementRun& record = results_.statements.back();
    record.output.end = capture_.size();
    if (allocations_ != nullptr) {
        record.cost.allocations = allocations_(false) - recordAllocations_;
        record.cost.allocatedBytes = allocations_(true) - recordBytes_;
    }
    recordOpen_ = false;
}

// Closes the record before and opens the next, so records follow the order in which statements run
// and their output ranges do not overlap. A new statement costs a step even when nothing is
// recorded, so maxSteps_ bounds the run in both modes. A resumed one is the rest of a statement
// that was already counted, so it costs none.
void Interpreter::beginRecord(StatementKind kind, int id, Location where, std::string_view source,
                              bool resumed) {
    closeRecord();
    if (!resumed) {
        // Set before step() so that a refusal names the statement about to run. Steps taken later
        // for arguments, parts and declarators report the same place until another statement
        // begins.
        stepAt_ = where;
        step();
    }
    if (!recording_) {
        return;
    }
    StatementRun record;
    record.kind = kind;
    record.id = id;
    record.line = where.line;
    record.column = where.column;
    record.source = source;
    record.output.begin = capture_.size();
    record.resumed = resumed;
    const Frame& frame = frames_.back();
    record.callRecord = frame.record;
    // The innermost loop's count, 1 on its first run, or 0 outside a loop. laterIteration looks
    // further: laterLoops_ also counts loops in the callers' frames, so the first run of an inner
    // loop is still marked as later when a loop around it has gone past kShownIterations.
    record.iteration = frame.loops.empty() ? 0 : frame.loops.back();
    record.laterIteration = laterLoops_ > 0;
    record.firstLine = results_.lines.size();
    if (allocations_ != nullptr) {
        // Readings of two running totals, the number of allocations for false and their bytes for
        // true. closeRecord() subtracts them: a count of 10 here and 13 there gives the statement
        // 3 allocations.
        recordAllocations_ = allocations_(false);
        recordBytes_ = allocations_(true);
    }
    results_.statements.push_back(record);
    recordOpen_ = true;
}

void Interpreter::beginStatement(StatementId id) {
    const SyntaxStatement& statement = script_.at(id);
    // Only a statement whose order is checked by rearranging its trace needs
    // each expression's place in it.
    spansWanted_ = recording_ && statement.orderSensitive && !statement.callsInside;
    Frame& frame = frames_.back();
    frame.statement = id;
    if (!recording_) {
        // The id and the text are left blank because beginRecord() returns before storing them.
        // The call is still needed: it counts the step and sets the place that a refusal points
        // to.
        beginRecord(StatementKind::kStatement, 0, statement.where, {});
        return;
    }
    // The index that the record pushed next will take. Calls inside the statement push records of
    // their own and then resume this one in further records, so notes about the statement as a
    // whole go to this index and not to the last record.
    frame.firstRecord = results_.statements.size();
    const std::size_t begin = statement.where.offset;
    beginRecord(StatementKind::kStatement, static_cast<int>(id), statement.where,
                source_.substr(begin, statement.sourceEnd - begin));
    if (statement.builtinOrderOpen) {
        results_.statements.back().notes |= static_cast<unsigned>(Note::kBuiltinOrder);
    }
}

// After a call returns, the rest of the caller's statement is a record of its own.
void Interpreter::resumeStatement() {
    if (!recording_) {
        return;
    }
    const Frame& frame = frames_.back();
    // Taken by value, because beginRecord() appends to the same vector, which may move its
    // elements and would leave a reference to the first record dangling.
    const StatementRun first = results_.statements[frame.firstRecord];
    beginRecord(first.kind, first.id, Location{first.line, first.column, 0}, first.source, true);
}

// ---- Statements

void Interpreter::run() {
    // Sets up main's frame by hand, as no call expression leads to it through call() and
    // runFunction(). Its call record comes first, with -1 for a caller, and its bytes start the
    // stack total that holdFrame() adds to.
    const Function& main = script_.functions[static_cast<std::size_t>(script_.main)];
    Frame frame;
    frame.function = script_.main;
    frame.slots.resize(static_cast<std::size_t>(main.slotCount));
    results_.callRecords.push_back({"main", -1, 0});
    frames_.push_back(std::move(frame));
    stackBytes_ = main.frameBytes;
    // The flow is ignored, since running off the end of main and returning from it both lead to
    // the script's end. Passing true makes block() leave the locals in place at a normal end, so
    // that their deaths can go into the record begun next.
    block(main.body, true);
    // The end of main, where its locals die unless a return destroyed them.
    beginRecord(StatementKind::kScriptEnd, static_cast<int>(script_.statements.size()), script_.end,
                script_.wholeProgram ? "}" : "");
    {
        const SpanScope end = scriptEndSpan();
        destroyLocalsDownTo(0);
    }
    checkOutput(script_.end);
    // Closed after the last locals have died, so that whatever their deaths wrote falls inside the
    // end record's output.
    closeRecord();
    frames_.pop_back();
    if (attribution_) {
        attribution_->check();
    }
}

// Counts one level of the interpreter's own recursion while it lives, and
// refuses the level past kMaxRunDepth: calls, blocks and expressions may each
// be within their limits and still nest, together, past the stack the
// explorer runs on.
class Interpreter::Nested {
public:
    // A constructor that throws gets no destructor call, so the count is taken back by hand before
    // the throw; otherwise depth_ would stay one too high. A depth of exactly kMaxRunDepth is
    // still allowed.
    Nested(int& depth, Location where) : depth_(depth) {
        if (++depth_ > kMaxRunDepth) {
            --depth_;
            throw ScriptError(where, "calls, statements and expressions nest more than " +
                                         std::to_string(kMaxRunDepth) +
                                         " levels deep here, together, the most the explorer "
                                         "runs; it is refused rather than shown in part");
        }
    }
    ~Nested() { --depth_; }
    Nested(const Nested&) = delete;
    Nested& operator=(const Nested&) = delete;

private:
    int& depth_;
};

// Runs one statement and reports how it ended. A break or continue only notes itself in lastJump_
// and returns its flow: the blocks and loops around it see that flow, destroy the locals being
// left and tie those deaths to the jump. The methods for if, loops and return begin their own
// records, since each has its own idea of what one covers.
Interpreter::Flow Interpreter::execute(StatementId id) {
    const SyntaxStatement& statement = script_.at(id);
    const Nested nested(depth_, statement.where);
    switch (statement.form) {
        case StatementForm::kDeclaration:
            beginStatement(id);
            declaration(statement);
            return Flow::kNormal;
        case StatementForm::kExpression:
            beginStatement(id);
            expressionStatement(statement.expression);
            noteOrder(id, statement.expression);
            return Flow::kNormal;
        case StatementForm::kEmpty:
            beginStatement(id);
            return Flow::kNormal;
        case StatementForm::kBlock:
            return block(id, false);
        case StatementForm::kIf:
            return ifStatement(id);
        case StatementForm::kWhile:
            return whileLoop(id);
        case StatementForm::kDoWhile:
            return doWhileLoop(id);
        case StatementForm::kFor:
            return forLoop(id);
        case StatementForm::kBreak:
            beginStatement(id);
            lastJump_ = id;
            return Flow::kBreak;
        case StatementForm::kContinue:
            beginStatement(id);
            lastJump_ = id;
            return Flow::kContinue;
        case StatementForm::kReturn:
            return returnStatement(id);
    }
    return Flow::kNormal;
}

// A statement with a scope of its own: its locals die when it ends.
Interpreter::Flow Interpreter::executeScoped(StatementId id) {
    // Catches the locals of a body that is a lone declaration, as in `if (x) String s;`. A block
    // body has destroyed its own by the time it returns, so the count is back at the mark and
    // there is nothing to do. After a jump the deaths are tied to the jump, not to the body.
    const std::size_t mark = frames_.back().locals.size();
    const Flow flow = execute(id);
    if (frames_.back().locals.size() > mark) {
        const SpanScope end = spanOf(flow == Flow::kNormal ? id : lastJump_);
        destroyLocalsDownTo(mark);
    }
    return flow;
}

Interpreter::Flow Interpreter::block(StatementId id, bool functionBody) {
    const SyntaxStatement& statement = script_.at(id);
    // With a mark of 0, a return destroys whatever locals the frame still has, while an inner
    // block stops at those that existed when it began. By-value parameters are not among them:
    // they sit with the temporaries of the caller's full expression.
    const std::size_t mark = functionBody ? 0 : frames_.back().locals.size();
    for (int i = 0; i < statement.childCount; ++i) {
        const Flow flow = execute(script_.children[rangeIndex(statement.firstChild, i)]);
        if (flow != Flow::kNormal) {
            // A jump skips the remaining children and makes no closing-brace record, so the deaths
            // go into the record still open, that of the jump statement. The flow is passed on
            // unchanged, so each block around this one clears its own locals in turn until a loop
            // or a call takes the flow.
            const SpanScope jump = spanOf(lastJump_);
            destroyLocalsDownTo(mark);
            return flow;
        }
    }
    // A function body that ends normally is left to run() or runFunction(). They begin a different
    // end record, or refuse a missing return value, and this has to come before the locals die.
    if (!functionBody) {
        beginRecord(StatementKind::kBlockEnd, static_cast<int>(id), statement.end, "}");
        const SpanScope closing = closingSpanOf(id);
        destroyLocalsDownTo(mark);
        checkOutput(statement.end);
    }
    return Flow::kNormal;
}

// Reads the condition to a plain bool before endFullExpression() destroys its temporaries, because
// the number may live in one of them, as a member of a temporary struct does. So the condition's
// temporaries are gone before the body runs, as C++ has it.
bool Interpreter::test(ExpressionId condition) {
    const std::size_t mark = temporaryMark();
    const Value value = evaluate(condition);
    const bool result = scalarOf(value, script_.at(condition)) != 0;
    endFullExpression(mark, script_.at(condition).where, condition);
    return result;
}

Interpreter::Flow Interpreter::ifStatement(StatementId id) {
    const SyntaxStatement& statement = script_.at(id);
    beginStatement(id);
    const bool taken = test(statement.expression);
    // Asked once the condition's trace is complete, and before the body, whose statements set the
    // frame's firstRecord to records of their own; the mark would then land on the wrong
    // statement.
    noteOrder(id, statement.expression);
    if (taken) {
        return executeScoped(statement.body);
    }
    if (statement.otherwise != StatementId::kNone) {
        return executeScoped(statement.otherwise);
    }
    return Flow::kNormal;
}

namespace {

// Counts a loop's runs in its frame while it lives.
class LoopRuns {
public:
    // Pushes a count of 0, which next() raises at the start of each run, so that the innermost
    // loop's count is at the back. The loop's body may call functions, so the vector given here
    // has to stay where it is while their frames are pushed and popped.
    LoopRuns(std::vector<std::uint32_t>& loops, int& laterLoops)
        : loops_(loops), laterLoops_(laterLoops) {
        loops_.push_back(0);
    }
    ~LoopRuns() {
        // Takes back the single increment that next() made if the loop went past kShownIterations,
        // however many runs followed. It runs on each way out of the loop, including a refusal, so
        // laterLoops_ stays in balance.
        if (loops_.back() > kShownIterations) {
            --laterLoops_;
        }
        loops_.pop_back();
    }
    LoopRuns(const LoopRuns&) = delete;
    LoopRuns& operator=(const LoopRuns&) = delete;

    void next() {
        // Tests for equality, so a loop adds itself to laterLoops_ once. If kShownIterations were
        // 3, runs 1 to 3 would add nothing, run 4 would add 1 and run 5 nothing more.
        if (++loops_.back() == kShownIterations + 1) {
            ++laterLoops_;
        }
    }

private:
    std::vector<std::uint32_t>& loops_;
    int& laterLoops_;
};

}  // namespace

// Each test has a record of its own, counted as the run it would start, so the failing test shows
// as one run more: a body that runs twice gives the loop three records, with iterations 1, 2 and
// 3. A continue needs no case of its own, since executeScoped() has already cleared the body's
// locals and the next test simply follows.
Interpreter::Flow Interpreter::whileLoop(StatementId id) {
    const SyntaxStatement& statement = script_.at(id);
    LoopRuns runs(frames_.back().loops, laterLoops_);
    for (;;) {
        runs.next();
        beginStatement(id);
        if (!test(statement.expression)) {
            return Flow::kNormal;
        }
        noteOrder(id, statement.expression);
        const Flow flow = executeScoped(statement.body);
        if (flow == Flow::kBreak) {
            return Flow::kNormal;
        }
        if (flow == Flow::kReturn) {
            return flow;
        }
    }
}

Interpreter::Flow Interpreter::doWhileLoop(StatementId id) {
    const SyntaxStatement& statement = script_.at(id);
    LoopRuns runs(frames_.back().loops, laterLoops_);
    for (;;) {
        runs.next();
        const Flow flow = executeScoped(statement.body);
        if (flow == Flow::kBreak) {
            return Flow::kNormal;
        }
        if (flow == Flow::kReturn) {
            return flow;
        }
        // The condition's record is opened by hand after the body, at the statement's end and with
        // only its tail as source, so that records keep the order of execution. beginStatement()
        // would place it at the start of the loop and show the whole of it. A continue in the body
        // also arrives here and goes on to the test.
        Frame& frame = frames_.back();
        frame.statement = id;
        frame.firstRecord = recording_ ? results_.statements.size() : 0;
        beginRecord(StatementKind::kStatement, static_cast<int>(id), statement.end,
                    source_.substr(statement.end.offset, statement.tailEnd - statement.end.offset));
        if (!test(statement.expression)) {
            return Flow::kNormal;
        }
    }
}

Interpreter::Flow Interpreter::forLoop(StatementId id) {
    const SyntaxStatement& statement = script_.at(id);
    const std::size_t mark = frames_.back().locals.size();
    // The first record covers the initialiser and the first test together, since the first pass
    // below begins none; each later record covers a step and the test after it. It is begun before
    // LoopRuns exists, so its iteration is that of a loop around this one, or 0.
    beginStatement(id);
    const SyntaxStatement& init = script_.at(statement.init);
    if (init.form == StatementForm::kDeclaration) {
        declaration(init);
    } else if (init.form == StatementForm::kExpression) {
        expressionStatement(init.expression);
    }
    Flow result = Flow::kNormal;
    bool jumped = false;  // out of the loop, by break or return, not by its condition
    {
        LoopRuns runs(frames_.back().loops, laterLoops_);
        for (bool first = true;; first = false) {
            runs.next();
            if (!first) {
                beginStatement(id);
                if (statement.step != ExpressionId::kNone) {
                    expressionStatement(statement.step);
                }
            }
            // A missing condition counts as true, so such a loop ends by a jump or by a refusal.
            if (statement.expression != ExpressionId::kNone && !test(statement.expression)) {
                break;
            }
            const Flow flow = executeScoped(statement.body);
            if (flow == Flow::kBreak || flow == Flow::kReturn) {
                // A break is used up here and becomes a normal end, while a return is passed on
                // for the enclosing call to see. In both cases `jumped` makes the loop's own
                // locals die under the span of the jump instead of the condition's.
                result = flow == Flow::kReturn ? flow : Flow::kNormal;
                jumped = true;
                break;
            }
        }
    }
    // Its own locals die as it ends: after its condition's last test, or at a break or return.
    const SpanScope end = jumped ? spanOf(lastJump_) : spanOf(statement.expression);
    destroyLocalsDownTo(mark);
    return result;
}

// Each declarator after the first is a step, so that a long list of them in
// a loop counts as what it runs.
void Interpreter::declaration(const SyntaxStatement& statement) {
    for (int i = 0; i < statement.declaratorCount; ++i) {
        if (i > 0) {
            step();
        }
        const std::size_t index = rangeIndex(statement.firstDeclarator, i);
        const Declarator& declarator = script_.declarators[index];
        const SpanScope span = spanOfDeclarator(index);
        // Marks where the temporaries stood before this declarator, whose initialiser is a full
        // expression of its own. In `String a = x + y, b = z;` the temporaries made for a are dead
        // before b is initialised.
        const std::size_t mark = temporaryMark();
        declare(declarator);
        // A reference bound through a function's result to a temporary of its
        // initialiser outlives it: C++ extends only a temporary bound directly.
        const bool dangles =
            declarator.type.isReference &&
            isTemporarySince(*frames_.back().slots[static_cast<std::size_t>(declarator.slot)],
                             mark);
        endFullExpression(mark, declarator.where, ExpressionId::kNone);
        // `dangles` is worked out before endFullExpression(), while the temporary is still listed,
        // and acted on after it. The slot is cleared so that it does not point to a destroyed
        // object, and the line is kept so that refuseDanglingUse() can name the declaration. A
        // reference that is left dangling but not used is allowed.
        if (dangles) {
            Frame& frame = frames_.back();
            frame.slots[static_cast<std::size_t>(declarator.slot)] = nullptr;
            frame.dangling.push_back({declarator.slot, declarator.where.line});
        }
        if (declarator.argumentCount == 1) {
            noteOrder(frames_.back().statement, script_.argument(declarator.firstArgument, 0));
        }
    }
}

// A reference puts only a pointer into its slot; its target is kept alive by whoever owns it, or
// by the locals when bind() had to make or extend a temporary. Other variables are owned by the
// frame's locals, in order of declaration, and the slot points to the object there.
void Interpreter::declare(const Declarator& declarator) {
    const auto slot = static_cast<std::size_t>(declarator.slot);
    if (declarator.type.isReference) {
        Object* const bound =
            bind(declarator.type, script_.argument(declarator.firstArgument, 0), true);
        frames_.back().slots[slot] = bound;
        return;
    }
    std::unique_ptr<Object> object =
        initialised(declarator.type, declarator.initialiser, declarator.firstArgument,
                    declarator.argumentCount, declarator.where);
    if (attribution_) {
        place(*object, declarator.type, declarator.name, ObjectKind::kNamed, declarator.where);
    }
    Frame& frame = frames_.back();
    frame.slots[slot] = object.get();
    frame.locals.push_back(std::move(object));
}

void Interpreter::expressionStatement(ExpressionId expression) {
    const std::size_t mark = temporaryMark();
    Value value = evaluate(expression);
    if (value.made) {
        keepTemporary(std::move(value.made));  // a discarded prvalue dies with the statement
    }
    endFullExpression(mark, script_.at(expression).where, expression);
}

// Leaves the result in the frame, as an object, a reference, a character or a number, for
// runFunction() to take. The result is complete before endFullExpression() destroys the
// statement's temporaries, and the locals die later still, when the enclosing blocks see kReturn.
Interpreter::Flow Interpreter::returnStatement(StatementId id) {
    const SyntaxStatement& statement = script_.at(id);
    beginStatement(id);
    const Function& function = script_.functions[static_cast<std::size_t>(frames_.back().function)];
    if (statement.expression == ExpressionId::kNone) {
        lastJump_ = id;
        return Flow::kReturn;
    }
    const std::size_t mark = temporaryMark();
    const Expression& expression = script_.at(statement.expression);
    const Type& result = function.result;
    unsigned note = 0;
    if (result.isReference) {
        returnReference(statement.expression, mark, statement.where);
    } else if (result.isClass()) {
        // A left-first run stands for Clang and the other for g++, so the local is elided just
        // where that compiler is marked as doing so. With only the g++ bit set, a left-first run
        // copies the local and a right-first run does not, and both get kElisionDiffers.
        const unsigned elidedHere =
            order_ == OperandOrder::kLeftFirst ? kElidedByClang : kElidedByGxx;
        const bool elided = statement.returnsNamedLocal && (statement.elision & elidedHere) != 0;
        if (elided) {
            // The local is the result itself: it leaves the frame's locals alive.
            Frame& here = frames_.back();
            const Object* local = here.slots[static_cast<std::size_t>(expression.slot)];
            const auto owned = std::find_if(here.locals.begin(), here.locals.end(),
                                            [local](const std::unique_ptr<Object>& candidate) {
                                                return candidate.get() == local;
                                            });
            // Ownership moves from the locals to the result, so the destruction of the locals that
            // follows passes over this object. erase() keeps the others in order, on which their
            // destruction in reverse depends.
            here.returnedObject = std::move(*owned);
            here.locals.erase(owned);
        } else {
            frames_.back().returnedObject = copyInitialised(result, statement.expression);
        }
        if (statement.returnsNamedLocal) {
            note = static_cast<unsigned>(elided ? Note::kCopyElided : Note::kCopyNotElided);
            const unsigned both = kElidedByClang | kElidedByGxx;
            if (statement.elision != 0 && statement.elision != both) {
                note |= static_cast<unsigned>(Note::kElisionDiffers);
            }
        }
    } else {
        const Value value = evaluate(statement.expression);
        const std::int64_t number = scalarOf(value, expression);
        // Converted to the declared type at once, so a function returning char that computes 300
        // gives back 44. The number main returns is stored as computed.
        frames_.back().returnedNumber =
            function.name == "main" ? number : converted(result.base, number);
    }
    // Goes to the statement's first record, because calls in the returned expression may have
    // added others since.
    if (recording_) {
        results_.statements[frames_.back().firstRecord].notes |= note;
    }
    endFullExpression(mark, statement.where, statement.expression);
    noteOrder(id, statement.expression);
    // Set last: the calls its value made ran returns of their own.
    lastJump_ = id;
    return Flow::kReturn;
}

// What a function returning a reference returns: an object, or a character
// of a String.
void Interpreter::returnReference(ExpressionId expression, std::size_t mark, Location where) {
    Value value = evaluate(expression);
    // A subscript of a writable String gives a character and no object, so it is tested first;
    // what might die is then the String that owns the character. A prvalue object becomes a
    // temporary made after the mark, so refuseDangling() refuses it.
    if (value.character.at != nullptr) {
        refuseDangling(*value.character.owner, mark, where, true);
        frames_.back().returnedCharacter = value.character;
        return;
    }
    Object& object = value.object != nullptr ? *value.object : materialise(value);
    refuseDangling(object, mark, where, false);
    frames_.back().returnedReference = &object;
}

// Marks the statement's first record when its trace would, or could, differ
// in the other order.
void Interpreter::noteOrder(StatementId id, ExpressionId expression) {
    const SyntaxStatement& statement = script_.at(id);
    if (!recording_ || !statement.orderSensitive || expression == ExpressionId::kNone) {
        return;
    }
    // A call may change what a later operand reads, so that the other order's
    // trace is not a rearrangement of this one's: it could differ.
    const bool differs = statement.callsInside || differsInOtherOrder(expression);
    // The flag is set here and not cleared, so a declaration of several variables stays marked
    // once one of their initialisers differs.
    if (differs) {
        results_.statements[frames_.back().firstRecord].orderDependent = true;
    }
}

// ---- Lifetimes

void Interpreter::endFullExpression(std::size_t mark, Location where, ExpressionId expression) {
    // Temporaries below the mark belong to full expressions still running further out, so they are
    // left alone. The output is checked after the destruction, so that whatever it writes counts
    // towards the limit.
    if (temporaries_.size() > mark) {
        const SpanScope span = spanOf(expression);
        destroyTemporariesDownTo(mark);
    }
    checkOutput(where);
}

void Interpreter::destroyTemporariesDownTo(std::size_t mark) {
    bool parameters = false;
    Frame& frame = frames_.back();
    while (temporaries_.size() > mark) {
        Object& object = *temporaries_.back();
        // Sought from the last: the parameters die in the reverse of the order
        // they were made, so that a call of many arguments takes no quadratic search.
        const auto parameter =
            std::find(frame.parameters.rbegin(), frame.parameters.rend(), &object);
        if (parameter != frame.parameters.rend()) {
            // base() of a reverse iterator points one past the element it stands for, so the base
            // of the next one is the forward iterator to the parameter itself, as erase() needs.
            // The entry goes before the object is recycled, since the same address may later be
            // given to another object.
            frame.parameters.erase(std::next(parameter).base());
            // A scalar parameter does not set the note; one that holds a String or has parts does.
            // This must be read before destroy(), which empties both.
            parameters = parameters || object.string != nullptr || !object.parts.empty();
        }
        destroy(object);
        recycle(std::move(temporaries_.back()));
        temporaries_.pop_back();
    }
    if (parameters && recording_) {
        // Goes to the last record, the one open while the parameters died, and not to the
        // statement's first.
        results_.statements.back().notes |= static_cast<unsigned>(Note::kParametersDieAtTheEnd);
    }
}

void Interpreter::destroyLocalsDownTo(std::size_t mark) {
    std::vector<std::unique_ptr<Object>>& locals = frames_.back().locals;
    // Newest first, the order in which C++ destroys a scope's variables. recycle() takes the
    // Object out of the list and leaves a null pointer, which pop_back() then removes.
    while (locals.size() > mark) {
        destroy(*locals.back());
        recycle(std::move(locals.back()));
        locals.pop_back();
    }
}

void Interpreter::destroy(Object& object) {
    // A reference to a character owns nothing, so ending it only takes it off the list. Left
    // there, its pointer would lead loseCharactersOf() to an Object that may since have been freed
    // or given out again.
    if (object.refersToCharacter) {
        characterReferences_.erase(
            std::find(characterReferences_.begin(), characterReferences_.end(), &object));
        return;
    }
    if (object.string) {
        // References to the String's characters are cut before its buffer goes, with kNone to say
        // that no = or += was the cause. release() has to come before reset(), because it reads
        // the String's length.
        loseCharactersOf(object, ExpressionId::kNone);
        release(*object.string);
        object.string.reset();
        return;
    }
    // Members and elements die last to first, each costing a step, so a large array counts towards
    // the limit when it dies as it did when it was made. A scalar has no parts and falls straight
    // through.
    while (!object.parts.empty()) {
        step();
        destroy(*object.parts.back());
        object.parts.pop_back();
    }
}

// The vector holds pointers, so a temporary stays at its address while more are added, and the
// reference returned here may be kept until the full expression ends.
Interpreter::Object& Interpreter::keepTemporary(std::unique_ptr<Object> object) {
    temporaries_.push_back(std::move(object));
    return *temporaries_.back();
}

// Gives the object behind a value: an existing one as it stands, or a prvalue, which becomes a
// temporary. value.object is then set, so a second call on the same value returns the same object
// and does not move from an empty pointer. The value must hold one or the other.
Interpreter::Object& Interpreter::materialise(Value& value) {
    if (value.object != nullptr) {
        return *value.object;
    }
    value.object = &keepTemporary(std::move(value.made));
    return *value.object;
}

// An empty Object: one that was destroyed, kept for the next, or a new one,
// so that a loop making and destroying objects does not allocate each time.
std::unique_ptr<Interpreter::Object> Interpreter::newObject(const Type& /*type*/) {
    if (spare_.empty()) {
        return std::make_unique<Object>();
    }
    std::unique_ptr<Object> object = std::move(spare_.back());
    spare_.pop_back();
    return object;
}

void Interpreter::recycle(std::unique_ptr<Object> object) {
    constexpr std::size_t kMostSpare = 64;
    // Keeps at most 64, and only Objects that destroy() has emptied of parts and String. The
    // fields are reset because newObject() hands a spare out as it is: one still marked
    // initialised would let a variable without a value be read.
    if (spare_.size() < kMostSpare && object->parts.empty() && !object->string) {
        object->scalar = 0;
        object->initialised = false;
        object->parent = nullptr;
        object->refersToCharacter = false;
        object->character = {};
        object->lostBy = ExpressionId::kNone;
        spare_.push_back(std::move(object));
    }
}

// Makes `part` the next member or element of `whole`: a step.
void Interpreter::addPart(Object& whole, std::unique_ptr<Object> part) {
    // `parent` is what wholeOf() climbs, to find the local or temporary that a part such as
    // a[1].name belongs to. It stays valid because Objects are passed about by unique_ptr, so the
    // whole keeps its address when its ownership moves.
    step();
    part->parent = &whole;
    whole.parts.push_back(std::move(part));
}

std::unique_ptr<Interpreter::Object> Interpreter::newString(std::unique_ptr<String> string) {
    std::unique_ptr<Object> object = newObject({});
    object->string = std::move(string);
    return object;
}

// ---- Initialisation

std::unique_ptr<Interpreter::Object> Interpreter::initialised(const Type& type, Initialiser form,
                                                              int firstArgument, int count,
                                                              Location where) {
    const auto argument = [&](int i) { return script_.argument(firstArgument, i); };
    // `int a;` comes here and leaves the scalar marked as without a value, so that scalarOf() can
    // refuse to read it, whereas `int a{};` gets as far as the test for a count of 0 and becomes a
    // readable 0.
    if (form == Initialiser::kNone) {
        return defaultInitialised(type, false);
    }
    if (form == Initialiser::kEquals) {
        const Expression& value = script_.at(argument(0));
        if (value.kind == ExpressionKind::kBraces) {
            return fromList(type, argument(0));
        }
        return copyInitialised(type, argument(0));
    }
    const bool braces = form == Initialiser::kBraces;
    if (type.isString()) {
        std::unique_ptr<String> string =
            count == 0 ? std::make_unique<String>() : stringFrom(argument(0), ExpressionId::kNone);
        hold(*string, where);
        return newString(std::move(string));
    }
    if (type.isArray() || (type.isStruct() && braces &&
                           !(count == 1 && script_.at(argument(0)).type.isStruct() &&
                             script_.at(argument(0)).kind != ExpressionKind::kBraces))) {
        return aggregate(type, firstArgument, count);
    }
    if (count == 0) {
        return defaultInitialised(type, true);
    }
    return copyInitialised(type, argument(0));
}

// The String that String(argument) or String{argument} makes.
std::unique_ptr<String> Interpreter::stringFrom(ExpressionId argument, ExpressionId node) {
    // String(argument) is made by that expression, a declared String by its initialiser.
    const SpanScope span = spanOf(node == ExpressionId::kNone ? argument : node);
    const Expression& expression = script_.at(argument);
    Value value = evaluate(argument);
    // Placed between the evaluation of the argument and the making of the String, so that whatever
    // the constructor writes counts as the expression's own trace. For a declared String, `node`
    // is kNone and nothing is marked.
    markOwn(node);
    if (expression.type.base == BaseType::kText) {
        return std::make_unique<String>(value.text);
    }
    if (expression.type.isString()) {
        if (value.made) {
            // A prvalue initialises the String directly.
            return std::move(value.made->string);
        }
        return std::make_unique<String>(static_cast<const String&>(*value.object->string));
    }
    const std::int64_t length = scalarOf(value, expression);
    // A number is taken as a length. countOf() refuses what an unsigned short cannot hold, such as
    // -1 or 70000; C++ would turn the latter into 4464.
    return std::make_unique<String>(countOf(length, "length", expression.where));
}

std::unique_ptr<Interpreter::Object> Interpreter::copyInitialised(const Type& type,
                                                                  ExpressionId source) {
    const SpanScope span = spanOf(source);
    const Expression& expression = script_.at(source);
    // A prvalue is handed on as it is, the elision that C++17 guarantees: `String a = b + c;`
    // makes one String for the sum, and plus() has already counted its bytes. An existing String
    // is copied, and text is converted; these are new Strings, so they are counted here.
    if (type.isString()) {
        Value value = evaluate(source);
        if (expression.type.base == BaseType::kText) {
            std::unique_ptr<String> string = std::make_unique<String>(value.text);
            hold(*string, expression.where);
            return newString(std::move(string));
        }
        if (value.made) {
            return std::move(value.made);
        }
        std::unique_ptr<String> copy =
            std::make_unique<String>(static_cast<const String&>(*value.object->string));
        hold(*copy, expression.where);
        return newString(std::move(copy));
    }
    if (type.isStruct()) {
        Value value = evaluate(source);
        if (value.made) {
            return std::move(value.made);
        }
        return copyOf(type, *value.object);
    }
    // A scalar.
    const Value value = evaluate(source);
    std::unique_ptr<Object> object = newObject(type);
    // Reading through scalarOf() refuses a source that has no value, and the number is then fitted
    // to the target type: an unsigned short initialised with 65537 holds 1.
    object->scalar = converted(type.base, scalarOf(value, expression));
    object->initialised = true;
    return object;
}

// The number of members of a struct, or of elements of an array.
std::size_t Interpreter::partCount(const Type& type) const {
    return static_cast<std::size_t>(
        type.isArray() ? type.extent
                       : script_.structs[static_cast<std::size_t>(type.structure)].memberCount);
}

// The type of part `i` of a struct or an array.
Type Interpreter::partType(const Type& type, std::size_t i) const {
    if (type.isArray()) {
        return type.element();
    }
    const StructDefinition& definition = script_.structs[static_cast<std::size_t>(type.structure)];
    // The members of the script's structs lie in one array, those of a struct side by side from
    // firstMember, so if firstMember is 4, part 2 is entry 6.
    return script_.members[static_cast<std::size_t>(definition.firstMember) + i].type;
}

// The implicit copy constructor: each member, or element, copied in order.
std::unique_ptr<Interpreter::Object> Interpreter::copyOf(const Type& type, const Object& source) {
    std::unique_ptr<Object> copy = newObject(type);
    if (source.string) {
        copy->string = std::make_unique<String>(static_cast<const String&>(*source.string));
        hold(*copy->string, {});
        return copy;
    }
    if (type.isScalar()) {
        copy->scalar = source.scalar;
        // The flag is copied with the number, so a struct with a member that has no value yet can
        // be copied, and it is the reading of that member, in the copy too, that is refused.
        copy->initialised = source.initialised;
        return copy;
    }
    for (std::size_t i = 0; i < source.parts.size(); ++i) {
        addPart(*copy, copyOf(partType(type, i), *source.parts[i]));
    }
    return copy;
}

// `T a;` (default-initialisation: scalars stay without a value) or `T a{};`
// (value-initialisation: scalars are 0); Strings are default-constructed.
std::unique_ptr<Interpreter::Object> Interpreter::defaultInitialised(const Type& type,
                                                                     bool valueInitialise) {
    std::unique_ptr<Object> object = newObject(type);
    if (type.isString()) {
        object->string = std::make_unique<String>();
        hold(*object->string, {});
        return object;
    }
    if (type.isScalar()) {
        // The flag alone decides whether scalarOf() lets the number be read. recycle() has put the
        // number of a reused Object back to 0, which is the value `int a{};` needs.
        object->initialised = valueInitialise;
        return object;
    }
    for (std::size_t i = 0; i < partCount(type); ++i) {
        addPart(*object, defaultInitialised(partType(type, i), valueInitialise));
    }
    return object;
}

// A struct or an array from the initialisers at `firstArgument`; the parts
// without one are value-initialised.
std::unique_ptr<Interpreter::Object> Interpreter::aggregate(const Type& type, int firstArgument,
                                                            int count) {
    if (type.isStruct() && count == 1) {
        const ExpressionId only = script_.argument(firstArgument, 0);
        const Expression& initialiser = script_.at(only);
        // A single initialiser of the same struct type, without braces, copies the whole struct
        // and does not initialise its first member. The structures are compared because a struct
        // may have another struct as its first member; a value of that type then goes to the loop
        // below.
        if (initialiser.kind != ExpressionKind::kBraces && initialiser.type.isStruct() &&
            initialiser.type.structure == type.structure) {
            return copyInitialised(type, only);  // a copy of the whole struct
        }
    }
    std::unique_ptr<Object> object = newObject(type);
    for (std::size_t i = 0; i < partCount(type); ++i) {
        const Type memberType = partType(type, i);
        std::unique_ptr<Object> part;
        // `int a[3] = {7};` gives 7, 0, 0: part 0 takes the initialiser and the others are
        // value-initialised. The parts are made in index order whatever order_ is, since C++ fixes
        // the order inside braces.
        if (i < static_cast<std::size_t>(count)) {
            const ExpressionId initialiser = script_.argument(firstArgument, static_cast<int>(i));
            part = script_.at(initialiser).kind == ExpressionKind::kBraces
                       ? fromList(memberType, initialiser)
                       : copyInitialised(memberType, initialiser);
        } else {
            part = defaultInitialised(memberType, true);
        }
        addPart(*object, std::move(part));
    }
    return object;
}

std::unique_ptr<Interpreter::Object> Interpreter::fromList(const Type& type, ExpressionId list) {
    const SpanScope span = spanOf(list);
    const Expression& braces = script_.at(list);
    // Empty braces give 0 or a default String, and braces around one value mean the same as that
    // value alone, so `int n = {5};` is 5.
    if (type.isScalar() || type.isString()) {
        if (braces.argumentCount == 0) {
            return defaultInitialised(type, true);
        }
        return copyInitialised(type, script_.argument(braces.firstArgument, 0));
    }
    return aggregate(type, braces.firstArgument, braces.argumentCount);
}

// The object a reference of type `reference` binds to: the source itself, or
// a temporary made from it for a const reference; for a character of a
// String, a reference that designates it. A temporary or a reference made by
// a declaration lives as long as the declared reference (`extendLifetime`).
Interpreter::Object* Interpreter::bind(const Type& reference, ExpressionId source,
                                       bool extendLifetime) {
    const Expression& expression = script_.at(source);
    const Type target = reference.object();
    // Tells whether the reference can bind to the source itself, which takes the same type and an
    // lvalue or xvalue. It is false for a const int& bound to a char or a const String& bound to
    // text, so for those a temporary is made from the source.
    const bool sameObject =
        expression.type.base == target.base && expression.type.structure == target.structure &&
        expression.type.extent == target.extent && (expression.lvalue || expression.xvalue);
    std::unique_ptr<Object> made;
    if (sameObject) {
        Value value = evaluate(source);
        if (value.character.at == nullptr) {
            // A declared reference to a member of a temporary struct must keep the whole struct,
            // or the member would die with the statement. An argument needs no extension, since
            // the struct lives to the end of the caller's full expression, after the call is over.
            if (expression.xvalue && extendLifetime) {
                extendWhole(*value.object);
            }
            return value.object;
        }
        made = referenceTo(value.character);
    } else {
        made = copyInitialised(target, source);
    }
    Object* object = made.get();
    if (extendLifetime) {
        frames_.back().locals.push_back(std::move(made));
    } else {
        keepTemporary(std::move(made));
    }
    // cppcheck-suppress returnDanglingLifetime ; the frame or the temporaries own it now
    return object;
}

// A reference bound to a part of a temporary keeps the whole temporary
// alive as long as the reference: it joins the frame's locals.
void Interpreter::extendWhole(const Object& part) {
    const Object* whole = &part;
    while (whole->parent != nullptr) {
        whole = whole->parent;
    }
    const auto owned = std::find_if(
        temporaries_.begin(), temporaries_.end(),
        [whole](const std::unique_ptr<Object>& candidate) { return candidate.get() == whole; });
    // Needs the whole to be among temporaries_. Moving the pointer leaves the Object at its
    // address, so the reference being bound to its part stays good, and erasing keeps the other
    // temporaries in the order that their destruction relies on.
    frames_.back().locals.push_back(std::move(*owned));
    temporaries_.erase(owned);
}

// A reference to `character`, among those that its String's death or a new
// buffer leaves dangling.
std::unique_ptr<Interpreter::Object> Interpreter::referenceTo(const Character& character) {
    std::unique_ptr<Object> reference = newObject({});
    // This Object has no value of its own: evaluateKind() looks through it to the character it
    // holds. It is listed so that loseCharactersOf() can find it when the String dies or gets a
    // new buffer.
    reference->refersToCharacter = true;
    reference->character = character;
    // cppcheck-suppress danglingLifetime ; its owner is given it, and destroy() unlists it
    characterReferences_.push_back(reference.get());
    return reference;
}

// Leaves dangling the references to characters of the String of `string`,
// whose buffer the = or += `by` replaces (none: the String dies).
void Interpreter::loseCharactersOf(const Object& string, ExpressionId by) {
    // Emptying the character also clears its owner, so a later assignment or the String's death no
    // longer matches this reference. lostBy therefore keeps the first cause, the one designated()
    // reports.
    for (Object* reference : characterReferences_) {
        if (reference->character.owner == &string) {
            reference->character = {};
            reference->lostBy = by;
        }
    }
}

// ---- Expressions

void Interpreter::markOwn(ExpressionId id) {
    // Splits an expression's trace in two: what comes before this point is its operands', what
    // follows is its own. differsInOtherOrder() relies on the split, so a method has to mark after
    // evaluating its operands and before it writes anything itself.
    if (spansWanted_ && id != ExpressionId::kNone) {
        spans_[indexOf(id)].own = capture_.size();
    }
}

Interpreter::Value Interpreter::evaluate(ExpressionId id) {
    const Nested nested(depth_, script_.at(id).where);
    if (!spansWanted_ && !attribution_) {
        return evaluateKind(id);  // most runs, which note nothing of where
    }
    return evaluateNoted(id);
}

// Evaluates `id` with its lines tied to its span, and where its trace lies
// noted for the order check, as each is wanted.
Interpreter::Value Interpreter::evaluateNoted(ExpressionId id) {
    const SpanScope span = spanOf(id);
    if (!spansWanted_) {
        return evaluateKind(id);
    }
    NodeSpans& spans = spans_[indexOf(id)];
    spans.begin = capture_.size();
    // `own` starts at the beginning, so what is written counts as the expression's own until
    // markOwn() moves the split.
    spans.own = spans.begin;
    Value value = evaluateKind(id);
    spans_[indexOf(id)].end = capture_.size();
    return value;
}

Interpreter::Value Interpreter::evaluateKind(ExpressionId id) {
    const Expression& expression = script_.at(id);
    Value value;
    switch (expression.kind) {
        case ExpressionKind::kName:
            // Slots hold pointers, so a variable and a reference to it give the same object. A
            // null slot is taken as a reference that its declaration left dangling, and the use is
            // refused. A reference to a character gives that character, and the name of a stream
            // gives an empty value.
            if (!expression.isStream) {
                Object* const named =
                    frames_.back().slots[static_cast<std::size_t>(expression.slot)];
                if (named == nullptr) {
                    refuseDanglingUse(expression);
                }
                if (named->refersToCharacter) {
                    value.character = designated(*named, expression);
                } else {
                    value.object = named;
                }
            }
            break;
        case ExpressionKind::kText:
            value.text = expression.text.c_str();
            break;
        case ExpressionKind::kCharacter:
            // char is signed here, so a literal whose value is 255 becomes -1.
            value.number = converted(BaseType::kChar, static_cast<std::int64_t>(expression.value));
            break;
        case ExpressionKind::kNumber:
        case ExpressionKind::kBoolean:
            value.number = static_cast<std::int64_t>(expression.value);
            break;
        case ExpressionKind::kCout:
        case ExpressionKind::kEndl:
        case ExpressionKind::kBraces:
            break;
        case ExpressionKind::kConstruct:
            return construct(id);
        case ExpressionKind::kCall:
            return call(id);
        case ExpressionKind::kUnary:
            return unary(id);
        case ExpressionKind::kPostfix:
            return increment(id);
        case ExpressionKind::kBinary:
            return binary(id);
        case ExpressionKind::kConditional:
            return conditional(id);
        case ExpressionKind::kSubscript:
            // One syntax with two meanings: in an array it finds an element, an Object with a type
            // of its own; in a String it finds a character, which has no Object.
            return script_.at(expression.first).type.isArray() ? element(id) : subscript(id);
        case ExpressionKind::kGetLength: {
            Value object = evaluate(expression.first);
            markOwn(id);
            value.number = readString(object).getLength();
            if (object.made) {
                keepTemporary(std::move(object.made));
            }
            return value;
        }
        case ExpressionKind::kMember:
            return member(id);
        case ExpressionKind::kAssign:
            return assign(id);
        case ExpressionKind::kCompound:
            return compound(id);
    }
    markOwn(id);
    return value;
}

Interpreter::Value Interpreter::construct(ExpressionId id) {
    const Expression& expression = script_.at(id);
    if (expression.type.isStruct()) {
        Value value;
        value.made = aggregate(expression.type, expression.firstArgument, expression.argumentCount);
        markOwn(id);
        return value;
    }
    std::unique_ptr<String> string;
    if (expression.argumentCount == 0) {
        markOwn(id);
        string = std::make_unique<String>();
    } else {
        string = stringFrom(script_.argument(expression.firstArgument, 0), id);
    }
    hold(*string, expression.where);
    Value value;
    value.made = newString(std::move(string));
    return value;
}

Interpreter::Value Interpreter::call(ExpressionId id) {
    const Expression& expression = script_.at(id);
    const Function& function = script_.functions[static_cast<std::size_t>(expression.function)];
    // frames_ includes main, so if kMaxCallDepth were 100, main and 99 calls could be active at
    // once. The test comes before the arguments are evaluated, so a refused call leaves no trace
    // of them.
    if (static_cast<int>(frames_.size()) >= kMaxCallDepth) {
        throw ScriptError(expression.where,
                          "calls nest more than " + std::to_string(kMaxCallDepth) +
                              " deep here, the most the explorer runs (a recursion without "
                              "end?); it is refused rather than shown in part");
    }
    // The callee's frame is filled here but pushed only in runFunction(), so that the arguments
    // are evaluated while the caller's frame is on top and their names find the caller's slots.
    Frame frame;
    frame.function = expression.function;
    frame.slots.resize(static_cast<std::size_t>(function.slotCount));
    std::vector<const Object*> parameters;
    const int count = expression.argumentCount;
    for (int next = 0; next < count; ++next) {
        step();  // each argument
        // C++ leaves the order of arguments to the compiler. With three of them a right-first run
        // evaluates 2, 1, 0. The parameter is picked by the same i, so the order changes but not
        // which value goes where.
        const int i = order_ == OperandOrder::kLeftFirst ? next : count - 1 - next;
        const ExpressionId argument = script_.argument(expression.firstArgument, i);
        const Parameter& parameter = script_.parameters[rangeIndex(function.firstParameter, i)];
        Object* object = nullptr;
        if (parameter.type.isReference) {
            object = bind(parameter.type, argument, false);
        } else {
            // A by-value parameter belongs to the caller's full expression, and
            // dies at its end.
            object = &keepTemporary(copyInitialised(parameter.type, argument));
            if (attribution_) {
                place(*object, parameter.type, parameter.name, ObjectKind::kParameter,
                      parameter.where);
            }
            parameters.push_back(object);
        }
        frame.slots[static_cast<std::size_t>(parameter.slot)] = object;
    }
    markOwn(id);
    // Two lists for two uses. The callee's own lets refuseDangling() recognise a returned
    // reference to one of its parameters; the caller's lets destroyTemporariesDownTo() notice them
    // dying, which happens in the caller's frame.
    frame.ownParameters = parameters;
    Frame& caller = frames_.back();
    caller.parameters.insert(caller.parameters.end(), parameters.begin(), parameters.end());
    return runFunction(expression.function, std::move(frame), expression.where);
}

Interpreter::Value Interpreter::runFunction(int index, Frame frame, Location where) {
    const Function& function = script_.functions[static_cast<std::size_t>(index)];
    holdFrame(function, where);
    // The index that the call record pushed next will take. The caller's frame is still on top
    // here, so its record becomes the parent of the new one.
    frame.record = static_cast<int>(results_.callRecords.size());
    results_.callRecords.push_back({function.name, frames_.back().record, where.line});
    frames_.push_back(std::move(frame));
    // The body is sequenced with the caller's evaluations: its accesses are not compared.
    const int comparing = comparing_;
    comparing_ = 0;
    const Flow flow = block(function.body, true);
    comparing_ = comparing;
    // After a return the locals are already gone, as block() destroyed them. Otherwise the body
    // ran off its end, which is refused unless the function is void; the locals then die under a
    // record for the closing brace.
    if (flow != Flow::kReturn) {
        const SyntaxStatement& body = script_.at(function.body);
        if (function.result.base != BaseType::kVoid) {
            throw ScriptError(body.end,
                              "this function ends without returning a value, which is "
                              "undefined behaviour in C++: return one on every path");
        }
        beginRecord(StatementKind::kBlockEnd, static_cast<int>(function.body), body.end, "}");
        const SpanScope closing = closingSpanOf(function.body);
        destroyLocalsDownTo(0);
        checkOutput(body.end);
    }
    Value result;
    Frame& callee = frames_.back();
    // The result is taken out before the frame is popped, because the frame owns a returned
    // object. The caller's statement is resumed after the pop, since resumeStatement() looks at
    // the top frame.
    result.made = std::move(callee.returnedObject);
    result.object = callee.returnedReference;
    result.character = callee.returnedCharacter;
    result.number = callee.returnedNumber;
    frames_.pop_back();
    stackBytes_ -= function.frameBytes;
    resumeStatement();
    return result;
}

// The operand of +, = or +=: a String, or a text converted to a temporary one.
String& Interpreter::stringOperand(ExpressionId id) {
    const Expression& expression = script_.at(id);
    Value value = evaluate(id);
    // An existing String is used without a copy and a prvalue is kept as a temporary, so the
    // reference returned lasts until the full expression ends.
    if (expression.type.base != BaseType::kText) {
        return *materialise(value).string;
    }
    const SpanScope span = spanOf(id);
    std::unique_ptr<String> converted = std::make_unique<String>(value.text);
    hold(*converted, expression.where);
    String& result = *keepTemporary(newString(std::move(converted))).string;
    // Whatever the conversion wrote came after evaluate() had closed this operand's span, so the
    // end is moved on to take it in. differsInOtherOrder() would otherwise leave those bytes out
    // of its pieces.
    if (spansWanted_) {
        spans_[indexOf(id)].end = capture_.size();
    }
    return result;
}

const String& Interpreter::readString(Value& value) { return *materialise(value).string; }

Interpreter::Value Interpreter::plus(ExpressionId id) {
    const Expression& expression = script_.at(id);
    const String* left = nullptr;
    const String* right = nullptr;
    const std::size_t begin = openAccesses(expression);
    std::size_t middle = 0;
    // C++ leaves the order of the operands of + open, and order_ picks one. `middle` is where the
    // accesses of the operand that runs second begin, whichever side it is on, so
    // compareAccesses() can treat both orders alike.
    if (order_ == OperandOrder::kLeftFirst) {
        left = &stringOperand(expression.first);
        middle = accesses_.size();
        right = &stringOperand(expression.second);
    } else {
        right = &stringOperand(expression.second);
        middle = accesses_.size();
        left = &stringOperand(expression.first);
    }
    compareAccesses(expression, begin, middle);
    markOwn(id);
    // The result of + initialises the new String itself: no copy.
    std::unique_ptr<String> sum(new String(*left + *right));
    hold(*sum, expression.where);
    Value value;
    value.made = newString(std::move(sum));
    return value;
}

Interpreter::Value Interpreter::subscript(ExpressionId id) {
    const Expression& expression = script_.at(id);
    Value object = evaluate(expression.first);
    // The String is materialised before the index is evaluated, so a character of a temporary
    // String has an owner that lasts to the end of the full expression. An index that does not fit
    // an unsigned short is refused: -1 does not turn into 65535.
    Object& owner = materialise(object);
    String& string = *owner.string;
    const Value indexValue = evaluate(expression.second);
    const std::int64_t index = scalarOf(indexValue, script_.at(expression.second));
    const unsigned short position = countOf(index, "index", script_.at(expression.second).where);
    markOwn(id);
    Value value;
    // A const String gives the character's value at once. A writable one gives its address, owner
    // and index, and leaves the reading or writing to scalarOf() or storeScalar(), where the
    // access can be noted and the terminator guarded.
    if (script_.at(expression.first).type.isConst) {
        value.number = converted(BaseType::kChar, static_cast<const String&>(string)[position]);
    } else {
        value.character = {&string[position], &owner, position};
    }
    return value;
}

Interpreter::Value Interpreter::element(ExpressionId id) {
    const Expression& expression = script_.at(id);
    Value array = evaluate(expression.first);
    const Value indexValue = evaluate(expression.second);
    const std::int64_t index = scalarOf(indexValue, script_.at(expression.second));
    const int extent = script_.at(expression.first).type.extent;
    // Tested before `parts` is indexed: for an extent of 3, 0 to 2 pass, while -1 and 3 are
    // refused, even if the element would only have been bound to a reference.
    if (index < 0 || index >= extent) {
        throw ScriptError(script_.at(expression.second).where,
                          "index " + std::to_string(index) + " is out of bounds: the array holds " +
                              std::to_string(extent) +
                              " elements, and C++ leaves reading or writing past them undefined");
    }
    markOwn(id);
    Value value;
    value.object = array.object->parts[static_cast<std::size_t>(index)].get();
    return value;
}

Interpreter::Value Interpreter::member(ExpressionId id) {
    const Expression& expression = script_.at(id);
    Value object = evaluate(expression.first);
    markOwn(id);
    Value value;
    // A member of a temporary struct is an object of its own: the struct is
    // materialised, and dies with the full expression.
    value.object = materialise(object).parts[static_cast<std::size_t>(expression.member)].get();
    return value;
}

Interpreter::Value Interpreter::conditional(ExpressionId id) {
    const Expression& expression = script_.at(id);
    const Value test = evaluate(expression.first);
    const bool taken = scalarOf(test, script_.at(expression.first)) != 0;
    const ExpressionId chosen = taken ? expression.second : expression.third;
    const Expression& operand = script_.at(chosen);
    Value value;
    // Only the chosen operand is evaluated. An lvalue result stays the operand itself, so it can
    // still be assigned to or bound. A class result is a new object, a copy if the operand is an
    // existing one. Any other scalar is read at once, which refuses it if it has no value.
    if (expression.lvalue || expression.type.base == BaseType::kText ||
        expression.type.base == BaseType::kVoid) {
        value = evaluate(chosen);
    } else if (expression.type.isClass()) {
        value.made = copyInitialised(expression.type, chosen);
    } else {
        const Value scalar = evaluate(chosen);
        value.number = scalarOf(scalar, operand);
    }
    markOwn(id);
    return value;
}

Interpreter::Value Interpreter::unary(ExpressionId id) {
    const Expression& expression = script_.at(id);
    if (expression.operation == Operator::kIncrement ||
        expression.operation == Operator::kDecrement) {
        return increment(id);
    }
    const Value operand = evaluate(expression.first);
    const std::int64_t number = scalarOf(operand, script_.at(expression.first));
    markOwn(id);
    Value value;
    switch (expression.operation) {
        case Operator::kNot:
            value.number = number == 0 ? 1 : 0;
            break;
        case Operator::kMinus:
            // Worked out as 0 - number so that arithmetic() catches the one int whose negation
            // does not fit: with a 32-bit int, 0 - (-2147483648) is 2147483648, past the largest.
            value.number = arithmetic(Operator::kMinus, 0, number, expression.where);
            break;
        default:
            value.number = number;
            break;
    }
    return value;
}

Interpreter::Value Interpreter::increment(ExpressionId id) {
    const Expression& expression = script_.at(id);
    Value target = evaluate(expression.first);
    const Expression& operand = script_.at(expression.first);
    const std::int64_t before = scalarOf(target, operand);
    const Operator step =
        expression.operation == Operator::kIncrement ? Operator::kPlus : Operator::kMinus;
    // The operand is promoted to int, changed, and converted back.
    const std::int64_t after = arithmetic(step, before, 1, expression.where);
    markOwn(id);
    // Storing converts to the operand's type: an unsigned short of 65535 becomes 65536 as an int
    // and is stored as 0. An int already at its largest does not get this far, since arithmetic()
    // has refused it.
    storeScalar(target, operand, after, expression.where);
    // The prefix form gives the operand itself, so a later read sees the new value; the postfix
    // form gives the number read before the change.
    if (expression.kind == ExpressionKind::kUnary) {
        return target;
    }
    Value value;
    value.number = before;
    return value;
}

std::string_view Interpreter::symbolOf(Operator operation) {
    switch (operation) {
        case Operator::kPlus:
            return "+";
        case Operator::kMinus:
            return "-";
        case Operator::kTimes:
            return "*";
        case Operator::kDivide:
            return "/";
        case Operator::kRemainder:
            return "%";
        default:
            // arithmetic() asks for a symbol only when it refuses, and of its operators the
            // comparisons return before that can happen, so they need no symbol here.
            return "?";
    }
}

// `a op b` on ints, as C++ computes it; signed overflow and division by zero
// are undefined behaviour, and refused. C++ leaves a % b undefined wherever
// a / b overflows (INT_MIN % -1), though the remainder itself would fit.
std::int64_t Interpreter::arithmetic(Operator operation, std::int64_t a, std::int64_t b,
                                     Location where) {
    const auto undefined = [&](const std::string& what) {
        throw ScriptError(where, std::to_string(a) + " " + std::string(symbolOf(operation)) + " " +
                                     std::to_string(b) + " " + what +
                                     ", which is undefined behaviour in C++");
    };
    // Operands that fit a 32-bit int cannot overflow 64 bits here: the largest product, that of
    // two smallest ints, is 2 to the power 62. The exact result can therefore be computed first
    // and tested afterwards.
    const auto overflows = [](std::int64_t result) {
        return result > kLargestInt || result < kSmallestInt;
    };
    std::int64_t result = 0;
    switch (operation) {
        case Operator::kPlus:
            result = a + b;
            break;
        case Operator::kMinus:
            result = a - b;
            break;
        case Operator::kTimes:
            result = a * b;
            break;
        case Operator::kDivide:
        case Operator::kRemainder:
            // undefined() throws, so neither division below is reached with a divisor of 0. For /
            // an overflowing quotient is left to the common check at the end; % needs its own test
            // first, because its remainder would pass that check.
            if (b == 0) {
                undefined("divides by zero");
            }
            if (operation == Operator::kRemainder && overflows(a / b)) {
                undefined("overflows an int: its quotient, " + std::to_string(a / b) +
                          ", does not fit (signed overflow)");
            }
            result = operation == Operator::kDivide ? a / b : a % b;
            break;
        case Operator::kLess:
            return a < b ? 1 : 0;
        case Operator::kGreater:
            return a > b ? 1 : 0;
        case Operator::kLessEqual:
            return a <= b ? 1 : 0;
        case Operator::kGreaterEqual:
            return a >= b ? 1 : 0;
        case Operator::kEqual:
            return a == b ? 1 : 0;
        case Operator::kNotEqual:
            return a != b ? 1 : 0;
        default:
            break;
    }
    if (overflows(result)) {
        undefined("overflows an int (signed overflow)");
    }
    return result;
}

Interpreter::Value Interpreter::binary(ExpressionId id) {
    const Expression& expression = script_.at(id);
    if (expression.operation == Operator::kShift) {
        return shift(id);
    }
    if (expression.type.isString()) {
        return plus(id);
    }
    const std::size_t begin = openAccesses(expression);
    const Value left = evaluate(expression.first);
    const std::int64_t a = scalarOf(left, script_.at(expression.first));
    Value value;
    if (expression.operation == Operator::kAnd || expression.operation == Operator::kOr) {
        // A 0 on the left decides && and anything else decides ||. The right operand is then not
        // evaluated at all, so nothing it would print or change happens. Both return before any
        // accesses are compared, since C++ sequences their operands.
        const bool decided = expression.operation == Operator::kAnd ? a == 0 : a != 0;
        if (decided) {
            value.number = expression.operation == Operator::kOr ? 1 : 0;
        } else {
            const Value right = evaluate(expression.second);
            value.number = scalarOf(right, script_.at(expression.second)) != 0 ? 1 : 0;
        }
        markOwn(id);
        return value;
    }
    // The left operand has been read to a number by now, so what the right one changes cannot
    // alter it. These operands run left first whatever order_ says; where unsequencedAtRun is set,
    // compareAccesses() refuses a scalar for which the order could matter.
    const std::size_t middle = accesses_.size();
    const Value right = evaluate(expression.second);
    const std::int64_t b = scalarOf(right, script_.at(expression.second));
    compareAccesses(expression, begin, middle);
    markOwn(id);
    value.number = arithmetic(expression.operation, a, b, expression.where);
    return value;
}

Interpreter::Value Interpreter::shift(ExpressionId id) {
    const Expression& expression = script_.at(id);
    // Evaluated for its effect alone: in `cout << a << b` the left side is the inner `cout << a`,
    // which prints a before b is even evaluated, the order C++17 gives to <<. The result is empty,
    // as the stream itself needs no value.
    evaluate(expression.first);
    Value printed = evaluate(expression.second);
    markOwn(id);
    print(printed, script_.at(expression.second));
    if (printed.made) {
        keepTemporary(std::move(printed.made));
    }
    return {};
}

Interpreter::Value Interpreter::assign(ExpressionId id) {
    const Expression& expression = script_.at(id);
    const Expression& targetExpression = script_.at(expression.first);
    const Type& type = targetExpression.type;
    if (type.isString()) {
        // The right side runs first whatever order_ says, because C++17 sequences it before the
        // left side of an assignment.
        const String& source = stringOperand(expression.second);
        Value target = evaluate(expression.first);
        markOwn(id);
        String& string = *target.object->string;
        // Assigning a String to itself leaves the references to its characters in force; any other
        // assignment is taken to replace its buffer.
        if (&string != &source) {
            loseCharactersOf(*target.object, id);
        }
        // The bytes held are worked out from the String's present length, so the old ones are
        // given back before the assignment and the new ones counted after: going from length 3 to
        // length 8 takes off 4 and adds 9.
        release(string);
        string = source;
        hold(string, expression.where);
        return target;
    }
    if (type.isStruct()) {
        Value source = evaluate(expression.second);
        // A prvalue source becomes a temporary here, so it stays alive while its members are
        // assigned one by one and dies with the full expression.
        const Object& from = materialise(source);
        Value target = evaluate(expression.first);
        markOwn(id);
        assignObject(type, *target.object, from, id);
        return target;
    }
    const Value source = evaluate(expression.second);
    const std::int64_t number = scalarOf(source, script_.at(expression.second));
    Value target = evaluate(expression.first);
    markOwn(id);
    storeScalar(target, targetExpression, number, expression.where);
    return target;
}

// The implicit copy assignment `by`: each member, or element, assigned in order.
void Interpreter::assignObject(const Type& type, Object& target, const Object& source,
                               ExpressionId by) {
    if (target.string) {
        if (&target != &source) {
            loseCharactersOf(target, by);
        }
        release(*target.string);
        *target.string = *source.string;
        hold(*target.string, {});
        return;
    }
    if (type.isScalar()) {
        target.scalar = source.scalar;
        target.initialised = source.initialised;
        return;
    }
    // Walks the two objects side by side, so they must have the same type and therefore the same
    // parts. A String is recognised from the object and a scalar from its type; anything else is a
    // struct or an array and recurses.
    for (std::size_t i = 0; i < target.parts.size(); ++i) {
        step();
        assignObject(partType(type, i), *target.parts[i], *source.parts[i], by);
    }
}

Interpreter::Value Interpreter::compound(ExpressionId id) {
    const Expression& expression = script_.at(id);
    const Expression& targetExpression = script_.at(expression.first);
    if (targetExpression.type.isString()) {
        const String& source = stringOperand(expression.second);
        Value target = evaluate(expression.first);
        markOwn(id);
        String& string = *target.object->string;
        // Unlike =, this has no exception for a String added to itself: += is taken to replace the
        // buffer in that case too. The result is an empty value and not the target.
        loseCharactersOf(*target.object, id);
        release(string);
        string += source;
        hold(string, expression.where);
        return {};
    }
    const Value source = evaluate(expression.second);
    const std::int64_t b = scalarOf(source, script_.at(expression.second));
    Value target = evaluate(expression.first);
    // Read after the right side has run, so if the right side calls a function that changes the
    // target, the new number is the one used.
    const std::int64_t a = scalarOf(target, targetExpression);
    markOwn(id);
    const std::int64_t result = arithmetic(expression.operation, a, b, expression.where);
    // The result is checked as an int and only then fitted to the target: adding 10 to a char of
    // 120 gives 130, which is stored as -126.
    storeScalar(target, targetExpression, result, expression.where);
    return target;
}

// Turns a value into its number, whichever form it has. Reading a character or an object counts as
// an access and is noted under its address; a plain number has been computed already and is not.
// An object that was not given a value is refused here, at the read.
std::int64_t Interpreter::scalarOf(const Value& value, const Expression& expression) {
    if (value.character.at != nullptr) {
        noteAccess(value.character.at, expression, false, expression.where);
        // Goes through signed char so that a byte of 200 reads as -56 whatever the sign of char is
        // on the machine running the explorer.
        return static_cast<signed char>(*value.character.at);
    }
    if (value.object != nullptr) {
        noteAccess(value.object, expression, false, expression.where);
        if (!value.object->initialised) {
            const std::string named = expression.kind == ExpressionKind::kName
                                          ? "'" + std::string(expression.name) + "'"
                                      : expression.kind == ExpressionKind::kMember
                                          ? "the member '" + std::string(expression.name) + "'"
                                          : std::string("this element");
            throw ScriptError(expression.where,
                              named +
                                  " is read before it is given a value, which is undefined "
                                  "behaviour in C++: initialise it where it is declared");
        }
        return value.object->scalar;
    }
    return value.number;
}

// `number` converted to `type`, as C++ converts it: an unsigned short takes
// it modulo 65536, a char (signed, as on the platforms the explorer stands
// for) modulo 256, a bool is whether it is not 0.
std::int64_t Interpreter::converted(BaseType type, std::int64_t number) {
    // The masks work on the two's complement bits, so negative numbers wrap as in C++: for an
    // unsigned short, -1 becomes 65535 and 70000 becomes 4464; for a char, 200 becomes -56. A
    // number converted to int is returned as it is, since arithmetic() has already refused results
    // outside its range.
    switch (type) {
        case BaseType::kBool:
            return number != 0 ? 1 : 0;
        case BaseType::kChar:
            return static_cast<signed char>(static_cast<unsigned char>(number & 0xFF));
        case BaseType::kUnsignedShort:
            return number & 0xFFFF;
        default:
            return number;
    }
}

// `number` as a String's length or index, an unsigned short: refused where
// C++ would take it modulo 65536, as a number written so is.
unsigned short Interpreter::countOf(std::int64_t number, std::string_view what, Location where) {
    if (number < 0 || number > 65535) {
        throw ScriptError(where, "the " + std::string(what) + " " + std::to_string(number) +
                                     " does not fit an unsigned short: C++ would take it modulo "
                                     "65536; numbers from 0 to 65535 are supported");
    }
    return static_cast<unsigned short>(number);
}

void Interpreter::storeScalar(const Value& target, const Expression& designator,
                              std::int64_t number, Location where) {
    if (target.character.at != nullptr) {
        noteAccess(target.character.at, designator, true, where);
        const std::int64_t stored = converted(BaseType::kChar, number);
        const char character = static_cast<char>(stored);
        const String& owner = *target.character.owner->string;
        // The number is converted to a char first, so storing 256 writes '\0' and is allowed on
        // the terminator. In a String of length 3, index 3 accepts nothing else, and in an empty
        // String no index does.
        if (character != '\0' && designatesTerminator(owner, target.character.index)) {
            throw ScriptError(where,
                              "this writes a character other than '\\0' over the String's "
                              "terminator (index " +
                                  std::to_string(target.character.index) +
                                  " of a String of length " + std::to_string(owner.getLength()) +
                                  "): printing it afterwards would read past its buffer, so it "
                                  "is refused; only '\\0' may be written there");
        }
        *target.character.at = character;
        return;
    }
    // Marking the object as initialised is what makes `int n; n = 4;` readable afterwards. The
    // number is fitted to the designator's type, so callers may pass the result of int arithmetic
    // as it came.
    noteAccess(target.object, designator, true, where);
    target.object->scalar = converted(designator.type.base, number);
    target.object->initialised = true;
}

void Interpreter::print(Value& value, const Expression& expression) {
    // The operand was evaluated before this point, so the range from here covers what the script
    // prints and not the trace of making the operand.
    const std::size_t begin = capture_.size();
    const Type& type = expression.type;
    switch (type.base) {
        case BaseType::kString:
            std::cout << readString(value);
            break;
        case BaseType::kText:
            std::cout << value.text;
            break;
        case BaseType::kChar:
            // The cast selects the stream's overload from the script's type, since the number
            // itself is 64 bits wide: 65 prints as A for a char and as 65 for an int.
            std::cout << static_cast<char>(scalarOf(value, expression));
            break;
        case BaseType::kInt:
            std::cout << static_cast<int>(scalarOf(value, expression));
            break;
        case BaseType::kBool:
            std::cout << (scalarOf(value, expression) != 0);
            break;
        case BaseType::kUnsignedShort:
            std::cout << static_cast<unsigned short>(scalarOf(value, expression));
            break;
        case BaseType::kEndl:
            std::cout << std::endl;
            break;
        case BaseType::kVoid:
        case BaseType::kStruct:
        case BaseType::kStream:
        case BaseType::kNothing:
            break;
    }
    const std::size_t end = capture_.size();
    if (end == begin) {
        return;
    }
    // Output that starts where the last span ended extends it: bytes 10 to 12 and then 12 to 15
    // leave one span from 10 to 15. A trace line written in between leaves a gap, so a new span
    // begins.
    std::vector<Span>& printed = results_.printed;
    if (!printed.empty() && printed.back().end == begin) {
        printed.back().end = end;
    } else {
        printed.push_back({begin, end});
    }
}

// ---- Attribution

// The span of `id`, or, for none, the span at hand.
Interpreter::SpanScope Interpreter::spanOf(ExpressionId id) {
    // With no expression to name, the scope does nothing, so lines keep the span of whatever
    // encloses this point. The table is looked up only after the test, because it exists only
    // together with attribution_.
    if (!attribution_ || id == ExpressionId::kNone) {
        return {nullptr, 0};
    }
    return {attribution_.get(), spanTable_->expression(id)};
}

// A declarator is its own full expression.
Interpreter::SpanScope Interpreter::spanOfDeclarator(std::size_t index) {
    if (!attribution_) {
        return {nullptr, 0};
    }
    return {attribution_.get(), spanTable_->declarator(index)};
}

// The span of statement `id`, or, for none, the span at hand.
Interpreter::SpanScope Interpreter::spanOf(StatementId id) {
    if (!attribution_ || id == StatementId::kNone) {
        return {nullptr, 0};
    }
    return {attribution_.get(), spanTable_->statement(id)};
}

Interpreter::SpanScope Interpreter::closingSpanOf(StatementId block) {
    if (!attribution_) {
        return {nullptr, 0};
    }
    return {attribution_.get(), spanTable_->closing(block)};
}

Interpreter::SpanScope Interpreter::scriptEndSpan() {
    if (!attribution_) {
        return {nullptr, 0};
    }
    return {attribution_.get(), spanTable_->scriptEnd()};
}

// Names the Strings of `object`, of `type`, just made a variable or a
// by-value parameter (`kind`) named `name` and declared at `declared`: its
// String, or those of its members and elements, named as the script would
// write them (`p.name`, `w[1]`, `a[0].items[2]`). With attribution only.
void Interpreter::place(const Object& object, const Type& type, std::string_view name,
                        ObjectKind kind, Location declared) {
    if (object.string) {
        attribution_->place(*object.string, kind,
                            name.empty() ? -1 : attribution_->addName({-1, name, 0}), declared);
        return;
    }
    // The whole's name is entered first because each part's name refers to it by index. Once the
    // parts have been walked, dropUnusedName() gets the chance to take it back.
    const int whole = attribution_->addName({-1, name, 0});
    placeParts(object, type, whole, declared);
    attribution_->dropUnusedName(whole);
}

// Names the Strings among the parts of `object`, of `type`, whose name is the
// part `whole` of Results::names. A part that holds no String takes no name.
void Interpreter::placeParts(const Object& object, const Type& type, int whole, Location declared) {
    for (std::size_t i = 0; i < object.parts.size(); ++i) {
        const Object& part = *object.parts[i];
        // An element is named by its number and a member by its name, each linked to the name
        // before it, so `a[0].items[2]` is a chain of four: a, 0, items and 2.
        NamePart step{whole, {}, i};
        if (!type.isArray()) {
            const StructDefinition& definition =
                script_.structs[static_cast<std::size_t>(type.structure)];
            step.name = script_.members[static_cast<std::size_t>(definition.firstMember) + i].name;
        }
        const int name = attribution_->addName(step);
        if (part.string) {
            attribution_->place(*part.string,
                                type.isArray() ? ObjectKind::kElement : ObjectKind::kMember, name,
                                declared);
            continue;
        }
        placeParts(part, partType(type, i), name, declared);
        attribution_->dropUnusedName(name);
    }
}

// ---- Limits and checks

void Interpreter::hold(const String& string, Location where) {
    // Added first and tested after, so holding exactly maxHeldBytes_ is allowed. The String exists
    // by the time it is counted, so the limit stops the run just after the String that crossed it
    // was made.
    heldBytes_ += bytesHeld(string);
    if (heldBytes_ > maxHeldBytes_) {
        throw ScriptError(where, "the Strings alive here hold more than " +
                                     describeBytes(maxHeldBytes_) +
                                     " at once, more than the explorer allows");
    }
}

void Interpreter::release(const String& string) { heldBytes_ -= bytesHeld(string); }

void Interpreter::step() {
    // With a limit of 1000, step 1000 still runs and step 1001 is refused. The place reported is
    // that of the last statement begun.
    if (++steps_ > maxSteps_) {
        throw ScriptError(stepAt_,
                          "this run takes more than " + std::to_string(maxSteps_) +
                              " steps, the most the explorer runs (each statement run is a "
                              "step, and each further declarator of a declaration, each "
                              "argument of a call, and each member or element of a struct or "
                              "an array made, copied, assigned or destroyed; a loop without "
                              "end?); it is refused rather than shown in part");
    }
}

// Adds the call of `function` to the bytes the calls active hold on the
// stack, refusing the call at `where` that takes them past kMaxStackBytes.
void Interpreter::holdFrame(const Function& function, Location where) {
    stackBytes_ += function.frameBytes;
    if (stackBytes_ > kMaxStackBytes) {
        // The new frame is not pushed yet, so frames_.size(), which counts main, equals the number
        // of calls including this one: with main and two calls active it is 3. runFunction() takes
        // the bytes off again once the frame is popped.
        throw ScriptError(where, "this call makes main and the " + std::to_string(frames_.size()) +
                                     " calls active here hold more than " +
                                     describeBytes(kMaxStackBytes) +
                                     " on the stack (each call's parameters, variables and "
                                     "temporaries counted in full), the most the explorer runs: "
                                     "half the compiled program's 8 MiB stack (a recursion too "
                                     "deep?); it is refused rather than shown in part");
    }
}

void Interpreter::checkOutput(Location where) const {
    // Asked after the writing, at the end of full expressions, blocks, functions and the script,
    // so a statement can go past the limit before the run is refused.
    if (capture_.overflowed()) {
        throw ScriptError(where, "the script writes more than " + describeBytes(capture_.limit()) +
                                     " of output, more than the explorer shows; it is "
                                     "refused rather than shown in part");
    }
}

const Interpreter::Object& Interpreter::wholeOf(const Object& object) {
    // Climbs to the object without a parent. Locals, temporaries and parameters are listed as
    // whole objects, so a part has to be traced to its whole before it can be looked up there.
    const Object* whole = &object;
    while (whole->parent != nullptr) {
        whole = whole->parent;
    }
    return *whole;
}

// Whether `object` is, or is a part of, a temporary made since `mark`.
bool Interpreter::isTemporarySince(const Object& object, std::size_t mark) const {
    const Object* whole = &wholeOf(object);
    // Temporaries older than the mark are left out on purpose: they belong to full expressions
    // further out and outlive this one. The mark must not be beyond the present number of
    // temporaries.
    return std::any_of(
        temporaries_.begin() + static_cast<std::ptrdiff_t>(mark), temporaries_.end(),
        [whole](const std::unique_ptr<Object>& candidate) { return candidate.get() == whole; });
}

// Refuses a reference returned to an object that dies as the function
// returns: one of its locals or by-value parameters, a temporary of the
// return statement (made since `mark`), or a part of one; `character` for a
// reference to a character of that object's String.
void Interpreter::refuseDangling(const Object& object, std::size_t mark, Location where,
                                 bool character) const {
    const Object* whole = &wholeOf(object);
    const Frame& frame = frames_.back();
    const auto isWhole = [whole](const std::unique_ptr<Object>& candidate) {
        return candidate.get() == whole;
    };
    // A by-value parameter is itself among the temporaries, but its caller made it before the
    // mark, so this test does not see it. That is why ownParameters is searched as well.
    const bool temporary = isTemporarySince(object, mark);
    const bool local = std::any_of(frame.locals.begin(), frame.locals.end(), isWhole);
    const bool parameter = std::find(frame.ownParameters.begin(), frame.ownParameters.end(),
                                     whole) != frame.ownParameters.end();
    // What passes is an object from outside the call, such as one that a reference parameter
    // names. If that is a temporary of the caller, it is still alive here, and declaration() deals
    // with a reference that is kept beyond it.
    if (!temporary && !local && !parameter) {
        return;
    }
    const char* const what = temporary ? (character ? "a temporary String" : "a temporary")
                             : local   ? (character ? "a local String" : "a local object")
                                       : "a by-value parameter";
    const char* const dies =
        temporary ? "at the end of the return statement" : "as the function returns";
    throw ScriptError(where, std::string("this returns a reference to ") +
                                 (character ? "a character of " : "") + what + ", which dies " +
                                 dies +
                                 ": the caller would use a dangling reference, which is "
                                 "undefined behaviour in C++");
}

// The character that `reference`, used by the name `name`, designates;
// refuses a reference left dangling.
Interpreter::Character Interpreter::designated(const Object& reference,
                                               const Expression& name) const {
    if (reference.character.at != nullptr) {
        return reference.character;
    }
    std::string lost = "a String that has been destroyed";
    // Set when an assignment replaced the buffer, whose operator and line can then be named; kNone
    // means that the String itself died.
    if (reference.lostBy != ExpressionId::kNone) {
        const Expression& by = script_.at(reference.lostBy);
        lost = "a String whose buffer the " + std::string(by.op) + " at line " +
               std::to_string(by.where.line) + " replaced";
    }
    throw ScriptError(name.where, "'" + std::string(name.name) + "' refers to a character of " +
                                      lost +
                                      ": the reference dangles, and using it is undefined "
                                      "behaviour in C++");
}

// Refuses the use of a reference that a declaration of this frame left bound
// to a temporary that died at the declaration's end.
void Interpreter::refuseDanglingUse(const Expression& name) const {
    const Frame& frame = frames_.back();
    // Searched from the back, so that the latest entry is found when a loop has run the
    // declaration several times. One has to be there: declaration() adds it whenever it clears the
    // slot.
    const auto bound = std::find_if(
        frame.dangling.rbegin(), frame.dangling.rend(),
        [&name](const std::pair<int, int>& dangling) { return dangling.first == name.slot; });
    throw ScriptError(name.where,
                      "'" + std::string(name.name) +
                          "' refers to a temporary that died at the end of its declaration (line " +
                          std::to_string(bound->second) +
                          "): bound through a function's result, a temporary does not live as "
                          "long as the reference, so this uses a dangling reference, which is "
                          "undefined behaviour in C++");
}

// Starts noting the accesses of the operands of `unsequenced`, if it compares
// them as it runs; gives where its first operand's begin.
std::size_t Interpreter::openAccesses(const Expression& unsequenced) {
    // A count and not a flag, because such expressions nest, and the accesses of an inner one also
    // belong to an operand of the outer one.
    if (unsequenced.unsequencedAtRun) {
        ++comparing_;
    }
    return accesses_.size();
}

void Interpreter::noteAccess(const void* scalar, const Expression& designator, bool change,
                             Location where) {
    // The scalar is identified by its address, so a variable and a reference to it count as the
    // same one. Outside a compared expression nothing is noted, so ordinary reads do not make the
    // list grow.
    if (comparing_ > 0) {
        accesses_.push_back({scalar, {&designator, change, where}});
    }
}

// Refuses a scalar changed by one operand of `unsequenced` (the accesses from
// `begin` to `middle`) and changed or read by the other (from `middle` on).
void Interpreter::compareAccesses(const Expression& unsequenced, std::size_t begin,
                                  std::size_t middle) {
    if (!unsequenced.unsequencedAtRun) {
        return;
    }
    // Two changes first: ++ and op= read the scalar they change.
    for (const int changes : {2, 1}) {
        // In `i++ + i` the first operand notes a read and a change of i, the second a read. No
        // pair has two changes, so the pass for 1 finds the change against the read and refuses
        // it. In `i++ + i++` the pass for 2 reports the two changes before a change and a read can
        // be paired.
        for (std::size_t i = begin; i < middle; ++i) {
            for (std::size_t j = middle; j < accesses_.size(); ++j) {
                const Access& first = accesses_[i];
                const Access& second = accesses_[j];
                if (first.scalar == second.scalar &&
                    static_cast<int>(first.access.change) +
                            static_cast<int>(second.access.change) >=
                        changes) {
                    throw unsequencedAccesses(first.access, second.access, unsequenced, script_);
                }
            }
        }
    }
    // The list is cut back only when the outermost comparison ends. Until then the entries of an
    // inner expression are still needed, as accesses of one operand of the expression around it.
    if (--comparing_ == 0) {
        accesses_.resize(begin);
    }
}

// Whether the bytes that the expression `root` wrote would differ had the
// operands of every + been evaluated in the other order. Without calls of
// the script's own functions, evaluating an operand of + changes no String
// that already exists, so each expression's trace is its operands' traces,
// in the order they run, followed by its own, which is the same in either
// order: the trace in the other order is the same pieces of the capture,
// rearranged.
bool Interpreter::differsInOtherOrder(ExpressionId root) const {
    std::vector<Span> pieces;
    appendOtherOrder(root, pieces);
    const std::string_view bytes = capture_.bytes();
    // Lays the rearranged pieces over the real trace, moving on by the length of each. If the left
    // operand wrote `aa` and the right `ab`, the first piece, `ab`, meets `aa` and the orders
    // differ. If they wrote `a` and `aa`, both orders read `aaa` and nothing differs, though the
    // pieces are of unequal length.
    std::size_t position = spans_[indexOf(root)].begin;
    for (const Span& piece : pieces) {
        const std::size_t length = piece.end - piece.begin;
        // As views: until its first write the capture's bytes are a null pointer,
        // which memcmp may not be given even to compare no bytes.
        if (bytes.substr(position, length) != bytes.substr(piece.begin, length)) {
            return true;
        }
        position += length;
    }
    return false;
}

void Interpreter::appendOtherOrder(ExpressionId id, std::vector<Span>& pieces) const {
    const Expression& expression = script_.at(id);
    if (expression.kind == ExpressionKind::kConditional) {
        // Its operands run in one order, and only the one chosen of the last two.
        const NodeSpans& spans = spans_[indexOf(id)];
        pieces.push_back({spans.begin, spans.end});
        return;
    }
    ExpressionId firstRun = expression.first;
    ExpressionId secondRun = expression.second;
    const bool isPlus = expression.kind == ExpressionKind::kBinary && expression.type.isString();
    // For + this is the reverse of the order that ran: after a left-first run the right operand is
    // laid out first. Assignments run their right side first in either order, so they keep it, and
    // other operands go left to right.
    const bool rightFirstNow = isPlus ? order_ == OperandOrder::kLeftFirst
                                      : expression.kind == ExpressionKind::kAssign ||
                                            expression.kind == ExpressionKind::kCompound;
    if (rightFirstNow) {
        std::swap(firstRun, secondRun);
    }
    for (const ExpressionId operand : {firstRun, secondRun}) {
        if (operand != ExpressionId::kNone) {
            appendOtherOrder(operand, pieces);
        }
    }
    for (int i = 0; i < expression.argumentCount; ++i) {
        appendOtherOrder(script_.argument(expression.firstArgument, i), pieces);
    }
    const NodeSpans& spans = spans_[indexOf(id)];
    // Only the expression's own part is added, since its operands have added theirs. For a text
    // operand this is the stretch that stringOperand() took in by moving the end.
    pieces.push_back({spans.own, spans.end});
}

}  // namespace explore
