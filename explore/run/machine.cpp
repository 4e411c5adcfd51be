// SPDX-License-Identifier: MIT
#include <explore/run/lowering.h>
#include <explore/run/machine.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <limits>
#include <string>
#include <utility>

namespace explore {
namespace {

// Both bounds are 64-bit so that a result computed in std::int64_t can be compared with them
// before it counts as an int: 2147483647 + 1 is there the ordinary number 2147483648, found larger
// than kLargestInt with no overflow in the explorer itself.
constexpr std::int64_t kSmallestInt = std::numeric_limits<int>::min();
constexpr std::int64_t kLargestInt = std::numeric_limits<int>::max();

// The first chunk of cells; each further one is twice the last, or the frame
// that needs it.
constexpr std::size_t kFirstChunk = 4096;

// Beside an instruction's prelude, what the dispatch loop also does first in
// a call that could nest too deep.
constexpr unsigned kCheckNesting = 0x80;

std::string_view symbolOf(Operator operation) {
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
            return "?";
    }
}

// `a op b` for a comparison: 1 or 0.
inline std::int64_t compare(Operator operation, std::int64_t a, std::int64_t b) {
    // The switch answers 1 or 0 rather than a bool because the jump instructions compare the
    // answer with a number held in an operand. The default case is !=, so a caller must pass a
    // comparison.
    switch (operation) {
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
        default:
            return a != b ? 1 : 0;
    }
}

// `a op b` where it is an int and needs no refusal: a comparison, or +, -
// or * within an int; else false, for arithmetic() to compute or refuse.
inline bool quickly(Operator operation, std::int64_t a, std::int64_t b, std::int64_t& result) {
    // With int operands, 64 bits hold any result computed here: the largest product, -2147483648 *
    // -2147483648, is 2 to the power 62. The sum, difference or product can therefore be formed
    // first and tested against an int's range after the switch.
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
            // Both cases must be caught before the division. A zero divisor would stop the
            // explorer itself, and -2147483648 / -1 gives 2147483648, which 64 bits hold but an
            // int does not. The remainder shares the test although its value would be 0.
            if (b == 0 || (b == -1 && a == kSmallestInt)) {
                return false;
            }
            result = operation == Operator::kDivide ? a / b : a % b;
            return true;
        default:
            if (isComparison(operation)) {
                result = compare(operation, a, b);
                return true;
            }
            return false;
    }
    // `result` is written even when this returns false, so callers must use it after a true answer
    // or replace it with what arithmetic() returns. For 2147483647 + 1 it holds 2147483648 and the
    // answer is false.
    return result >= kSmallestInt && result <= kLargestInt;
}

// `a op b` on ints, as C++ computes it; signed overflow and division by zero
// are undefined behaviour, and refused. C++ leaves a % b undefined wherever
// a / b overflows (INT_MIN % -1), though the remainder itself would fit.
std::int64_t arithmetic(Operator operation, std::int64_t a, std::int64_t b, Location where) {
    std::int64_t result = 0;
    // Callers in the dispatch loop come here after quickly() has said no, so the second try costs
    // time on the way to a refusal. kNegate comes here directly and relies on it for its ordinary
    // result.
    if (quickly(operation, a, b, result)) {
        return result;
    }
    std::string what = "overflows an int (signed overflow)";
    // Zero is tested first because the next branch divides by b to show the quotient.
    if ((operation == Operator::kDivide || operation == Operator::kRemainder) && b == 0) {
        what = "divides by zero";
    } else if (operation == Operator::kRemainder) {
        // For -2147483648 % -1 the message names the quotient 2147483648. The division is done on
        // 64-bit values, where it fits.
        what = "overflows an int: its quotient, " + std::to_string(a / b) +
               ", does not fit (signed overflow)";
    }
    throw ScriptError(where, std::to_string(a) + " " + std::string(symbolOf(operation)) + " " +
                                 std::to_string(b) + " " + what +
                                 ", which is undefined behaviour in C++");
}

// `number` converted to `type`, as C++ converts it: an unsigned short takes
// it modulo 65536, a char (signed, as on the platforms the explorer stands
// for) modulo 256, a bool is whether it is not 0.
inline std::int64_t converted(BaseType type, std::int64_t number) {
    if (type == BaseType::kInt) {
        return number;  // the commonest, first
    }
    switch (type) {
        case BaseType::kBool:
            return number != 0 ? 1 : 0;
        case BaseType::kChar:
            // Masking keeps the low 8 bits, and the two casts read them as a signed number: 200
            // becomes -56, 300 becomes 44, and 65 stays 65.
            return static_cast<signed char>(static_cast<unsigned char>(number & 0xFF));
        case BaseType::kUnsignedShort:
            // The mask gives the value modulo 65536 for negative numbers too: -1 becomes 65535 and
            // 65536 becomes 0.
            return number & 0xFFFF;
        default:
            return number;
    }
}

// `number` as a String's length or index, an unsigned short: refused where
// C++ would take it modulo 65536, as a number written so is.
unsigned short countOf(std::int64_t number, std::string_view what, Location where) {
    // 0 and 65535 pass; -1 and 65536 are refused. The test precedes the cast, which would quietly
    // wrap them to 65535 and 0.
    if (number < 0 || number > 65535) {
        throw ScriptError(where, "the " + std::string(what) + " " + std::to_string(number) +
                                     " does not fit an unsigned short: C++ would take it modulo "
                                     "65536; numbers from 0 to 65535 are supported");
    }
    return static_cast<unsigned short>(number);
}

// Tells whether `cell` lies among the `count` cells from `first`, the end excluded. The two
// pointers may belong to different arrays, where the built-in < gives no dependable answer;
// std::less and std::less_equal order any two pointers consistently.
bool within(const Cell* cell, const Cell* first, std::size_t count) {
    const std::less_equal<const Cell*> atOrAfter;
    const std::less<const Cell*> before;
    return atOrAfter(first, cell) && before(cell, first + count);
}

// Instructions that convert a value keep the target type in the index of an operand they do not
// otherwise need, so that index is a BaseType here and not a cell number.
BaseType baseOf(const Operand& operand) { return static_cast<BaseType>(operand.index); }

}  // namespace

// Prepares the parts of the run that `options` asks for. Folding and attribution both depend on
// statement records, so neither is switched on when options.statements is false. The script,
// source and program are read throughout the run, up to the check for leaks after it.
Machine::Machine(const Script& script, std::string_view source, const Program& program,
                 const Options& options, CaptureBuffer& capture, Results& results)
    : script_(script),
      source_(source),
      program_(program),
      order_(options.order),
      maxHeldBytes_(options.maxHeldBytes),
      maxSteps_(options.maxSteps),
      recording_(options.statements),
      folding_(options.statements && options.foldLaterIterations),
      capture_(capture),
      results_(results) {
    // One slot for each expression, indexed by the expression's id, so the mark instructions can
    // write their positions without searching or growing the vector.
    if (recording_) {
        spans_.resize(script.expressions.size());
    }
    results.foldedLaterIterations = folding_;
    // The vector gets its size once, here. Frames keep a raw pointer to its first cell, which a
    // later resize would leave dangling.
    statics_.resize(program.staticCells);
    for (Cell& cell : statics_) {
        // Static objects start as zero in C++ before any initialiser runs, so reading one early
        // yields 0 and is not refused as uninitialised.
        cell.scalar = 0;  // NOLINT(cppcoreguidelines-pro-type-union-access)
        cell.initialised = true;
    }
    if (options.attribution && recording_) {
        spanTable_ = std::make_unique<SpanTable>(script, source, results);
        attribution_ = std::make_unique<Attribution>(results);
        // Each span the program names starts at -1, the value resolve() also gives when it matches
        // no kind.
        resolvedSpans_.assign(program.spans.size(), -1);
    }
}

// Frames and statics go first, then what new left behind. After a run that ended normally, main's
// activation is already popped and the first loop in unwind() finds nothing; after a refusal
// thrown from execute(), the activations are still there to be walked.
Machine::~Machine() {
    unwind();
    releaseLeaked();
}

// A refused run leaves Strings in its cells: they are destroyed, and what
// they write is not shown.
void Machine::unwind() {
    while (!activations_.empty()) {
        const Activation& activation = activations_.back();
        // The walk covers all cells of the frame, even those the call did not reach, so it depends
        // on `live` being true exactly where a String stands. That is why destroyString() clears
        // the flag and why pushFrame() may reuse cells without resetting them.
        for (std::uint32_t i = activation.function->cells; i > 0; --i) {
            Cell& cell = activation.base[i - 1];
            if (cell.live) {
                cell.string().~String();
                cell.live = false;
            }
        }
        activations_.pop_back();
    }
    // Statics are destroyed after the frames and last to first. `live` is cleared each time, so a
    // second walk would destroy nothing twice.
    for (std::size_t i = statics_.size(); i > 0; --i) {
        Cell& cell = statics_[i - 1];
        if (cell.live) {
            cell.string().~String();
            cell.live = false;
        }
    }
}

// What new made and nothing deleted is never destroyed in the program; the
// explorer releases its Strings unseen: no trace line, no output, no record.
void Machine::releaseLeaked() {
    const auto holdsStrings = [](const Region& region) {
        return std::any_of(region.storage.begin(), region.storage.end(),
                           [](const Cell& cell) { return cell.live; });
    };
    // Regions of variables have no storage of their own, so any_of finds nothing in them; their
    // Strings belong to frames or statics. Without a leaked String, std::cout and the attribution
    // are left untouched.
    if (std::none_of(regions_.begin(), regions_.end(), holdsStrings)) {
        return;
    }
    // Dropped before the Strings are destroyed, so that these destructions are not attributed to
    // the program.
    attribution_.reset();
    // A stream without a buffer is in a bad state and discards what is inserted, which silences
    // the traces written by the destructors below. The old buffer is kept to be put back
    // afterwards.
    std::streambuf* const shown = std::cout.rdbuf(nullptr);
    for (Region& region : regions_) {
        for (Cell& cell : region.storage) {
            if (cell.live) {
                cell.string().~String();
                cell.live = false;
            }
        }
    }
    // Both lines are about leaving std::cout usable: the buffer returns, and the bad state that
    // the missing buffer caused is cleared.
    std::cout.rdbuf(shown);
    std::cout.clear();
}

// ---- Records

void Machine::closeRecord() {
    // Calling this with no record open is harmless, which lets beginRecord() call it every time
    // and run() call it once more at the end.
    if (!recordOpen_ || !recording_) {
        return;
    }
    StatementRun& record = results_.statements.back();
    record.output.end = capture_.size();
    // The cost is a difference between two readings of running totals, the first taken in
    // beginRecord(). The machine's own counts for new are added to both, since its objects live in
    // cells and not in allocations of the size the program would make. With 10 allocations at the
    // start and 13 at the end, the record costs 3.
    if (allocations_ != nullptr) {
        record.cost.allocations = allocations_(false) + heapAllocations_ - recordAllocations_;
        record.cost.allocatedBytes = allocations_(true) + heapBytes_ - recordBytes_;
    }
    recordOpen_ = false;
    foldedOpen_ = false;
}

void Machine::refuseSteps(const Location& where) const {
    throw ScriptError(where, "this run takes more than " + std::to_string(maxSteps_) +
                                 " steps, the most the explorer runs (each statement run is a "
                                 "step, and each further declarator of a declaration, each "
                                 "argument of a call, and each member or element of a struct or "
                                 "an array made, copied, assigned or destroyed; a loop without "
                                 "end?); it is refused rather than shown in part");
}

// Closes the open record and starts another at the current end of the output, so the records
// follow one another without overlapping. `resumed` marks the remainder of a statement after a
// call returned. While later iterations are folded into one record, it returns without touching
// anything, and callers must not assume that a new record exists.
void Machine::beginRecord(StatementKind kind, int id, const Location& where,
                          std::string_view source, bool resumed) {
    if (foldedIn()) {
        return;
    }
    closeRecord();
    StatementRun record;
    record.kind = kind;
    record.id = id;
    record.line = where.line;
    record.column = where.column;
    record.source = source;
    record.output.begin = capture_.size();
    record.resumed = resumed;
    // The call record and the loop depth come from the running activation, so this needs at least
    // one activation on the stack.
    const Activation& activation = activations_.back();
    record.callRecord = activation.record;
    // A loop of the caller does not give its iteration to a statement of the called function:
    // loops_ must have grown since the call for its last entry to count, and otherwise the
    // iteration is 0.
    record.iteration = loops_.size() > activation.loops ? loops_.back() : 0;
    // In contrast to `iteration`, laterLoops_ counts the loops of callers as well, so a function
    // called from a late iteration has its statements marked as later too.
    record.laterIteration = laterLoops_ > 0;
    record.firstLine = results_.lines.size();
    if (allocations_ != nullptr) {
        recordAllocations_ = allocations_(false) + heapAllocations_;
        recordBytes_ = allocations_(true) + heapBytes_;
    }
    results_.statements.push_back(record);
    if (!resumed) {
        // A call from within it (a destructor's at a block's end too) resumes this run.
        activations_.back().firstRecord = results_.statements.size() - 1;
    }
    recordOpen_ = true;
    // From here foldedIn() may answer yes, and the statements that follow add to this record until
    // another one is begun.
    foldedOpen_ = folding_ && record.laterIteration;
    if (attribution_) {
        attribution_->pause(folding_ && record.laterIteration);
    }
}

// The record's text runs from the statement's first character to its sourceEnd, as a view into the
// source. firstRecord is set to it so that resumeStatement() can find the statement again after a
// call.
void Machine::beginStatement(StatementId id, StatementKind kind) {
    const SyntaxStatement& statement = script_.at(id);
    const std::size_t begin = statement.where.offset;
    beginRecord(kind, static_cast<int>(id), statement.where,
                source_.substr(begin, statement.sourceEnd - begin));
    activations_.back().firstRecord = results_.statements.size() - 1;
    if (statement.builtinOrderOpen) {
        results_.statements.back().notes |= static_cast<unsigned>(Note::kBuiltinOrder);
    }
}

// The destruction of the static object `object` after main returns: a run
// of its declaration, at its declarator.
void Machine::beginDestructionAfterMain(std::size_t object) {
    // The position shown is the declarator's and the text is that of the whole declaration: for
    // one declaration with two static objects, their two destructions show the same text at
    // different places.
    const StaticObject& made = script_.statics[object];
    const SyntaxStatement& statement = script_.at(made.statement);
    const std::size_t begin = statement.where.offset;
    beginRecord(StatementKind::kAfterMain, static_cast<int>(made.statement),
                script_.declarators[static_cast<std::size_t>(made.declarator)].where,
                source_.substr(begin, statement.sourceEnd - begin));
    activations_.back().firstRecord = results_.statements.size() - 1;
}

void Machine::noteClassCalls(std::size_t set) {
    // Entries are appended with the index of the newest record, so those of the current one stand
    // together at the end of the list, and the backward search can stop at the first entry of
    // another.
    const std::size_t statement = results_.statements.size() - 1;
    std::vector<Results::ClassCallsIn>& noted = results_.classCalls;
    for (const ClassCalls& calls : program_.classCalls[set]) {
        // A run, or a stretch of later iterations folded, adds to its own.
        bool added = false;
        for (auto at = noted.rbegin(); at != noted.rend() && at->statement == statement; ++at) {
            if (at->calls.className == calls.className && at->calls.operation == calls.operation) {
                // For example, 2 calls noted in each of three folded iterations make one entry
                // that reads 2, then 4, then 6, rather than three entries.
                at->calls.calls += calls.calls;
                added = true;
                break;
            }
        }
        if (!added) {
            noted.push_back({statement, calls});
        }
    }
}

// After a call returns, the rest of the caller's statement is a run of its own.
void Machine::resumeStatement() {
    if (!recording_) {
        return;
    }
    // Copied rather than referred to, because beginRecord() appends to the same vector and may
    // move its elements. A resumed record leaves firstRecord alone, so a statement with three
    // calls resumes three times from the same first record.
    const StatementRun first = results_.statements[activations_.back().firstRecord];
    beginRecord(first.kind, first.id, Location{first.line, first.column, 0}, first.source, true);
}

// ---- Frames

Cell* Machine::pushFrame(const LoweredFunction& function) {
    // Takes the callee's cells from the top of the current chunk and fills in the ones that must
    // be ready before its first instruction. The other cells keep whatever an earlier frame left
    // in them, including their `initialised` flags, so the program itself has to reset a variable
    // that is declared without a value.
    const std::uint32_t cells = function.cells;
    Cell* base = top_;
    // A frame is not split between chunks: if it does not fit in what is left, it starts at the
    // next chunk and the rest of this one stays unused until the calls return. top_ is null before
    // the first frame.
    if (top_ == nullptr || top_ + cells > end_) {
        base = nextChunk(cells);
    }
    top_ = base + cells;
    // Cell 0 holds where the result goes, so 0 can stand for a function that uses no statics.
    // Otherwise the named cell points to the first static, and statics are reached through it like
    // other objects.
    if (function.staticsCell != 0) {
        base[function.staticsCell].object = statics_.data();
    }
    // Constants lie in consecutive cells of the frame, written anew at each call. Instructions can
    // then read a constant as they read a variable, with no separate kind of operand.
    Cell* constant = base + function.firstConstant;
    for (const std::int64_t value : function.constants) {
        constant->scalar = value;
        constant->initialised = true;
        ++constant;
    }
    return base;
}

Cell* Machine::nextChunk(std::uint32_t cells) {
    // The next chunk, made once, twice the last or as large as the frame.
    ++chunk_;
    // A chunk made earlier is used again when calls return and nest once more. Each chunk is a
    // vector of its own, so adding one does not move the cells of the others, which frames and
    // references point to.
    if (chunk_ >= chunks_.size()) {
        const std::size_t size =
            std::max<std::size_t>(chunks_.empty() ? kFirstChunk : 2 * chunks_.back().size(), cells);
        chunks_.emplace_back(size);
        chunk_ = chunks_.size() - 1;
    } else if (chunks_[chunk_].size() < cells) {
        // Replacing the chunk is possible because no active frame lies in it: returns put chunk_
        // back, so a chunk beyond the current one holds just the remains of finished calls.
        chunks_[chunk_] = std::vector<Cell>(cells);
    }
    Cell* const base = chunks_[chunk_].data();
    end_ = base + chunks_[chunk_].size();
    return base;
}

// Runs the program from main's entry to its end. main gets an activation like any call, but no
// place for a result, and the caller index -1 in its call record. If execute() throws, the lines
// after it do not run and the destructor cleans up.
void Machine::run() {
    const Function& main = script_.functions[static_cast<std::size_t>(script_.main)];
    const LoweredFunction& lowered = program_.functions.front();
    results_.callRecords.push_back({"main", -1, 0});
    Activation activation;
    activation.function = &lowered;
    activation.chunk = chunk_;
    activation.top = top_;
    activation.end = end_;
    activation.base = pushFrame(lowered);
    // kReturnScalar looks at this pointer and drops main's value when it is null.
    activation.base[0].object = nullptr;
    base_ = activation.base;
    activations_.push_back(activation);
    stackBytes_ = main.frameBytes;
    execute(lowered.entry);
    // The last record is closed while main's activation still stands; leaks are looked for after
    // that, once the statics' destructions, which may themselves delete objects, have run as well.
    closeRecord();
    activations_.pop_back();
    noteLeaks();
    if (attribution_) {
        // Attribution may have been paused by a folded iteration, so it is resumed before its
        // final check.
        attribution_->pause(false);
        attribution_->check();
    }
}

// The count in the message works because the new activation is not pushed yet. When main has
// called f and f calls g, activations_ holds main and f, so the message says main and 2 calls: f
// and g.
void Machine::refuseStack(Location where) const {
    throw ScriptError(where, "this call makes main and the " + std::to_string(activations_.size()) +
                                 " calls active here hold more than " +
                                 describeBytes(kMaxStackBytes) +
                                 " on the stack (each call's parameters, variables and "
                                 "temporaries counted in full), the most the explorer runs: "
                                 "half the compiled program's 8 MiB stack (a recursion too "
                                 "deep?); it is refused rather than shown in part");
}

void Machine::refuseCallDepth(std::size_t pc) const {
    throw ScriptError(program_.sites[pc].where,
                      "calls nest more than " + std::to_string(kMaxCallDepth) +
                          " deep here, the most the explorer runs (a recursion "
                          "without end?); it is refused rather than shown in part");
}

// Enters the function that the instruction names: limits are checked first, then the caller's
// position is saved, the new frame is taken and the arguments are put into it. `kMember` adds the
// object the function is called on. The dispatch loop then jumps to the callee's entry.
template <bool kMember>
inline void Machine::call(std::size_t pc) {
    const Instruction& instruction = program_.code[pc];
    const Call& call = program_.calls[static_cast<std::size_t>(instruction.n)];
    if (call.checkSteps >= 0) {
        checkCall(pc, call.checkSteps);
    }
    const LoweredFunction& callee = program_.functions[static_cast<std::size_t>(call.function)];
    // Read before the new activation is added, as back() means the callee afterwards. It sums the
    // nesting of the caller and of the place of the call within it.
    const int depth = activations_.back().depth + call.depth;
    stackBytes_ += callee.frameBytes;
    // Tested before anything is pushed, so a refused call leaves no half-filled activation for
    // unwind() to walk.
    if (stackBytes_ > kMaxStackBytes) {
        refuseStack(program_.sites[pc].where);
    }
    Activation& activation = activations_.emplace_back();
    activation.function = &callee;
    activation.returnTo = pc + 1;
    // These three describe the stack of cells before the frame was taken. Returning restores them,
    // which frees the frame at once, even where it had opened another chunk.
    activation.chunk = chunk_;
    activation.top = top_;
    activation.end = end_;
    activation.loops = loops_.size();
    activation.depth = depth;
    // Only a call whose nesting could pass the limit checks it at each instruction.
    activation.deep = depth + callee.depth > kMaxRunDepth;
    Cell* base = pushFrame(callee);
    // at() still works on the caller's frame here, because base_ has not moved yet. The callee's
    // cell 0 thus receives the address of the cell in the caller where the result belongs.
    base[0].object = at(instruction.a);
    if constexpr (kMember) {
        base[kThisCell].object = at(instruction.b);
    }
    // An argument is passed either as the address of the caller's cell or as a copy of the cell.
    // Both are looked up in the caller's frame.
    for (const Call::Argument& argument : call.arguments) {
        Cell* source = at(argument.source);
        if (argument.pointer) {
            base[argument.cell].object = source;
        } else {
            base[argument.cell] = *source;
        }
    }
    activation.base = base;
    if (recording_) {
        // The caller is the activation before the last, as the callee's was added above. Its
        // record index makes the call records a tree whose root is main.
        const Activation& caller = activations_[activations_.size() - 2];
        activation.record = static_cast<int>(results_.callRecords.size());
        results_.callRecords.push_back(
            {script_.functions[static_cast<std::size_t>(callee.function)].name, caller.record,
             program_.sites[pc].where.line});
    }
    // Must come last: from this line on, operands mean the callee's cells, and an argument looked
    // up afterwards would be taken from the wrong frame.
    base_ = base;
}

// Undoes call() in full and gives the instruction to go on with. It destroys no String: the
// instructions before the return have to do that, since the frame's cells are free for the next
// call after this.
inline std::size_t Machine::returnFromCall() {
    const Activation& activation = activations_.back();
    stackBytes_ -= activation.function->frameBytes;
    // A return from inside a loop skips that loop's kLoopExit, so its entries are dropped here.
    // laterLoops_ goes down for those that had passed kShownIterations, which keeps it equal to
    // the number of such loops still running.
    while (loops_.size() > activation.loops) {
        if (loops_.back() > kShownIterations) {
            --laterLoops_;
        }
        loops_.pop_back();
    }
    chunk_ = activation.chunk;
    top_ = activation.top;
    end_ = activation.end;
    // Copied out because the reference to the activation is no longer valid after pop_back().
    const std::size_t returnTo = activation.returnTo;
    activations_.pop_back();
    base_ = activations_.back().base;
    // This comes after the pop, so the new record belongs to the caller and repeats the caller's
    // statement.
    if (recording_) {
        resumeStatement();
    }
    return returnTo;
}

// ---- Strings and objects

void Machine::refuseHeld(const Location& where) const {
    throw ScriptError(where, "the Strings alive here hold more than " +
                                 describeBytes(maxHeldBytes_) +
                                 " at once, more than the explorer allows");
}

// References to characters of the String are cut first, while the cell still identifies it, with
// -1 to say that the String died and was not reassigned. `live` is cleared before the destructor
// runs, so no later walk can destroy it again.
void Machine::destroyString(Cell* cell) {
    if (!characterReferences_.empty()) {
        loseCharactersOf(cell, -1);
    }
    release(cell->string());
    cell->live = false;
    cell->string().~String();
}

// Default-constructs the leaves of an object in the order of its shape, one cell for each. `only`
// picks a pass over the Strings or over the scalars alone; a value equal to neither constant, as
// eachElement() passes, does both together.
void Machine::objectDefault(Cell* cell, const Shape& shape, bool valueInitialise,
                            std::uint32_t only) {
    for (const Shape::Leaf& leaf : shape.leaves) {
        if (leaf.string) {
            if (only != kScalarsOnly) {
                hold(made(cell, new (cell->bytes) String()), {});
            }
        } else if (only != kStringsOnly) {
            // Without value initialisation the scalar is marked as unset, so the program's first
            // read of it is refused, even though the cell holds 0.
            cell->initialised = valueInitialise;
            cell->scalar = 0;
        }
        ++cell;
    }
    // A pass over the scalars alone counts no steps, so an object made in two passes is counted
    // once, with its Strings.
    if (only != kScalarsOnly) {
        step(shape.parts);
    }
}

// Copies leaf by leaf. A scalar's `initialised` flag travels with its value, so copying a struct
// with an unset member is accepted and a later read of that member in the copy is refused.
void Machine::objectCopy(Cell* to, Cell* from, const Shape& shape) {
    for (const Shape::Leaf& leaf : shape.leaves) {
        if (leaf.string) {
            hold(made(to, new (to->bytes) String(static_cast<const String&>(from->string()))), {});
        } else {
            to->scalar = from->scalar;
            to->initialised = from->initialised;
        }
        ++to;
        ++from;
    }
    step(shape.parts);
}

// Assigns leaf by leaf, `by` being the expression to blame if a reference to a character is lost.
// On self-assignment the references are left as they are; otherwise each String's are cut before
// its value changes.
void Machine::objectAssign(Cell* to, Cell* from, const Shape& shape, std::int32_t by) {
    step(shape.parts);
    for (const Shape::Leaf& leaf : shape.leaves) {
        if (leaf.string) {
            String& string = to->string();
            if (to != from && !characterReferences_.empty()) {
                loseCharactersOf(to, by);
            }
            release(string);
            string = from->string();
            hold(string, {});
        } else {
            to->scalar = from->scalar;
            to->initialised = from->initialised;
        }
        ++to;
        ++from;
    }
}

void Machine::objectDestroy(Cell* cell, const Shape& shape) {
    step(shape.parts);
    // Strings are destroyed last to first, the reverse of the order in which objectDefault() and
    // objectCopy() make them, as C++ does with members and elements. Scalars need nothing.
    for (std::size_t i = shape.leaves.size(); i > 0; --i) {
        if (shape.leaves[i - 1].string) {
            destroyString(cell + (i - 1));
        }
    }
}

// Prints one value through std::cout and notes which bytes of the capture came from it. Comparing
// the capture's size before and after gives the span, whatever the formatting made of the value.
void Machine::print(std::size_t pc) {
    const Instruction& instruction = program_.code[pc];
    const std::size_t begin = capture_.size();
    switch (instruction.op) {
        case Op::kPrintString:
            std::cout << static_cast<const String&>(at(instruction.a)->string());
            break;
        case Op::kPrintText: {
            const char* const text = textOf(instruction.a, instruction.n, pc);
            // Inserting a null const char* into a stream is undefined, so it is refused before
            // std::cout sees it.
            if (text == nullptr) {
                refusePointer(pc, kFirst, "is a null pointer, which printing would read");
            }
            std::cout << text;
            break;
        }
        case Op::kPrintEndl:
            std::cout << std::endl;
            break;
        default: {
            const std::int64_t value = read(instruction.a, pc, false);
            // Cells hold 64-bit numbers, so the value is cast back to its type to choose the right
            // operator<<: 65 appears as A for a char and as 65 for an int or an unsigned short. A
            // bool appears as 1 or 0.
            switch (static_cast<BaseType>(instruction.n)) {
                case BaseType::kChar:
                    std::cout << static_cast<char>(value);
                    break;
                case BaseType::kBool:
                    std::cout << (value != 0);
                    break;
                case BaseType::kUnsignedShort:
                    std::cout << static_cast<unsigned short>(value);
                    break;
                default:
                    std::cout << static_cast<int>(value);
                    break;
            }
            break;
        }
    }
    const std::size_t end = capture_.size();
    // Printing an empty String or text adds no bytes and so makes no span.
    if (end == begin) {
        return;
    }
    // What one statement's run prints is one span; another run's, even one
    // just after it, is a span of its own.
    std::vector<Span>& printed = results_.printed;
    // Suppose the open record's output starts at 40. A span 30 to 40 from the record before it
    // ends there but began earlier, so bytes 40 to 45 get a new span; bytes 45 to 47 then extend
    // it to 40 to 47.
    if (!printed.empty() && printed.back().end == begin &&
        (!recordOpen_ || printed.back().begin >= results_.statements.back().output.begin)) {
        printed.back().end = end;
    } else {
        printed.push_back({begin, end});
    }
}

// Names the Strings of `object`, just made the variable, by-value parameter
// or temporary Program::places[index]: its String, or those of its members,
// as the script would write them, a temporary's by the expression it is. Its
// Strings and their names are found at its first placement, and are the same
// at every one after.
void Machine::place(Cell* object, std::size_t index) {
    // Sized at first use, so a run without attribution does not pay for it.
    if (placed_.empty()) {
        placed_.resize(program_.places.size());
    }
    Placed& placed = placed_[index];
    const Placing& placing = program_.places[index];
    if (!placed.found) {
        // A temporary and what new made are named by the expression that made them.
        const bool temporary =
            placing.kind == ObjectKind::kTemporary || placing.kind == ObjectKind::kHeap;
        NamePart whole{-1, placing.name, 0};
        if (temporary) {
            whole.temporary = spanOf(static_cast<std::size_t>(placing.temporary));
        }
        // A lone String takes the name of the whole, or -1 when a variable or parameter has none.
        // For a struct or an array, the whole becomes the first part of the names of the Strings
        // within it.
        if (placing.type.isString()) {
            placed.strings.push_back(
                {0, placing.kind,
                 whole.name.empty() && !temporary ? -1 : attribution_->addName(whole)});
        } else {
            const int name = attribution_->addName(whole);
            findParts(placed.strings, 0, placing.type, name,
                      temporary ? placing.kind : ObjectKind::kNamed);
            // If findParts() found no String, the name of the whole has no use and can go.
            attribution_->dropUnusedName(name);
        }
        placed.found = true;
    }
    // This part runs at every placement. The cached cells are offsets from `object`, so they hold
    // for another frame of a recursive function as well.
    for (const PlacedString& string : placed.strings) {
        attribution_->place(object[string.cell].string(), string.kind, string.name,
                            placing.declared);
    }
}

// Names the Strings of `element`, element `i` of the array that new made and
// Program::places[index] names.
void Machine::placeElement(Cell* element, std::size_t index, std::uint32_t i) {
    // Nothing is cached here, in contrast to place(): the name contains the element's index, so it
    // differs from one element to the next. The array's name is its making expression, and the
    // element's name hangs below it.
    const Placing& placing = program_.places[index];
    NamePart whole{-1, {}, 0};
    whole.temporary = spanOf(static_cast<std::size_t>(placing.temporary));
    const int array = attribution_->addName(whole);
    const int name = attribution_->addName({array, {}, i});
    if (placing.type.isString()) {
        attribution_->place(element->string(), ObjectKind::kHeap, name, placing.declared);
        return;
    }
    std::vector<PlacedString> strings;
    findParts(strings, 0, placing.type, name, ObjectKind::kHeap);
    for (const PlacedString& string : strings) {
        attribution_->place(element[string.cell].string(), string.kind, string.name,
                            placing.declared);
    }
}

// Adds to `strings` the Strings among the parts of an object of `type`, its
// first cell `first` of the placed object, whose name is the part `whole` of
// Results::names; of a temporary, or of what new made (`made` kTemporary or
// kHeap), they are of that kind. A part that holds no String takes no name.
void Machine::findParts(std::vector<PlacedString>& strings, std::uint32_t first, const Type& type,
                        int whole, ObjectKind made) {
    // An array has as many parts as its extent, a struct as many as its members. The recursion
    // ends at Strings, which are added, and at scalars, which are passed over.
    const int parts = type.isArray()
                          ? type.extent
                          : script_.structs[static_cast<std::size_t>(type.structure)].memberCount;
    const std::uint32_t elementCells = type.isArray() ? program_.layout.of(type.element()) : 0;
    for (int i = 0; i < parts; ++i) {
        NamePart step{whole, {}, static_cast<std::uint64_t>(i)};
        Type partType = type.element();
        // Elements lie at equal distances: with elements of 3 cells and `first` 2, element 2
        // begins at cell 8. For a struct's member the layout gives the offset instead, below.
        std::uint32_t part = first + static_cast<std::uint32_t>(i) * elementCells;
        if (!type.isArray()) {
            const StructDefinition& definition =
                script_.structs[static_cast<std::size_t>(type.structure)];
            const Member& member = script_.members[rangeIndex(definition.firstMember, i)];
            step.name = member.name;
            partType = member.type;
            part = first + program_.layout.offsetOf(type.structure, i);
        }
        const int name = attribution_->addName(step);
        if (partType.isString()) {
            // Within a temporary or a heap object, the kind of the whole is passed down to all
            // Strings inside. Otherwise the kind tells how the String is held by its nearest
            // owner: as an element or as a member.
            const ObjectKind kind = made != ObjectKind::kNamed ? made
                                    : type.isArray()           ? ObjectKind::kElement
                                                               : ObjectKind::kMember;
            strings.push_back({part, kind, name});
            continue;
        }
        if (!partType.isScalar()) {
            findParts(strings, part, partType, name, made);
        }
        // Comes after the recursion, when the Strings inside have already taken names that hang on
        // this one.
        attribution_->dropUnusedName(name);
    }
}

// Refuses a reference returned to an object that dies as the function
// returns: one of its locals or by-value parameters, or a temporary of the
// return statement (a character of one, for `character`).
void Machine::refuseDangling(const Cell* target, bool character, std::size_t pc) {
    const Instruction& instruction = program_.code[pc];
    const LoweredFunction& function = *activations_.back().function;
    const Function& declared = script_.functions[static_cast<std::size_t>(function.function)];
    if (declared.result.base == BaseType::kStream) {
        return;  // a stream is std::cout, which outlives every call
    }
    const char* what = nullptr;
    bool temporary = false;
    // The position in the frame tells what the target is: from cell instruction.n on lie
    // temporaries, up to cell parameterCount lie parameters, and between them the locals. A target
    // outside the frame passes this test and goes on to the next one.
    if (within(target, base_, function.cells)) {
        const auto index = static_cast<std::size_t>(target - base_);
        temporary = index >= static_cast<std::size_t>(instruction.n);
        what = temporary ? (character ? "a temporary String" : "a temporary")
               : index <= static_cast<std::size_t>(declared.parameterCount)
                   ? "a by-value parameter"
                   : (character ? "a local String" : "a local object");
    }
    // These parameters are reached through a pointer in the frame, so their cells can lie outside
    // it. They too belong to the call, and a reference into one must not be returned.
    for (const auto& [cell, count] : function.valueParameters) {
        if (within(target, base_[cell].object, count)) {
            what = "a by-value parameter";
        }
    }
    if (what == nullptr) {
        return;
    }
    const char* const dies =
        temporary ? "at the end of the return statement" : "as the function returns";
    throw ScriptError(program_.sites[pc].where,
                      std::string("this returns a reference to ") +
                          (character ? "a character of " : "") + what + ", which dies " + dies +
                          ": the caller would use a dangling reference, which is "
                          "undefined behaviour in C++");
}

// Cell 0 leads to the caller's result cell, and that cell receives a pointer and not a value.
// Operand b tells whether the reference is to an object or to a char; the latter needs a full
// designation, because a char may lie inside a String's buffer and have no cell of its own.
void Machine::returnReference(std::size_t pc) {
    const Instruction& instruction = program_.code[pc];
    if (instruction.b.index == 0) {
        Cell* target = at(instruction.a);
        refuseDangling(target, false, pc);
        base_[0].object->object = target;
        return;
    }
    Character character{nullptr, nullptr, 0};
    if (instruction.a.access == Access::kCharacter) {
        character = base_[instruction.a.index].character;
    } else {
        // A char in a cell of its own is designated by that cell as owner, with `at` left null.
        // The same convention is used wherever a Character is read or written.
        character.owner = at(instruction.a);
    }
    refuseDangling(character.owner, character.at != nullptr, pc);
    base_[0].object->character = character;
}

// Refuses the first level, of those instruction `pc` is tied to, that is
// nested past kMaxRunDepth with the calls below it.
void Machine::checkNesting(std::size_t pc) const {
    const int below = activations_.back().depth;
    // The levels of an instruction run from its own site's index to the next site's, or to the end
    // of the list for the last instruction, so an instruction without levels has an empty range.
    const std::size_t end =
        pc + 1 < program_.sites.size() ? program_.sites[pc + 1].levels : program_.levels.size();
    for (std::size_t i = program_.sites[pc].levels; i < end; ++i) {
        const Level& level = program_.levels[i];
        if (below + level.depth > kMaxRunDepth) {
            throw ScriptError(level.where, "calls, statements and expressions nest more than " +
                                               std::to_string(kMaxRunDepth) +
                                               " levels deep here, together, the most the "
                                               "explorer runs; it is refused rather than shown "
                                               "in part");
        }
    }
}

void Machine::noteAccess(std::size_t pc) {
    const Instruction& instruction = program_.code[pc];
    const Site& site = program_.sites[pc];
    // The address serves purely as an identity for comparing accesses: that of the character in a
    // String's buffer, or else that of the cell. Two ways to reach the same scalar therefore
    // compare equal.
    const void* scalar = nullptr;
    if (instruction.a.access == Access::kCharacter) {
        const Character& character = base_[instruction.a.index].character;
        scalar = character.at != nullptr ? static_cast<const void*>(character.at)
                                         : static_cast<const void*>(character.owner);
    } else {
        scalar = at(instruction.a);
    }
    accesses_.push_back({scalar, {&script_.at(site.expression), instruction.n != 0, site.where}});
}

// Refuses a scalar changed by one operand of the unsequenced operator (the
// accesses from its begin to its middle) and changed or read by the other.
void Machine::compareAccesses(std::size_t pc) {
    // The marks are popped in the reverse of the order in which they were pushed, so nested
    // operators find their own pair. Accesses from `begin` to `middle` belong to one operand,
    // those from `middle` on to the other.
    const std::size_t middle = accessMarks_.back();
    accessMarks_.pop_back();
    const std::size_t begin = accessMarks_.back();
    accessMarks_.pop_back();
    const Expression& unsequenced = script_.at(program_.sites[pc].expression);
    // Two changes first: ++ and op= read the scalar they change.
    for (const int changes : {2, 1}) {
        for (std::size_t i = begin; i < middle; ++i) {
            for (std::size_t j = middle; j < accesses_.size(); ++j) {
                // `change` counts as 1 or 0, so the first round needs a sum of 2, two changes, and
                // the second accepts a change and a read. Two reads add up to 0 and are never
                // refused.
                const Noted& first = accesses_[i];
                const Noted& second = accesses_[j];
                if (first.scalar == second.scalar &&
                    static_cast<int>(first.access.change) +
                            static_cast<int>(second.access.change) >=
                        changes) {
                    throw unsequencedAccesses(first.access, second.access, unsequenced, script_);
                }
            }
        }
    }
    // Otherwise the accesses stay in the list, where an enclosing unsequenced operator still finds
    // them between its own marks.
    if (program_.code[pc].n != 0) {
        accesses_.resize(begin);
    }
}

// Reads an operand that is either a designated character or a cell reached through at(). `second`
// is passed along so that a refusal names the right operand of the instruction.
std::int64_t Machine::readElsewhere(const Operand& operand, std::size_t pc, bool second) {
    if (operand.access == Access::kCharacter) {
        return readCharacter(base_[operand.index].character, pc, second);
    }
    const Cell* cell = at(operand);
    if (!cell->initialised) {
        refuseUnread(pc, second);
    }
    return cell->scalar;
}

// A character in a buffer has no `initialised` flag to look at; one with a cell of its own does,
// and is refused while unset. The cast makes a byte read as -128 to 127, the range that
// converted() gives a char.
std::int64_t Machine::readCharacter(const Character& character, std::size_t pc, bool second) {
    if (character.at != nullptr) {
        return static_cast<signed char>(*character.at);
    }
    if (!character.owner->initialised) {
        refuseUnread(pc, second);
    }
    return character.owner->scalar;
}

void Machine::writeCharacter(const Character& character, std::int64_t value, std::size_t pc) {
    if (character.at == nullptr) {
        store(character.owner, value);
        return;
    }
    const auto stored = static_cast<char>(value);
    const String& owner = character.owner->string();
    // By String's contract the index equal to the length designates the
    // terminator, and any index of an empty String does.
    const bool terminator = character.index == owner.getLength() || owner.getLength() == 0;
    if (stored != '\0' && terminator) {
        throw ScriptError(program_.sites[pc].where,
                          "this writes a character other than '\\0' over the String's "
                          "terminator (index " +
                              std::to_string(character.index) + " of a String of length " +
                              std::to_string(owner.getLength()) +
                              "): printing it afterwards would read past its buffer, so it "
                              "is refused; only '\\0' may be written there");
    }
    *character.at = stored;
}

// Leaves dangling the references to characters of `string`, whose buffer the
// = or += `by` replaces (-1: the String dies).
void Machine::loseCharactersOf(const Cell* string, std::int32_t by) {
    // The references stay in the list with refersToCharacter still set. An `at` of null in such a
    // cell is what kCharacterOf recognises as a lost reference, and `lostBy` keeps the reason for
    // its message.
    for (Cell* reference : characterReferences_) {
        if (reference->character.owner == string) {
            reference->character = {nullptr, nullptr, 0};
            reference->lostBy = by;
        }
    }
}

void Machine::refuseLostCharacter(const Cell& reference, std::size_t pc) const {
    const Expression& name = script_.at(program_.sites[pc].expression);
    std::string lost = "a String that has been destroyed";
    // A value from 0 up is the id of the assignment that replaced the buffer, so its operator and
    // line can be named. -1 keeps the wording for a destroyed String.
    if (reference.lostBy >= 0) {
        const Expression& by = script_.at(static_cast<ExpressionId>(reference.lostBy));
        lost = "a String whose buffer the " + std::string(by.op) + " at line " +
               std::to_string(by.where.line) + " replaced";
    }
    throw ScriptError(name.where, "'" + std::string(name.name) + "' refers to a character of " +
                                      lost +
                                      ": the reference dangles, and using it is undefined "
                                      "behaviour in C++");
}

// ---- Pointers into texts

const char* Machine::pointedText(const Operand& cell, std::size_t pc) {
    // Turns a pointer value into characters that can be read up to a 0. The number 0 is the null
    // pointer and comes back as nullptr, which the caller has to deal with.
    const std::int64_t pointer = read(cell, pc, false);
    if (pointer == 0) {
        return nullptr;
    }
    if (isObjectPointer(pointer)) {
        return charsFrom(pointer, pc);
    }
    const std::string_view text = program_.texts[literalOf(pointer)];
    const std::size_t offset = pointerOffset(pointer);
    // For the text abc, offset 3 is the terminator and reads as an empty text; offset 4 is the one
    // past the end that movedPointer() still allows, and it is refused here.
    if (offset > text.size()) {
        refusePointer(pc, kFirst,
                      "points just past the end of its text, where there is nothing to read");
    }
    return text.data() + offset;
}

// Both operands are read first, so an unset pointer is refused before any arithmetic on it. The
// result goes into operand a in all four cases: a pointer, a distance, a truth value or a char.
void Machine::pointers(std::size_t pc) {
    const Instruction& instruction = program_.code[pc];
    const std::int64_t b = read(instruction.b, pc, false);
    const std::int64_t c = read(instruction.c, pc, true);
    std::int64_t result = 0;
    switch (instruction.op) {
        case Op::kPointerAdd:
            // The sign of instruction.n tells adding from subtracting, and its size is the number
            // of cells in the type pointed to.
            result = movedPointer(b, instruction.n < 0 ? -c : c, pc, std::abs(instruction.n));
            break;
        case Op::kPointerDifference:
            // Two null pointers are accepted, and their distance is 0. Offsets into a region count
            // cells, so their difference is divided by the cells of an element: offsets 6 and 2
            // with 2 cells each are 2 elements apart. Offsets into a text count characters and are
            // not divided.
            requireOneText(b, c, pc, "their distance is undefined behaviour in C++", true);
            result = (static_cast<std::int64_t>(pointerOffset(b)) -
                      static_cast<std::int64_t>(pointerOffset(c))) /
                     (isObjectPointer(b) ? instruction.n : 1);
            break;
        case Op::kPointerCompare:
            result = comparedPointers(static_cast<Operator>(instruction.n), b, c, pc) ? 1 : 0;
            break;
        default:  // kPointerRead
            result = readThrough(b, c, pc);
            break;
    }
    store(at(instruction.a), result);
}

std::int64_t Machine::movedPointer(std::int64_t pointer, std::int64_t by, std::size_t pc,
                                   std::int32_t cells) const {
    // Adding 0 to a null pointer is defined in C++ and gives a null pointer; any other move of it
    // is refused.
    if (pointer == 0) {
        if (by != 0) {
            refusePointer(pc, kFirst, "is a null pointer: moving it is undefined behaviour in C++");
        }
        return 0;
    }
    std::int64_t size = 0;
    std::int64_t step = 1;
    if (isObjectPointer(pointer)) {
        const Region& region = liveRegion(pointer, pc, kFirst);
        if (static_cast<std::uint32_t>(cells) != region.elementCells && by != 0) {
            refusePointer(pc, kFirst,
                          "points to a member, or to a part of an element: moving it within its "
                          "object is not supported");
        }
        size = region.cells / region.elementCells;
        step = region.elementCells;
    } else {
        // The terminator counts as an element, so a pointer into abc may have offsets 0 to 4,
        // where 4 is just past the end.
        size = static_cast<std::int64_t>(program_.texts[literalOf(pointer)].size()) + 1;
    }
    // The move is worked out in elements and then turned back into an offset in cells. In an array
    // of 3 elements of 2 cells, offset 2 moved by 2 is element 3, offset 6: just past the end and
    // still allowed. One more is refused.
    const auto to = static_cast<std::int64_t>(pointerOffset(pointer)) / step + by;
    if (to < 0 || to > size) {
        refusePointer(pc, kFirst,
                      "moved by " + std::to_string(by) + " would point outside its " +
                          (isObjectPointer(pointer)
                               ? "array (" + std::to_string(size) + " elements)"
                               : "text (" + std::to_string(size) + " bytes with its terminator)") +
                          ", which is undefined behaviour in C++");
    }
    const auto offset = static_cast<std::size_t>(to * step);
    return isObjectPointer(pointer) ? objectPointer(regionOf(pointer), offset)
                                    : textPointer(literalOf(pointer), offset);
}

// Whether two pointers point into one object: a text, or an object's region.
bool Machine::sameStorage(std::int64_t a, std::int64_t b) const {
    if (isObjectPointer(a) != isObjectPointer(b)) {
        return false;
    }
    // Texts are compared by their characters and not by their number, so two equal literals count
    // as one object, as samePointer() also takes them.
    return isObjectPointer(a) ? regionOf(a) == regionOf(b)
                              : program_.texts[literalOf(a)] == program_.texts[literalOf(b)];
}

void Machine::requireOneText(std::int64_t a, std::int64_t b, std::size_t pc,
                             const std::string& otherwise, bool nullAllowed) const {
    const bool bothNull = a == 0 && b == 0;
    // When both are null, `nullAllowed` decides. When one is null, or they point into different
    // storage, the operation is refused with the reason the caller gave in `otherwise`.
    if (bothNull ? !nullAllowed : a == 0 || b == 0 || !sameStorage(a, b)) {
        refusePointer(pc, kFirst,
                      "and the other pointer do not point into one array or text: " + otherwise);
    }
}

bool Machine::comparedPointers(Operator operation, std::int64_t a, std::int64_t b,
                               std::size_t pc) const {
    // Equality is defined for pointers into different objects too, so it has its own rules in
    // samePointer(). Ordering goes on to require one common array or text, after which comparing
    // offsets is enough.
    if (operation == Operator::kEqual || operation == Operator::kNotEqual) {
        return samePointer(a, b, pc) == (operation == Operator::kEqual);
    }
    requireOneText(a, b, pc, "which is less is unspecified in C++", false);
    const std::size_t left = pointerOffset(a);
    const std::size_t right = pointerOffset(b);
    switch (operation) {
        case Operator::kLess:
            return left < right;
        case Operator::kGreater:
            return left > right;
        case Operator::kLessEqual:
            return left <= right;
        default:
            return left >= right;
    }
}

std::int64_t Machine::readThrough(std::int64_t pointer, std::int64_t index, std::size_t pc) {
    if (pointer == 0) {
        refusePointer(pc, kFirst,
                      "is a null pointer: reading through it is undefined behaviour in C++");
    }
    if (isObjectPointer(pointer)) {
        const std::int64_t moved = movedPointer(pointer, index, pc, 1);
        const Region& region = liveRegion(moved, pc, kFirst);
        return charIn(region, pointerOffset(moved), region.cells, pc, kWhole);
    }
    const std::string_view text = program_.texts[literalOf(pointer)];
    const auto from = static_cast<std::int64_t>(pointerOffset(pointer)) + index;
    // An index equal to the text's length is accepted, since the terminator can be read. For abc,
    // reading at 3 gives 0 below without touching the text, while 4 and -1 are refused.
    if (from < 0 || from > static_cast<std::int64_t>(text.size())) {
        refusePointer(pc, kWhole,
                      "reads outside its text (" + std::to_string(text.size() + 1) +
                          " bytes with its terminator), which is undefined behaviour in C++");
    }
    const auto at = static_cast<std::size_t>(from);
    return at == text.size() ? 0 : converted(BaseType::kChar, static_cast<unsigned char>(text[at]));
}

// Decides equality as far as C++ defines it and refuses where the answer depends on how objects
// are laid out. A null pointer equals just another null pointer.
bool Machine::samePointer(std::int64_t a, std::int64_t b, std::size_t pc) const {
    if (a == 0 || b == 0) {
        return a == b;
    }
    if (isObjectPointer(a) || isObjectPointer(b)) {
        if (sameStorage(a, b)) {
            return pointerOffset(a) == pointerOffset(b);
        }
        // A pointer just past one object may equal the address of another that happens to lie
        // behind it. If neither points past its end, two different objects have different
        // addresses and the answer is false.
        const auto pastEnd = [this](std::int64_t pointer) {
            return isObjectPointer(pointer) &&
                   pointerOffset(pointer) == regions_[regionOf(pointer)].cells;
        };
        if (pastEnd(a) || pastEnd(b)) {
            refusePointer(pc, kFirst,
                          "and the other pointer point into two objects, one of them just past its "
                          "end, where the other may lie: whether they are equal is unspecified "
                          "in C++");
        }
        return false;
    }
    const std::string_view first = program_.texts[literalOf(a)];
    const std::string_view second = program_.texts[literalOf(b)];
    const std::size_t firstAt = pointerOffset(a);
    const std::size_t secondAt = pointerOffset(b);
    // Texts of the same characters are one object in the compiled program,
    // with g++ and clang at every level.
    if (first == second) {
        return firstAt == secondAt;
    }
    // A compiler may store lo as the tail of hello, so hello moved by 3 and lo moved by 0 leave
    // the same characters and are refused. The two tests for being past the end come first also
    // because substr() throws for a position beyond the length.
    const bool pastFirst = firstAt > first.size();
    const bool pastSecond = secondAt > second.size();
    if (pastFirst || pastSecond || first.substr(firstAt) == second.substr(secondAt)) {
        refusePointer(pc, kFirst,
                      "and the other pointer point into two texts that may share their last bytes, "
                      "or lie side by side: whether they are equal is unspecified in C++ (g++ -O0 "
                      "keeps such texts apart, other builds share them)");
    }
    return false;
}

// A region keeps its place in regions_ after its object has died, so the index inside an old
// pointer still finds it, and the pointer is refused rather than taken for one to a newer object.
const Region& Machine::liveRegion(std::int64_t pointer, std::size_t pc, int part) const {
    const Region& region = regions_[regionOf(pointer)];
    if (!region.live) {
        refusePointer(pc, part,
                      "points to an object that no longer exists: using it is undefined "
                      "behaviour in C++");
    }
    return region;
}

// The characters from a char the pointer points to up to the first 0, as
// String(const char*) and printing read them, within its array.
const char* Machine::charsFrom(std::int64_t pointer, std::size_t pc) {
    const Region& region = liveRegion(pointer, pc, kFirst);
    // chars_ is one buffer for all calls: the pointer returned holds until the next call, so the
    // caller has to use or copy the characters before then.
    chars_.clear();
    // A char that is an element by itself may be followed by others up to the region's end. One
    // that is part of a larger element stands alone, so unless it is 0, the next position is
    // refused.
    const std::size_t end = region.elementCells == 1 ? region.cells : pointerOffset(pointer) + 1;
    for (std::size_t at = pointerOffset(pointer);; ++at) {
        const std::int64_t character = charIn(region, at, end, pc, kFirst);
        if (character == 0) {
            return chars_.c_str();
        }
        chars_ += static_cast<char>(character);
    }
}

std::int64_t Machine::charIn(const Region& region, std::size_t at, std::size_t end, std::size_t pc,
                             int part) const {
    // The bound is tested before the cell is looked at. `end` comes from the caller and may be
    // smaller than the region, as it is for a char inside a struct.
    if (at >= end) {
        refusePointer(pc, part,
                      "reads past the end of its array (for a text, a 0 after its "
                      "characters), which is undefined behaviour in C++");
    }
    const Cell& cell = region.first[at];
    if (!cell.initialised) {
        refusePointer(pc, part,
                      "reads a char before it is given a value, which is undefined behaviour in "
                      "C++");
    }
    return cell.scalar;  // NOLINT(cppcoreguidelines-pro-type-union-access)
}

void Machine::heap(std::size_t pc) {
    const Instruction& instruction = program_.code[pc];
    switch (instruction.op) {
        case Op::kNew:
            newObject(pc);
            break;
        case Op::kEachDefault:
        case Op::kEachDestroy:
            eachElement(pc);
            break;
        case Op::kDeleteCheck:
            checkDelete(pc);
            break;
        default: {  // kFree
            Region& region = regions_[regionOf(read(instruction.a, pc, false))];
            // The entry remains in regions_ as a dead region so that later uses of the pointer can
            // be recognised. It leaves liveRegions_, because the same address may be handed out
            // again for another object.
            region.live = false;
            liveRegions_.erase(region.first);
            heapCells_ -= region.storage.size();
            // Swapping with an empty vector gives the memory back; clear() would keep its
            // capacity. The count in heapCells_ is lowered before this, while the size is still
            // known.
            std::vector<Cell>().swap(region.storage);
            break;
        }
    }
}

// kEachDefault and kEachDestroy: each element of what new[] made, the last
// destroyed first.
void Machine::eachElement(std::size_t pc) {
    const Instruction& instruction = program_.code[pc];
    const Region& array = regions_[regionOf(read(instruction.a, pc, false))];
    const Shape& shape = program_.shapes[static_cast<std::size_t>(instruction.n)];
    const std::uint32_t count = array.cells / array.elementCells;
    for (std::uint32_t i = 0; i < count; ++i) {
        // With 3 elements, i runs 0, 1, 2 while elements 2, 1, 0 are destroyed, the reverse of the
        // order in which they were made.
        if (instruction.op == Op::kEachDestroy) {
            objectDestroy(
                array.first + static_cast<std::size_t>(count - 1 - i) * array.elementCells, shape);
            continue;
        }
        Cell* const element = array.first + static_cast<std::size_t>(i) * array.elementCells;
        objectDefault(element, shape, instruction.c.index != 0, 0);
        // Operand b holds the place's index plus one, so that 0 can mean that the elements have no
        // Strings to name.
        if (instruction.b.index != 0 && attribution_) {
            placeElement(element, instruction.b.index - 1, i);
        }
    }
}

// Makes a region with storage of its own, which outlives the frame that asked for it, and stores a
// pointer to its start. The limits are checked before anything is allocated or counted. The
// elements are not constructed here: their cells start as Cell's own default.
void Machine::newObject(std::size_t pc) {
    const Instruction& instruction = program_.code[pc];
    const std::int64_t count = read(instruction.b, pc, false);
    const auto cells = static_cast<std::size_t>(instruction.n);
    if (count < 0) {
        refusePointer(pc, kFirst,
                      "is negative: new[] of it throws std::bad_array_new_length, and the "
                      "subset has no exceptions");
    }
    // The division comes first so that the product in the second test cannot overflow for a huge
    // count. Elements of no cells are treated as one cell to avoid dividing by zero.
    if (static_cast<std::uint64_t>(count) > kMaxHeapCells / std::max<std::size_t>(cells, 1) ||
        heapCells_ + static_cast<std::size_t>(count) * cells > kMaxHeapCells) {
        throw ScriptError(program_.sites[pc].where,
                          "the objects made by new and not deleted take more than " +
                              std::to_string(kMaxHeapCells) +
                              " of the explorer's cells, more than it runs; it is refused rather "
                              "than shown in part");
    }
    if (regions_.size() >= kMaxRegions) {
        refuseRegions(pc);
    }
    const bool array = (instruction.c.index & kNewArray) != 0;
    Region region;
    // At least one cell is taken even for new[] of 0 elements, so its pointer has a real address
    // of its own. `cells` stays 0, and reading through the pointer is refused as past the end.
    region.storage.resize(std::max<std::size_t>(static_cast<std::size_t>(count) * cells, 1));
    region.first = region.storage.data();
    region.elementCells = static_cast<std::uint32_t>(cells);
    region.cells = static_cast<std::uint32_t>(static_cast<std::size_t>(count) * cells);
    region.live = true;
    region.made = array ? Region::Made::kByNewArray : Region::Made::kByNew;
    region.madeBy = pc;
    heapCells_ += region.storage.size();
    // The index is that of the region about to be appended, so this line must come before
    // push_back. Moving the region keeps the vector's buffer, and with it the address in `first`.
    liveRegions_[region.first] = static_cast<std::uint32_t>(regions_.size());
    regions_.push_back(std::move(region));
    ++heapAllocations_;
    // This counts the bytes the program would allocate, not the explorer's cells: 3 elements of 16
    // bytes with the cookie add 56.
    heapBytes_ += static_cast<std::uint64_t>(count) * instruction.c.offset +
                  ((instruction.c.index & kNewCookie) != 0 ? 8 : 0);
    store(at(instruction.a), objectPointer(regions_.size() - 1, 0));
}

// Refuses what may not be deleted and changes nothing: destroying and freeing are instructions of
// their own. The order of the tests settles which message is given, so the kind of object is
// tested before whether it is alive.
void Machine::checkDelete(std::size_t pc) {
    const Instruction& instruction = program_.code[pc];
    const std::int64_t pointer = read(instruction.a, pc, false);
    if (pointer == 0) {
        return;  // deleting nullptr does nothing
    }
    const bool array = instruction.n != 0;
    const std::string form = array ? "delete[]" : "delete";
    if (!isObjectPointer(pointer)) {
        refusePointer(pc, kFirst,
                      "points into a text, which new did not make: " + form +
                          " of it is undefined behaviour in C++");
    }
    const Region& region = regions_[regionOf(pointer)];
    if (region.made == Region::Made::kVariable) {
        refusePointer(pc, kFirst,
                      "points to a variable, which new did not make: " + form +
                          " of it is undefined behaviour in C++");
    }
    if (!region.live) {
        refusePointer(pc, kFirst,
                      "points to an object deleted already: deleting it again is undefined "
                      "behaviour in C++");
    }
    // The offset must be 0 even if the pointer points to a whole element: delete[] needs the very
    // pointer that new[] gave.
    if (pointerOffset(pointer) != 0) {
        refusePointer(pc, kFirst,
                      "points into what new made, not to its start: " + form +
                          " of it is undefined behaviour in C++");
    }
    if ((region.made == Region::Made::kByNewArray) != array) {
        refusePointer(pc, kFirst,
                      array ? "points to an object made by new, not new[]: delete[] of it is "
                              "undefined behaviour in C++ (write delete)"
                            : "points to an array made by new[]: delete of it is undefined "
                              "behaviour in C++ (write delete[])");
    }
}

// Runs after the program has ended, so a heap region still alive then was not deleted. The source
// map is built at the first leak, which spares programs without one the work. Two objects made by
// the same new give two entries.
void Machine::noteLeaks() {
    std::unique_ptr<SourceMap> map;
    for (const Region& region : regions_) {
        if (region.live && region.made != Region::Made::kVariable) {
            const Expression& made = script_.at(program_.sites[region.madeBy].expression);
            if (!map) {
                map = std::make_unique<SourceMap>(source_);
            }
            results_.leaks.push_back(map->range(made.begin, made.end));
        }
    }
}

void Machine::refuseRegions(std::size_t pc) const {
    throw ScriptError(program_.sites[pc].where,
                      "more than " + std::to_string(kMaxRegions) +
                          " objects are pointed to, more than the explorer follows; it is "
                          "refused rather than shown in part");
}

void Machine::regions(std::size_t pc) {
    const Instruction& instruction = program_.code[pc];
    switch (instruction.op) {
        case Op::kRegionBegin: {
            if (regions_.size() >= kMaxRegions) {
                refuseRegions(pc);
            }
            Region region;
            region.first = at(instruction.a);
            region.elementCells = static_cast<std::uint32_t>(instruction.n);
            // The region covers operand c's count of elements. It owns no storage, as its cells
            // belong to the variable.
            region.cells = region.elementCells * instruction.c.index;
            region.live = true;
            liveRegions_[region.first] = static_cast<std::uint32_t>(regions_.size());
            regions_.push_back(region);
            store(at(instruction.b), objectPointer(regions_.size() - 1, 0));
            break;
        }
        case Op::kRegionEnd: {
            // The pointer to the region is kept in a cell since kRegionBegin, so the end of the
            // variable finds the same region again. Marking it dead is what lets later uses of
            // pointers to it be refused.
            const std::size_t index = regionOf(at(instruction.b)->scalar);  // NOLINT
            Region& region = regions_[index];
            region.live = false;
            const auto found = liveRegions_.find(region.first);
            // A later region that begins at the same cell takes over the map's entry. It is erased
            // here just when it still belongs to this region; otherwise the other one could no
            // longer be found.
            if (found != liveRegions_.end() && found->second == index) {
                liveRegions_.erase(found);
            }
            break;
        }
        case Op::kAddressOf: {
            const Cell* const cell = at(instruction.c);
            std::size_t index = 0;
            // When b is frame cell 0, no pointer tells the region, and it is looked up by address:
            // upper_bound gives the first region that starts after the cell, and the one before it
            // contains the cell. In the other case the region is taken from the pointer in b.
            if (instruction.b.index == 0 && instruction.b.access == Access::kFrame) {
                auto found = liveRegions_.upper_bound(cell);
                --found;  // a pointer's object is alive, so that some region holds it
                index = found->second;
            } else {
                index = regionOf(read(instruction.b, pc, false));
            }
            store(at(instruction.a),
                  objectPointer(index, static_cast<std::size_t>(cell - regions_[index].first)));
            break;
        }
        default: {  // kDeref
            const std::int64_t pointer = read(instruction.b, pc, false);
            if (pointer == 0) {
                refusePointer(pc, kFirst,
                              "is a null pointer: using what it points to is undefined behaviour "
                              "in C++");
            }
            const Region& region = liveRegion(pointer, pc, kFirst);
            // instruction.n is the number of cells in the object used. In an array of 3 elements
            // of 2 cells, offset 4 passes because 4 + 2 is 6, the region's size, and offset 6 does
            // not.
            if (pointerOffset(pointer) + static_cast<std::size_t>(instruction.n) > region.cells) {
                refusePointer(pc, kWhole,
                              "points just past the end of its array, where there is no object: "
                              "using it is undefined behaviour in C++");
            }
            // The result is a plain address in cell a, used from then on like a reference, so the
            // checks above are made once for each dereference.
            at(instruction.a)->object = region.first + pointerOffset(pointer);  // NOLINT
            break;
        }
    }
}

void Machine::refusePointer(std::size_t pc, int part, const std::string& what) const {
    // `part` chooses the expression to quote: the first or second operand, or the whole. An
    // operand without an expression of its own falls back to the whole, so the message has a place
    // in the source in all cases.
    const Site& site = program_.sites[pc];
    const ExpressionId id = part == kSecond  ? site.second
                            : part == kFirst ? site.first
                                             : site.expression;
    const Expression& pointer = script_.at(id == ExpressionId::kNone ? site.expression : id);
    throw ScriptError(pointer.where,
                      "'" +
                          std::string(source_.substr(pointer.begin, pointer.end - pointer.begin)) +
                          "' " + what);
}

void Machine::refuseUnread(std::size_t pc, bool second) const {
    const Site& site = program_.sites[pc];
    // The flag picks the operand that was unset, with the whole expression as the fallback. A
    // name, a member or a unary expression is quoted; anything else is called an element.
    const ExpressionId read = second ? site.second : site.first;
    const Expression& expression = script_.at(read == ExpressionId::kNone ? site.expression : read);
    const std::string named =
        expression.kind == ExpressionKind::kName ? "'" + std::string(expression.name) + "'"
        : expression.kind == ExpressionKind::kMember
            ? "the member '" + std::string(expression.name) + "'"
        : expression.kind == ExpressionKind::kUnary
            ? "'" +
                  std::string(source_.substr(expression.begin, expression.end - expression.begin)) +
                  "'"
            : std::string("this element");
    throw ScriptError(expression.where,
                      named +
                          " is read before it is given a value, which is undefined "
                          "behaviour in C++: initialise it where it is declared");
}

// ---- Checks

void Machine::refuseOutput(const Location& where) const {
    throw ScriptError(where, "the script writes more than " + describeBytes(capture_.limit()) +
                                 " of output, more than the explorer shows; it is "
                                 "refused rather than shown in part");
}

int Machine::resolve(const SpanKey& key) {
    switch (key.kind) {
        case SpanKey::Kind::kExpression:
            return spanTable_->expression(static_cast<ExpressionId>(key.id));
        case SpanKey::Kind::kDeclarator:
            return spanTable_->declarator(static_cast<std::size_t>(key.id));
        case SpanKey::Kind::kStatement:
            return spanTable_->statement(static_cast<StatementId>(key.id));
        case SpanKey::Kind::kClosing:
            return spanTable_->closing(static_cast<StatementId>(key.id));
        case SpanKey::Kind::kScriptEnd:
            return spanTable_->scriptEnd();
        case SpanKey::Kind::kMemberInitialiser:
            return spanTable_->memberInitialiser(static_cast<std::size_t>(key.id));
        case SpanKey::Kind::kMember:
            return spanTable_->member(static_cast<std::size_t>(key.id));
    }
    return -1;
}

// Whether the bytes that the expression `root` wrote would differ had the
// operands of every + been evaluated in the other order. Without calls of
// the script's own functions, evaluating an operand of + changes no String
// that already exists, so each expression's trace is its operands' traces,
// in the order they run, followed by its own, which is the same in either
// order: the trace in the other order is the same pieces of the capture,
// rearranged.
bool Machine::differsInOtherOrder(ExpressionId root) const {
    // Take operand traces at 10 to 12 and 12 to 14 and the operator's own at 14 to 15. The other
    // order is 12 to 14, 10 to 12, 14 to 15, and it is compared with the capture from 10 on. Two
    // operands that wrote the same bytes therefore make no difference.
    std::vector<Span> pieces;
    appendOtherOrder(root, pieces);
    const std::string_view bytes = capture_.bytes();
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

void Machine::appendOtherOrder(ExpressionId id, std::vector<Span>& pieces) const {
    const Expression& expression = script_.at(id);
    if (expression.kind == ExpressionKind::kConditional) {
        // Its operands run in one order, and only the one chosen of the last two.
        const NodeSpans& spans = spans_[indexOf(id)];
        pieces.push_back({spans.begin, spans.end});
        return;
    }
    // Visits the operands in the order the other choice would run them and adds the node's own
    // bytes after them. The recursion applies the same change inside the operands.
    ExpressionId firstRun = expression.first;
    ExpressionId secondRun = expression.second;
    // For + on Strings the order is the reverse of the one the run used: where it ran left first,
    // the right operand comes first here. For = and the compound assignments the right side goes
    // first in both, since their order is fixed.
    const bool isPlus = expression.kind == ExpressionKind::kBinary && expression.type.isString();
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
    // From `own` to `end` lies what the node wrote itself, after its operands. It is added last,
    // and is empty for a node that writes nothing.
    const NodeSpans& spans = spans_[indexOf(id)];
    pieces.push_back({spans.own, spans.end});
}

// ---- The loop

void Machine::prelude(std::size_t pc, bool deep) {
    const unsigned prelude = program_.code[pc].prelude;
    const Site& site = program_.sites[pc];
    // Does the less common work due before an instruction: the output limit, then nesting, then
    // steps. Where several limits are passed at once, this order decides which is reported.
    if ((prelude & kPreludeCheckOutput) != 0) {
        checkOutput(site.outputAt);
    }
    if (deep) {
        checkNesting(pc);
    }
    const unsigned steps = prelude & kPreludeSteps;
    if (steps != 0) {
        stepPc_ = pc;
        steps_ += steps;
        if (steps_ > maxSteps_) {
            refuseStepsAt(pc);
        }
    }
}

void Machine::refuseStepsAt(std::size_t pc) const {
    const Site& site = program_.sites[pc];
    // An instruction may count two steps with two places in the source. With a limit of 100 and
    // 100 steps taken, the total becomes 102 and the first of the two was already too many; from
    // 99 it becomes 101, and the second is to blame.
    const bool first = (program_.code[pc].prelude & kPreludeSteps) == 2 && steps_ - 1 > maxSteps_;
    refuseSteps(first ? site.firstStepAt : site.stepAt);
}

// Has the operator as a template argument, so the switch in quickly() can be settled when this is
// compiled. The result goes straight to a cell of the frame, so an instruction whose target lies
// elsewhere must use kArithmetic.
template <Operator kOperation>
void Machine::binary(const Instruction& instruction, std::size_t pc) {
    const std::int64_t a = read(instruction.b, pc, false);
    const std::int64_t b = read(instruction.c, pc, true);
    std::int64_t result = 0;
    if (!quickly(kOperation, a, b, result)) {
        result = arithmetic(kOperation, a, b, program_.sites[pc].where);
    }
    store(base_ + instruction.a.index, result);  // a cell of the frame
}

// The one dispatch loop: a case for each instruction, each short, the
// instructions' own complexity being in their helpers.
void Machine::execute(std::size_t pc) {  // NOLINT(readability-function-cognitive-complexity)
    const Instruction* const code = program_.code.data();
    // kCheckNesting where the running call could nest past kMaxRunDepth,
    // held here, set at each call and return.
    unsigned nesting = 0;
    for (;;) {
        const Instruction& instruction = code[pc];
        // One test covers both reasons to do extra work, the instruction's own flags and a call
        // that may nest too deep, so the usual instruction with neither goes straight to its case.
        const unsigned opening = instruction.prelude | nesting;
        if (opening != 0) {
            // Holds when no flag above the step bits is set: kCheckNesting or a check of the
            // output makes the value larger and leads to prelude().
            if (opening <= kPreludeSteps) {  // steps only, the commonest
                stepPc_ = pc;
                steps_ += opening;
                if (steps_ > maxSteps_) {
                    refuseStepsAt(pc);
                }
            } else {
                prelude(pc, nesting != 0);
            }
        }
        switch (instruction.op) {
            case Op::kStatement:
                stepAt(pc);
                // In a folded stretch no record is begun, and the statement takes the last record
                // as its own, so that its notes and the resumption after a call go there.
                if (foldedIn()) {
                    activations_.back().firstRecord = results_.statements.size() - 1;
                } else {
                    beginStatement(static_cast<StatementId>(instruction.n));
                }
                break;
            case Op::kTail: {
                const SyntaxStatement& statement =
                    script_.at(static_cast<StatementId>(instruction.n));
                stepAt(pc);
                beginRecord(
                    StatementKind::kStatement, instruction.n, statement.end,
                    source_.substr(statement.end.offset, statement.tailEnd - statement.end.offset));
                // Set here too because beginRecord() may have returned early in a folded stretch.
                activations_.back().firstRecord = results_.statements.size() - 1;
                break;
            }
            case Op::kBlockEnd: {
                stepAt(pc);
                if (foldedIn()) {
                    break;
                }
                const SyntaxStatement& statement =
                    script_.at(static_cast<StatementId>(instruction.n));
                beginRecord(StatementKind::kBlockEnd, instruction.n, statement.end, "}");
                break;
            }
            case Op::kScriptEnd:
                stepAt(pc);
                beginRecord(StatementKind::kScriptEnd, static_cast<int>(script_.statements.size()),
                            script_.end, script_.wholeProgram ? "}" : "");
                break;
            case Op::kBeforeMain:
                stepAt(pc);
                beginStatement(static_cast<StatementId>(instruction.n), StatementKind::kBeforeMain);
                break;
            case Op::kAfterMain:
                stepAt(pc);
                beginDestructionAfterMain(static_cast<std::size_t>(instruction.n));
                break;
            case Op::kClassCalls:
                noteClassCalls(static_cast<std::size_t>(instruction.n));
                break;
            // Static objects register their destruction once they are made. kExit takes the last
            // one registered first and jumps to its code, which gives the reverse order of
            // construction that C++ prescribes, and the run ends when none is left.
            case Op::kAtExit:
                exits_.push_back(instruction.n);
                break;
            case Op::kExit:
                if (exits_.empty()) {
                    return;
                }
                pc = program_.exits[static_cast<std::size_t>(exits_.back())];
                exits_.pop_back();
                continue;
            case Op::kStep:
                step(static_cast<std::uint64_t>(instruction.n));
                break;
            case Op::kLoopEnter:
                loops_.push_back(0);
                break;
            case Op::kLoopNext:
                // laterLoops_ goes up once for each loop, at the iteration just after the last one
                // shown. The test is for equality, so further iterations do not count again, and
                // kLoopExit takes the one back.
                if (++loops_.back() == kShownIterations + 1) {
                    ++laterLoops_;
                }
                break;
            case Op::kLoopExit:
                if (loops_.back() > kShownIterations) {
                    --laterLoops_;
                }
                loops_.pop_back();
                break;
            // Notes go to the statement's first record here and to the newest one in kNoteLast;
            // the two differ once a call has split the statement into several records.
            case Op::kNoteFirst:
                results_.statements[activations_.back().firstRecord].notes |=
                    static_cast<unsigned>(instruction.n);
                break;
            case Op::kNoteLast:
                results_.statements.back().notes |= static_cast<unsigned>(instruction.n);
                break;
            case Op::kNoteOrder: {
                const SyntaxStatement& statement =
                    script_.at(static_cast<StatementId>(instruction.n));
                // If the statement calls the script's own functions, rearranging the captured
                // traces proves nothing, so it is marked without a comparison.
                if (statement.callsInside || differsInOtherOrder(program_.sites[pc].expression)) {
                    results_.statements[activations_.back().firstRecord].orderDependent = true;
                }
                break;
            }
            case Op::kMarkBegin: {
                NodeSpans& spans = spans_[static_cast<std::size_t>(instruction.n)];
                spans.begin = capture_.size();
                // `own` starts equal to `begin`, so an expression without operands, for which no
                // kMarkOwn comes, has its whole output as its own.
                spans.own = spans.begin;
                break;
            }
            case Op::kMarkOwn:
                spans_[static_cast<std::size_t>(instruction.n)].own = capture_.size();
                break;
            case Op::kMarkEnd:
                spans_[static_cast<std::size_t>(instruction.n)].end = capture_.size();
                break;
            case Op::kOpenAccesses:
            case Op::kMiddleOfAccesses:
                // The same action serves both: the first mark says where the left operand's
                // accesses begin, the second where the right one's do. compareAccesses() takes
                // both away again.
                accessMarks_.push_back(accesses_.size());
                break;
            case Op::kCompareAccesses:
                compareAccesses(pc);
                break;
            case Op::kNoteAccess:
                noteAccess(pc);
                break;
            case Op::kSpan:
                attribution_->setSpan(spanOf(static_cast<std::size_t>(instruction.n)));
                break;
            case Op::kPlace:
                // Paused attribution skips the naming here, while kPlaceResult names its object
                // regardless.
                if (!attribution_->paused()) {
                    place(at(instruction.a), static_cast<std::size_t>(instruction.n));
                }
                break;
            case Op::kPlaceResult:
                place(at(instruction.a), static_cast<std::size_t>(instruction.n));
                break;
            case Op::kJump:
                pc = static_cast<std::size_t>(instruction.n);
                continue;
            case Op::kJumpIfZero:
                if (read(instruction.a, pc, false) == 0) {
                    pc = static_cast<std::size_t>(instruction.n);
                    continue;
                }
                break;
            case Op::kJumpOnComparison: {
                const std::int64_t a = read(instruction.b, pc, false);
                const std::int64_t b = read(instruction.c, pc, true);
                // Operand a is no cell here: its index is the operator and its offset the answer,
                // 1 or 0, at which to jump. One instruction thus serves both a jump when the
                // comparison holds and one when it fails.
                if (compare(static_cast<Operator>(instruction.a.index), a, b) ==
                    instruction.a.offset) {
                    pc = static_cast<std::size_t>(instruction.n);
                    continue;
                }
                break;
            }
            // A loop's counting, comparing and jumping in one instruction. Operand a gives the
            // counter's cell and, in its offset, the direction; c gives the operator and the
            // answer to jump on. The counter is stored without conversion, so it has to be an int.
            case Op::kCountAndJump: {
                const std::int64_t before = read(instruction.a, pc, false);
                const Operator change =
                    instruction.a.offset != 0 ? Operator::kPlus : Operator::kMinus;
                std::int64_t after = 0;
                if (!quickly(change, before, 1, after)) {
                    after = arithmetic(change, before, 1, program_.sites[pc].where);
                }
                // Stored before the bound is read, so a bound that depends on the counter sees its
                // new value, as it would after a separate ++.
                store(base_ + instruction.a.index, after);
                if (compare(static_cast<Operator>(instruction.c.index), after,
                            read(instruction.b, pc, true)) == instruction.c.offset) {
                    pc = static_cast<std::size_t>(instruction.n);
                    continue;
                }
                break;
            }
            case Op::kJumpUnlessZero:
                if (read(instruction.a, pc, false) != 0) {
                    pc = static_cast<std::size_t>(instruction.n);
                    continue;
                }
                break;
            case Op::kHalt:
                return;
            case Op::kCopyScalar: {
                const std::int64_t value = read(instruction.b, pc, false);
                write(instruction.a, converted(baseOf(instruction.c), value), pc);
                break;
            }
            // Needed because frames reuse cells: a variable declared without a value in a loop or
            // a later call would otherwise still count as set from last time.
            case Op::kUninitialise:
                at(instruction.a)->initialised = false;
                break;
            case Op::kArithmetic: {
                const std::int64_t a = read(instruction.b, pc, false);
                const std::int64_t b = read(instruction.c, pc, true);
                const auto operation = static_cast<Operator>(instruction.n);
                std::int64_t result = 0;
                if (!quickly(operation, a, b, result)) {
                    result = arithmetic(operation, a, b, program_.sites[pc].where);
                }
                store(at(instruction.a), result);
                break;
            }
            case Op::kAdd:
                binary<Operator::kPlus>(instruction, pc);
                break;
            case Op::kSubtract:
                binary<Operator::kMinus>(instruction, pc);
                break;
            case Op::kMultiply:
                binary<Operator::kTimes>(instruction, pc);
                break;
            case Op::kRemainder:
                binary<Operator::kRemainder>(instruction, pc);
                break;
            case Op::kNot:
                store(at(instruction.a), read(instruction.b, pc, false) == 0 ? 1 : 0);
                break;
            // Computed as 0 - x, which brings the overflow check along: negating -2147483648 gives
            // 2147483648, which does not fit an int and is refused.
            case Op::kNegate:
                store(at(instruction.a),
                      arithmetic(Operator::kMinus, 0, read(instruction.b, pc, false),
                                 program_.sites[pc].where));
                break;
            case Op::kIncrement: {
                const std::int64_t before = read(instruction.a, pc, false);
                const Operator change = static_cast<Operator>(instruction.n) == Operator::kIncrement
                                            ? Operator::kPlus
                                            : Operator::kMinus;
                // The operand is promoted to int, changed, and converted back.
                std::int64_t after = 0;
                if (!quickly(change, before, 1, after)) {
                    after = arithmetic(change, before, 1, program_.sites[pc].where);
                }
                // An int overflows and is refused above, but a smaller type wraps here: a char of
                // 127 becomes 128 and is stored as -128, and an unsigned short of 0 decremented
                // becomes 65535.
                write(instruction.a, converted(baseOf(instruction.c), after), pc);
                // The old value is stored for the postfix form, whose result it is. The prefix
                // form's result is the variable itself.
                if (instruction.c.offset == 0) {
                    store(at(instruction.b), before);
                }
                break;
            }
            case Op::kCompound: {
                // The right operand is read before the left, the order C++ prescribes for compound
                // assignment, so if both are unset the right one is reported.
                const std::int64_t b = read(instruction.b, pc, true);
                const std::int64_t a = read(instruction.a, pc, false);
                const auto operation = static_cast<Operator>(instruction.n);
                std::int64_t result = 0;
                if (!quickly(operation, a, b, result)) {
                    result = arithmetic(operation, a, b, program_.sites[pc].where);
                }
                write(instruction.a, converted(baseOf(instruction.c), result), pc);
                break;
            }
            case Op::kTruth:
                store(at(instruction.a), read(instruction.b, pc, false) != 0 ? 1 : 0);
                break;
            case Op::kStringDefault: {
                Cell* const cell = at(instruction.a);
                hold(made(cell, new (cell->bytes) String()), program_.sites[pc].where);
                break;
            }
            case Op::kStringLength: {
                const Site& site = program_.sites[pc];
                // The length is checked before the cell is touched, so a refusal leaves no
                // half-made String behind. The same order is kept for the text in kStringText.
                const unsigned short length = countOf(read(instruction.b, pc, false), "length",
                                                      script_.at(site.expression).where);
                Cell* const cell = at(instruction.a);
                hold(made(cell, new (cell->bytes) String(length)), site.where);
                break;
            }
            case Op::kStringText: {
                const char* const text = textOf(instruction.b, instruction.n, pc);
                Cell* const cell = at(instruction.a);
                hold(made(cell, new (cell->bytes) String(text)), program_.sites[pc].where);
                break;
            }
            case Op::kLoadText:
                write(instruction.a,
                      instruction.n >= 0 ? textPointer(static_cast<std::size_t>(instruction.n), 0)
                                         : read(instruction.b, pc, false),
                      pc);
                break;
            case Op::kPointerAdd:
            case Op::kPointerDifference:
            case Op::kPointerCompare:
            case Op::kPointerRead:
                pointers(pc);
                break;
            case Op::kRegionBegin:
            case Op::kRegionEnd:
            case Op::kAddressOf:
            case Op::kDeref:
                regions(pc);
                break;
            case Op::kNew:
            case Op::kEachDefault:
            case Op::kEachDestroy:
            case Op::kDeleteCheck:
            case Op::kFree:
                heap(pc);
                break;
            case Op::kSameObject:
                store(at(instruction.a),
                      (at(instruction.b) == at(instruction.c)) != (instruction.n != 0) ? 1 : 0);
                break;
            case Op::kStringCopy: {
                const String& source = at(instruction.b)->string();
                Cell* const cell = at(instruction.a);
                hold(made(cell, new (cell->bytes) String(source)), program_.sites[pc].where);
                break;
            }
            case Op::kStringSum: {
                const String& left = at(instruction.b)->string();
                const String& right = at(instruction.c)->string();
                Cell* const cell = at(instruction.a);
                // The result of + initialises the String itself: no copy.
                hold(made(cell, new (cell->bytes) String(left + right)), program_.sites[pc].where);
                break;
            }
            case Op::kStringAssign: {
                Cell* const target = at(instruction.a);
                String& string = target->string();
                const String& source = at(instruction.b)->string();
                // Assigning a String to itself is left out, and references to its characters stay
                // good. In other cases they are marked before the assignment, as the buffer they
                // point into is about to be replaced.
                if (&string != &source && !characterReferences_.empty()) {
                    loseCharactersOf(target,
                                     static_cast<std::int32_t>(program_.sites[pc].expression));
                }
                release(string);
                string = source;
                hold(string, program_.sites[pc].where);
                break;
            }
            case Op::kStringAppend: {
                Cell* const target = at(instruction.a);
                String& string = target->string();
                const String& source = at(instruction.b)->string();
                // No exception for the String itself here, unlike assignment: s += s gives s a new
                // buffer as well, so references to its characters are lost.
                if (!characterReferences_.empty()) {
                    loseCharactersOf(target,
                                     static_cast<std::int32_t>(program_.sites[pc].expression));
                }
                release(string);
                string += source;
                hold(string, program_.sites[pc].where);
                break;
            }
            case Op::kStringDestroy: {
                Cell* const string = at(instruction.a);
                // With c set, the String may not have been made on the path taken, and `live`
                // tells. Without c, it must be alive.
                if (instruction.c.index != 0 && !string->live) {
                    break;
                }
                destroyString(string);
                if (instruction.n != 0) {
                    results_.statements.back().notes |=
                        static_cast<unsigned>(Note::kParametersDieAtTheEnd);
                }
                break;
            }
            case Op::kLength:
                store(at(instruction.a), at(instruction.b)->string().getLength());
                break;
            case Op::kSubscript: {
                Cell* const owner = at(instruction.b);
                String& string = owner->string();
                const unsigned short position =
                    countOf(read(instruction.c, pc, true), "index",
                            script_.at(program_.sites[pc].second).where);
                Cell* const value = at(instruction.a);
                // For a read, the value is copied at once through the const operator[]. Otherwise
                // the cell receives a designation, the character's address with its String and
                // index, so that a later write can reach it and be checked for the terminator.
                if (instruction.n != 0) {
                    store(value,
                          converted(BaseType::kChar, static_cast<const String&>(string)[position]));
                } else {
                    value->character = {&string[position], owner, position};
                }
                break;
            }
            case Op::kElement: {
                const std::int64_t index = read(instruction.c, pc, true);
                // An index equal to the count is refused too: for an array of 3, indexes 0 to 2
                // pass. The test comes before the address is formed, with a.offset as the number
                // of cells in an element.
                if (index < 0 || index >= instruction.n) {
                    throw ScriptError(
                        script_.at(program_.sites[pc].second).where,
                        "index " + std::to_string(index) + " is out of bounds: the array holds " +
                            std::to_string(instruction.n) +
                            " elements, and C++ leaves reading or writing past them undefined");
                }
                Cell* const array = at(instruction.b);
                base_[instruction.a.index].object =
                    array + static_cast<std::size_t>(index) * instruction.a.offset;
                break;
            }
            case Op::kBindCharacter: {
                const Character character = base_[instruction.b.index].character;
                Cell* const pointer = at(instruction.a);
                // A char that has a cell of its own needs no special reference: the pointer leads
                // straight to the cell.
                if (character.at == nullptr) {
                    pointer->object = character.owner;
                    break;
                }
                Cell* const reference = at(instruction.c);
                reference->character = character;
                // A cell has refersToCharacter set just while it is in characterReferences_, which
                // is the list loseCharactersOf() searches. kForgetCharacter undoes both and relies
                // on finding the cell there.
                reference->refersToCharacter = true;
                reference->lostBy = -1;
                characterReferences_.push_back(reference);
                pointer->object = reference;
                break;
            }
            case Op::kCharacterOf: {
                Cell* const target = at(instruction.b)->object;
                Cell* const designation = at(instruction.a);
                // Turns a bound reference back into a designation. A target that is an ordinary
                // char is designated by its cell; one that refers into a String is first checked
                // for having lost its character.
                if (!target->refersToCharacter) {
                    designation->character = {nullptr, target, 0};
                    break;
                }
                if (target->character.at == nullptr) {
                    refuseLostCharacter(*target, pc);
                }
                designation->character = target->character;
                break;
            }
            case Op::kDesignate:
                if (instruction.b.access == Access::kCharacter) {
                    at(instruction.a)->character = base_[instruction.b.index].character;
                } else {
                    at(instruction.a)->character = {nullptr, at(instruction.b), 0};
                }
                break;
            case Op::kForgetCharacter: {
                Cell* const reference = at(instruction.a);
                // The same reference may have been bound to an ordinary char, in which case it was
                // not put in the list and there is nothing to remove. Doing this before the
                // frame's cells are reused keeps the list free of pointers to other calls' cells.
                if (reference->refersToCharacter) {
                    reference->refersToCharacter = false;
                    characterReferences_.erase(std::find(characterReferences_.begin(),
                                                         characterReferences_.end(), reference));
                }
                break;
            }
            case Op::kObjectDefault:
                objectDefault(at(instruction.a),
                              program_.shapes[static_cast<std::size_t>(instruction.n)],
                              instruction.c.index != 0, instruction.c.offset);
                break;
            case Op::kObjectCopy:
                objectCopy(at(instruction.a), at(instruction.b),
                           program_.shapes[static_cast<std::size_t>(instruction.n)]);
                break;
            case Op::kObjectAssign:
                objectAssign(at(instruction.a), at(instruction.b),
                             program_.shapes[static_cast<std::size_t>(instruction.n)],
                             static_cast<std::int32_t>(instruction.c.index));
                break;
            case Op::kObjectDestroy:
                // Where c.offset is set, c.index names a cell that says whether the object was
                // made at all, for objects on a path that may not have run.
                if (instruction.c.offset != 0 && base_[instruction.c.index].scalar == 0) {
                    break;  // not made
                }
                objectDestroy(at(instruction.a),
                              program_.shapes[static_cast<std::size_t>(instruction.n)]);
                break;
            case Op::kPrintString:
            case Op::kPrintText:
            case Op::kPrintScalar:
            case Op::kPrintEndl:
                print(pc);
                break;
            case Op::kBind:
                at(instruction.a)->object = at(instruction.b);
                break;
            case Op::kDanglingBinding: {
                Cell* reference = at(instruction.a);
                const auto first = static_cast<std::size_t>(instruction.n);
                // Cells from `first` to the frame's end are temporaries that die with the
                // declaration. A reference that turns out to point there is set to null, which is
                // no error yet: kCheckBound refuses it if the program goes on to use it.
                if (within(reference->object, base_ + first,
                           activations_.back().function->cells - first)) {
                    reference->object = nullptr;
                }
                break;
            }
            case Op::kCheckBound:
                if (at(instruction.a)->object == nullptr) {
                    const Site& site = program_.sites[pc];
                    const Expression& name = script_.at(site.expression);
                    throw ScriptError(
                        name.where,
                        "'" + std::string(name.name) +
                            "' refers to a temporary that died at the end of its declaration "
                            "(line " +
                            std::to_string(instruction.n) +
                            "): bound through a function's result, a temporary does not live as "
                            "long as the reference, so this uses a dangling reference, which is "
                            "undefined behaviour in C++");
                }
                break;
            case Op::kCallCheck:
                checkCall(pc, instruction.n);
                break;
            case Op::kCall:
                call<false>(pc);
                // The callee's activation is now the last one, so the entry and the nesting flag
                // are taken from it. `continue` skips the ++pc below, which would pass over its
                // first instruction.
                pc = activations_.back().function->entry;
                nesting = activations_.back().deep ? kCheckNesting : 0;
                continue;
            case Op::kCallMember:
                call<true>(pc);
                pc = activations_.back().function->entry;
                nesting = activations_.back().deep ? kCheckNesting : 0;
                continue;
            case Op::kReturnScalar: {
                // The value is read and stored before the function's locals are destroyed, so the
                // result may depend on them. With b set, nothing is left to destroy and the
                // function returns at once; otherwise the following instructions clean up first.
                const std::int64_t value = read(instruction.a, pc, false);
                if (base_[0].object != nullptr) {
                    store(base_[0].object, converted(static_cast<BaseType>(instruction.n), value));
                }
                if (instruction.b.index != 0) {
                    pc = returnFromCall();
                    nesting = activations_.back().deep ? kCheckNesting : 0;
                    continue;
                }
                break;
            }
            case Op::kReturnReference:
                returnReference(pc);
                break;
            case Op::kFallOff:
                throw ScriptError(program_.sites[pc].where,
                                  "this function ends without returning a value, which is "
                                  "undefined behaviour in C++: return one on every path");
            case Op::kReturnAtEnd:
                // Output written since the last check is tested before leaving, and refused at
                // this place, before returnFromCall() makes a record for the caller.
                if (capture_.overflowed()) {
                    refuseOutput(program_.sites[pc].where);
                }
                [[fallthrough]];
            case Op::kReturn:
                // The flag is taken anew from the caller, which may be less deep than the function
                // it called, and execution goes on after the call.
                pc = returnFromCall();
                nesting = activations_.back().deep ? kCheckNesting : 0;
                continue;
            default:
                // Every instruction the lowering makes is one of the above:
                // the switch needs no check of its range.
                __builtin_unreachable();
        }
        ++pc;
    }
}

}  // namespace explore
