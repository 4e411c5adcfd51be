// SPDX-License-Identifier: MIT
// The machine: runs a lowered Program (lowering.h) on real Strings, as the
// compiled program would, in one loop over its instructions.

#ifndef TRACED_STRING_EXPLORE_MACHINE_H
#define TRACED_STRING_EXPLORE_MACHINE_H

#include <explore/front/checker.h>
#include <explore/front/syntax.h>
#include <explore/run/attribution.h>
#include <explore/run/capture.h>
#include <explore/run/instructions.h>
#include <explore/vocabulary.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace explore {

// Takes a checked Script and its Program, and gives the runs of its
// statements (Results' statements, call records and printed spans; the
// costs are left to the caller), with std::cout writing to `capture`.
//
// One dispatch loop runs the instructions of every function: a call pushes
// a frame of cells onto a stack of them that grows by chunks, each twice the
// last, and is used again by the next call, so that neither a call, a
// statement nor a value allocates. Strings live in their cells: the only
// arrays allocated with new[] are the Strings' own, so that they can be
// counted around the machine. With Options::statements, each statement's
// run is recorded as it starts, and with Options::foldLaterIterations each
// stretch of later iterations as one; with Options::attribution, an
// Attribution observes the run, each line tied to the span its instruction
// names, paused over a stretch folded.
// An object of the program's that pointers are taken to: its cells, of its
// elements (one, for an object not an array), and whether it is alive.
// One made by new is `made` by the instruction at Program index `madeBy`,
// of the kind of delete that destroys it, and its cells are its own.
struct Region {
    enum class Made : std::uint8_t { kVariable, kByNew, kByNewArray };
    Cell* first = nullptr;
    std::uint32_t cells = 0;
    std::uint32_t elementCells = 0;
    bool live = false;
    Made made = Made::kVariable;
    std::size_t madeBy = 0;
    std::vector<Cell> storage;
};

class Machine {
public:
    Machine(const Script& script, std::string_view source, const Program& program,
            const Options& options, CaptureBuffer& capture, Results& results);
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // Runs main, adding each statement's run to the results; raises
    // ScriptError for a refusal met while running.
    void run();

    // The number of new[] calls and bytes made so far, read at each
    // statement's start and end.
    using AllocationReader = std::uint64_t (*)(bool bytes);
    void countAllocationsWith(AllocationReader reader) { allocations_ = reader; }

private:
    // A call running: its function, its cells, and where it returns to.
    struct Activation {
        const LoweredFunction* function = nullptr;
        Cell* base = nullptr;
        std::size_t returnTo = 0;
        // Where the caller's cells end, to free this call's.
        std::size_t chunk = 0;
        Cell* top = nullptr;
        Cell* end = nullptr;
        int record = 0;               // its index in Results::callRecords
        std::size_t firstRecord = 0;  // the first run of the statement running in it
        std::size_t loops = 0;        // its loops' first entry in loops_
        int depth = 0;      // the levels of statements and expressions open in the calls below it
        bool deep = false;  // whether its own could pass kMaxRunDepth
    };

    // ---- The loop
    void execute(std::size_t pc);
    // What instruction `pc` does first (Instruction::prelude), and, for a
    // call that could nest too deep, the check of its nesting.
    void prelude(std::size_t pc, bool deep);
    Cell* at(const Operand& operand) {
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-union-access)
        return operand.access == Access::kThrough ? base_[operand.index].object + operand.offset
                                                  : base_ + operand.index;
    }
    // A scalar read: from a cell of the frame, or through a pointer (a
    // reference's, or a member function's *this), at once; else through
    // readElsewhere().
    std::int64_t read(const Operand& operand, std::size_t pc, bool second) {
        const Cell* cell = base_ + operand.index;
        if (operand.access != Access::kFrame) {
            if (operand.access != Access::kThrough) {
                return readElsewhere(operand, pc, second);
            }
            cell = at(operand);
        }
        if (!cell->initialised) {
            refuseUnread(pc, second);
        }
        return cell->scalar;  // NOLINT(cppcoreguidelines-pro-type-union-access)
    }
    std::int64_t readElsewhere(const Operand& operand, std::size_t pc, bool second);
    std::int64_t readCharacter(const Character& character, std::size_t pc, bool second);
    // Stores `value`, converted already, in the scalar or the char `operand` designates.
    void write(const Operand& operand, std::int64_t value, std::size_t pc) {
        if (operand.access == Access::kFrame) {
            store(base_ + operand.index, value);
        } else if (operand.access == Access::kCharacter) {
            // NOLINTNEXTLINE(cppcoreguidelines-pro-type-union-access)
            writeCharacter(base_[operand.index].character, value, pc);
        } else {
            store(at(operand), value);
        }
    }
    void writeCharacter(const Character& character, std::int64_t value, std::size_t pc);
    static void store(Cell* cell, std::int64_t value) {
        cell->scalar = value;  // NOLINT(cppcoreguidelines-pro-type-union-access)
        cell->initialised = true;
    }
    [[noreturn]] void refuseUnread(std::size_t pc, bool second) const;
    // a = b `kOperation` c, on ints.
    template <Operator kOperation>
    void binary(const Instruction& instruction, std::size_t pc);

    // ---- Records
    void beginRecord(StatementKind kind, int id, const Location& where, std::string_view source,
                     bool resumed = false);
    void closeRecord();
    void beginStatement(StatementId id, StatementKind kind = StatementKind::kStatement);
    void beginDestructionAfterMain(std::size_t object);
    // Adds Program::classCalls[set] to the calls the statement running makes.
    void noteClassCalls(std::size_t set);
    // Whether a run beginning now is one more of the stretch of later
    // iterations recorded last (Options::foldLaterIterations), counted so.
    bool foldedIn() {
        if (foldedOpen_ && laterLoops_ > 0) {
            ++results_.statements.back().runs;
            return true;
        }
        return false;
    }
    void resumeStatement();
    // Takes `count` steps, refused where the last statement run began.
    void step(std::uint64_t count = 1) {
        steps_ += count;
        if (steps_ > maxSteps_) {
            refuseSteps(program_.sites[stepPc_].stepAt);
        }
    }
    // The step of the run beginning at instruction `pc`, a record's.
    void stepAt(std::size_t pc) {
        stepPc_ = pc;
        step();
    }
    [[noreturn]] void refuseSteps(const Location& where) const;
    // Refuses the step of instruction `pc`'s prelude that passed the limit.
    [[noreturn]] void refuseStepsAt(std::size_t pc) const;

    // ---- Frames
    Cell* pushFrame(const LoweredFunction& function);
    Cell* nextChunk(std::uint32_t cells);
    // Refuses a call past kMaxCallDepth; then takes `steps`, its first argument's.
    void checkCall(std::size_t pc, std::int32_t steps) {
        if (activations_.size() >= static_cast<std::size_t>(kMaxCallDepth)) {
            refuseCallDepth(pc);
        }
        step(static_cast<std::uint64_t>(steps));
    }
    [[noreturn]] void refuseCallDepth(std::size_t pc) const;
    // A call and its return, inlined into the loop, which has the registers
    // saved already: a function of their own spent a fifth of a call's
    // instructions on its entry and exit. kMember: a member function's, given
    // its object.
    template <bool kMember>
    [[gnu::always_inline]] inline void call(std::size_t pc);
    [[gnu::always_inline]] inline std::size_t returnFromCall();
    void unwind();
    void releaseLeaked();

    // ---- Strings and objects
    // Program::texts[literal], or, for -1, the text that the pointer in
    // `cell` points to (nullptr for a null one), refusing one past its end.
    const char* textOf(const Operand& cell, std::int32_t literal, std::size_t pc) {
        return literal >= 0 ? program_.texts[static_cast<std::size_t>(literal)].data()
                            : pointedText(cell, pc);
    }
    const char* pointedText(const Operand& cell, std::size_t pc);
    // The pointers' instructions (kPointerAdd and the rest).
    void pointers(std::size_t pc);
    void regions(std::size_t pc);
    void heap(std::size_t pc);
    void newObject(std::size_t pc);
    void eachElement(std::size_t pc);
    void checkDelete(std::size_t pc);
    // The objects new made that nothing deleted, as the run ends.
    void noteLeaks();
    [[noreturn]] void refuseRegions(std::size_t pc) const;
    // The region a pointer into an object points into, refused where the
    // object no longer exists.
    const Region& liveRegion(std::int64_t pointer, std::size_t pc, int part) const;
    const char* charsFrom(std::int64_t pointer, std::size_t pc);
    // The char at cell `at` of `region`, refused at or past `end` or without a value.
    std::int64_t charIn(const Region& region, std::size_t at, std::size_t end, std::size_t pc,
                        int part) const;
    std::int64_t movedPointer(std::int64_t pointer, std::int64_t by, std::size_t pc,
                              std::int32_t cells) const;
    bool sameStorage(std::int64_t a, std::int64_t b) const;
    bool comparedPointers(Operator operation, std::int64_t a, std::int64_t b, std::size_t pc) const;
    std::int64_t readThrough(std::int64_t pointer, std::int64_t index, std::size_t pc);
    // Refuses, with `otherwise`, pointers `a` and `b` that do not point into
    // one text (two null ones do where `nullAllowed`).
    void requireOneText(std::int64_t a, std::int64_t b, std::size_t pc,
                        const std::string& otherwise, bool nullAllowed) const;
    // Whether the pointers `a` and `b` are equal, refused where C++ leaves it open.
    bool samePointer(std::int64_t a, std::int64_t b, std::size_t pc) const;
    // `what` of the pointer instruction `pc`'s operand (kFirst, kSecond) or
    // its whole expression (kWhole), as written.
    static constexpr int kFirst = 0;
    static constexpr int kSecond = 1;
    static constexpr int kWhole = 2;
    [[noreturn]] void refusePointer(std::size_t pc, int part, const std::string& what) const;
    // `string`, just constructed in `cell`, from now on live there: a refused
    // run destroys it. (Marked once made, so that a constructor that throws
    // leaves nothing to destroy.)
    // cppcheck-suppress constParameter ; the String made, given back to act on
    static String& made(Cell* cell, String* string) {
        cell->live = true;
        return *string;
    }
    void destroyString(Cell* cell);
    // Counts `string`'s bytes (its length + 1) among those the live Strings
    // hold, refusing at `where` what passes Options::maxHeldBytes.
    void hold(const String& string, const Location& where) {
        heldBytes_ += std::size_t{string.getLength()} + 1;
        if (heldBytes_ > maxHeldBytes_) {
            refuseHeld(where);
        }
    }
    void release(const String& string) { heldBytes_ -= std::size_t{string.getLength()} + 1; }
    [[noreturn]] void refuseHeld(const Location& where) const;
    // `only`: kScalarsOnly, kStringsOnly, or 0 for all of it.
    void objectDefault(Cell* cell, const Shape& shape, bool valueInitialise, std::uint32_t only);
    void objectCopy(Cell* to, Cell* from, const Shape& shape);
    void objectAssign(Cell* to, Cell* from, const Shape& shape, std::int32_t by);
    void objectDestroy(Cell* cell, const Shape& shape);
    void print(std::size_t pc);
    // A String among the parts of a placed object: its cell within the
    // object, what it is and its name, an index of Results::names.
    struct PlacedString {
        std::uint32_t cell = 0;
        ObjectKind kind = ObjectKind::kNamed;
        int name = -1;
    };
    void place(Cell* object, std::size_t index);
    void placeElement(Cell* element, std::size_t index, std::uint32_t i);
    void findParts(std::vector<PlacedString>& strings, std::uint32_t first, const Type& type,
                   int whole, ObjectKind made);
    void returnReference(std::size_t pc);
    void noteAccess(std::size_t pc);
    void checkNesting(std::size_t pc) const;
    void compareAccesses(std::size_t pc);
    void refuseDangling(const Cell* target, bool character, std::size_t pc);
    void loseCharactersOf(const Cell* string, std::int32_t by);
    [[noreturn]] void refuseLostCharacter(const Cell& reference, std::size_t pc) const;

    // ---- Checks
    [[noreturn]] void refuseStack(Location where) const;
    void checkOutput(const Location& where) const {
        if (capture_.overflowed()) {
            refuseOutput(where);
        }
    }
    [[noreturn]] void refuseOutput(const Location& where) const;
    // The index in Results::spans of Program::spans[index], added at its first use.
    int spanOf(std::size_t index) {
        int& span = resolvedSpans_[index];
        if (span < 0) {
            span = resolve(program_.spans[index]);
        }
        return span;
    }
    int resolve(const SpanKey& key);
    bool differsInOtherOrder(ExpressionId root) const;
    void appendOtherOrder(ExpressionId id, std::vector<Span>& pieces) const;

    const Script& script_;
    std::string_view source_;
    const Program& program_;
    OperandOrder order_;
    std::size_t maxHeldBytes_;
    std::uint64_t maxSteps_;
    bool recording_;
    bool folding_;  // Options::foldLaterIterations
    CaptureBuffer& capture_;
    Results& results_;
    AllocationReader allocations_ = nullptr;

    // The stack of cells: chunks that never move, each twice the last.
    std::vector<std::vector<Cell>> chunks_;
    // The objects of static storage, zero-initialised as the run begins, and
    // those made so far, by Script::statics index, oldest first.
    std::vector<Cell> statics_;
    std::vector<std::int32_t> exits_;
    std::size_t chunk_ = 0;
    Cell* top_ = nullptr;  // the first cell free
    Cell* end_ = nullptr;  // the end of the chunk it is in
    std::vector<Activation> activations_;
    Cell* base_ = nullptr;                    // the running call's cells
    std::vector<Cell*> characterReferences_;  // the live references to characters
    // The scalars read and changed within the operands of unsequenced
    // operators (kOpenAccesses), and where each operator's operands' begin.
    struct Noted {
        const void* scalar = nullptr;
        ScalarAccess access;
    };
    std::vector<Noted> accesses_;
    std::vector<std::size_t> accessMarks_;
    std::vector<std::uint32_t> loops_;  // the run of each open loop, innermost last
    // The objects pointers are taken to (objectPointer's regions), each with
    // its parts, in the order they were made, and those alive by their first
    // cell, for kAddressOf to find one from a cell within it.
    std::vector<Region> regions_;
    std::map<const Cell*, std::uint32_t> liveRegions_;
    std::string chars_;  // the characters charsFrom() read from cells
    // The compiled program's allocations by new and new[], and their bytes,
    // counted beside the Strings'; and the cells of what new made and nothing
    // deleted yet.
    std::uint64_t heapAllocations_ = 0;
    std::uint64_t heapBytes_ = 0;
    std::size_t heapCells_ = 0;
    int laterLoops_ = 0;

    std::size_t heldBytes_ = 0;
    std::uint64_t steps_ = 0;
    // The instruction that took the last statement run's step, at whose
    // Site::stepAt a step past the limit is refused.
    std::size_t stepPc_ = 0;
    std::uint64_t stackBytes_ = 0;
    std::uint64_t recordAllocations_ = 0;
    std::uint64_t recordBytes_ = 0;
    bool recordOpen_ = false;
    bool foldedOpen_ = false;  // the run recorded last is a stretch of later iterations
    struct NodeSpans {
        std::size_t begin = 0;
        std::size_t own = 0;
        std::size_t end = 0;
    };
    std::vector<NodeSpans> spans_;
    std::vector<int> resolvedSpans_;  // by Program::spans: spanOf's, -1 until used
    std::unique_ptr<Attribution> attribution_;
    // The Strings of each of Program::places, found at its first placement.
    struct Placed {
        bool found = false;
        std::vector<PlacedString> strings;
    };
    std::vector<Placed> placed_;
    std::unique_ptr<SpanTable> spanTable_;
};

}  // namespace explore

#endif  // TRACED_STRING_EXPLORE_MACHINE_H
