// SPDX-License-Identifier: MIT
// The instructions a checked script is lowered to, and the cells they act on:
// what the lowering (lowering.h) gives and the machine (machine.h) runs.
//
// Each call of a function has a frame: a run of Cells, laid out by the
// lowering. Cell 0 holds where the call's result goes (its caller's cell);
// in a member function's, cell 1 points to the object it is called on
// (kThisCell); then come the parameters, then the variables and temporaries,
// each given cells for as long as it can live, so that cells are used again
// once their block or full expression has ended. A String lives in its cell
// (placement new), a scalar is a number with whether it has a value (a
// pointer of the program's is one too: textPointer, objectPointer), and a
// reference, a by-value parameter of a class type or an lvalue a call gives
// is a pointer to the cell of its object. A struct takes one cell per String
// or scalar it holds, members in order, nested structs flattened. The objects
// of static storage have cells of their own, outside every frame
// (Program::staticCells), which a cell of each function that names them points
// to (LoweredFunction::staticsCell), and so does what new makes, the
// machine's, which a pointer of the program's finds by its region.
//
// Everything that can be decided before running is decided by the lowering:
// the operand order, which cells each operand is, where each full
// expression ends and what it destroys, where each block's locals die,
// which returns elide their copy. Beside each instruction a Site keeps what
// its refusals and records need: the expression or statement it runs, and
// where (a line table).

#ifndef TRACED_STRING_EXPLORE_INSTRUCTIONS_H
#define TRACED_STRING_EXPLORE_INSTRUCTIONS_H

#include <explore/front/syntax.h>
#include <explore/vocabulary.h>
#include <traced_string/String.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

namespace explore {

// A String, a scalar or a pointer to another cell. Which it holds is known
// to the instructions, by the lowering, not by the cell.
struct Cell;

// A char an lvalue designates: a character of a String, as its writable
// subscript designated it (where it is, the cell of its String, and the index
// the subscript was given, by which String's rules apply), or, `at` null, the
// char object in `owner`.
struct Character {
    char* at;
    Cell* owner;
    std::uint16_t index;
};

struct Cell {
    union {
        alignas(String) unsigned char bytes[sizeof(String)];
        std::int64_t scalar;
        Cell* object;
        Character character;
    };
    // A reference to a character (refersToCharacter): once its String dies
    // or replaces its buffer, `character.at` is null, and lostBy the = or +=
    // that replaced it (-1: the String died).
    std::int32_t lostBy;
    bool initialised;  // a scalar's: whether it has a value
    bool live;         // a String's: whether it is constructed, for a refused run to destroy
    bool refersToCharacter;

    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast,cppcoreguidelines-pro-type-union-access)
    String& string() { return *std::launder(reinterpret_cast<String*>(bytes)); }
};

// How an operand's cell is found from the running frame.
enum class Access : std::uint8_t {
    kFrame,      // the frame's cell `index`
    kConstant,   // the function's constant `index`; the lowering makes it a kFrame cell
    kThrough,    // `offset` cells past the cell that the frame's cell `index` points to
    kCharacter,  // the char that the frame's cell `index` designates (a Character)
};

struct Operand {
    std::uint32_t index = 0;
    std::uint32_t offset = 0;
    Access access = Access::kFrame;
};

// What each instruction does with its operands a, b, c and its number n.
// "Reads" a scalar refuses one without a value; every String made is held
// (Options::maxHeldBytes), every String destroyed released.
enum class Op : std::uint8_t {
    // ---- Runs and steps
    kStatement,         // n: a StatementId; a step, then, recording, the statement's run
    kTail,              // n: a do-while's StatementId; the run of its `while (...)`
    kBlockEnd,          // n: a block's StatementId; the run of its `}`
    kScriptEnd,         // the run of main's end
    kBeforeMain,        // n: a StatementId at namespace scope; its run, before main's body
    kAfterMain,         // n: a Script::statics index; the run of its destruction after main
    kAtExit,            // n: a Script::statics index, made now: destroyed after main, newest first
    kExit,              // to the destruction of the newest static object left, or the end
    kStep,              // n steps; with n 0, only its prelude, where no instruction could take it
    kLoopEnter,         // recording: a loop of the frame starts counting its runs
    kLoopNext,          // recording: its next run
    kLoopExit,          // recording: it ends
    kNoteFirst,         // recording: Note flags n on the first run of the frame's statement
    kNoteLast,          // recording: Note flags n on the last run
    kNoteOrder,         // recording: n, a StatementId whose trace may differ in the other order
    kMarkBegin,         // n, an ExpressionId: where its trace begins (the order check)
    kMarkOwn,           // n: where its own trace begins, after its operands'
    kMarkEnd,           // n: where it ends
    kOpenAccesses,      // the accesses of an unsequenced operator's operands are noted from here
    kMiddleOfAccesses,  // its second operand's from here
    kCompareAccesses,   // refuses a scalar changed in one and used in the other; n 1: the outermost
    kNoteAccess,        // the scalar a, read (n 0) or changed (n 1) through the site's expression
    kSpan,              // attribution: n indexes Program::spans, the span of the lines to come
    kPlace,             // attribution: the object at a made what Program::places[n] says
    kPlaceResult,       // kPlace of the function's result itself (a named local returned
                        // without a copy), the one variable that may outlive a stretch of
                        // later iterations folded, and so placed even then (Attribution::pause)
    // ---- Control
    kJump,        // to n
    kJumpIfZero,  // reads a; to n if 0
    kJumpUnlessZero,
    kJumpOnComparison,  // reads b and c; to n if b (the comparison Operator a.index) c is a.offset
    kCountAndJump,      // ++a (a.offset 1) or --a (0), a an int of the frame, then
                        // kJumpOnComparison of a and b: to n if a (Operator c.index) b is c.offset
    kHalt,              // the end of the run
    // ---- Scalars
    kCopyScalar,    // a = b read, converted to the BaseType c.index (kNothing: as it is)
    kUninitialise,  // a has no value
    kArithmetic,    // a = b read (Operator n) c read
    kAdd,           // kArithmetic of +, -, * and %, each an instruction of its own
    kSubtract,
    kMultiply,
    kRemainder,
    kNot,        // a = !b read
    kNegate,     // a = -b read
    kIncrement,  // ++a or --a (Operator n), a of the BaseType c.index; b, for a postfix
                 // one (c.offset 0), the value before
    kCompound,   // b read, then a read; a = a (Operator n) b, converted to the BaseType c.index
    kTruth,      // a = (b read) != 0
    // ---- Pointers (textPointer, objectPointer), each refusing what C++
    // leaves undefined or unspecified; n: the cells of what they point to
    kPointerAdd,         // a = b read moved by c read elements (n negative: back)
    kPointerDifference,  // a = (b read - c read) in elements
    kPointerCompare,     // a = b read (Operator n) c read
    kPointerRead,        // a = the char b read points to, moved by c read
    kRegionBegin,        // the object at a, c.index elements of n cells, is pointed to by b
    kRegionEnd,          // the object whose region b points to dies
    kAddressOf,          // a = the pointer to the cell c, in the region of b's (b.index 0: found)
    kDeref,              // a points to the object of n cells that b read points to
    kSameObject,         // a = (the cell b is the cell c), or, n 1, is not
    // ---- The heap: new and delete
    kNew,          // a = new of b read elements of n cells, c.offset bytes each in the
                   // compiled program; c.index: kNewArray, kNewCookie flags
    kEachDefault,  // default-initialise each element a points to, as Shape n (c.index 1:
                   // value-initialise), each placed as Program::places[b.index - 1]
    kEachDestroy,  // destroy each element a points to, the last first, as Shape n
    kDeleteCheck,  // refuses delete (n 0) or delete[] (n 1) of a read, but of nullptr, that
                   // is not of what new (or new[]) made, or is of one deleted already
    kFree,         // what a read points to, made by new, destroyed already, is released
    // ---- Strings
    kStringDefault,  // a = String()
    kStringLength,   // a = String(b read as a length)
    kStringText,     // a = String(Program::texts[n]), or, n -1, the text b points to
    kLoadText,       // a points to the text Program::texts[n], or, n -1, as b does
    kStringCopy,     // a = String(b)
    kStringSum,      // a = b + c
    kStringAssign,   // a = b
    kStringAppend,   // a += b
    kStringDestroy,  // ~a; c.index 1: only if it was made; n 1: a parameter, noted so
    kLength,         // a = b.getLength()
    kSubscript,      // a = b[c read as an index]: n 1, the char read (const); else its designation
    kElement,        // a points to element c read of the array b of n elements, a.offset cells each
    // ---- Structs, n indexing Program::shapes
    kObjectDefault,  // default-initialise a; c.index 1 to value-initialise; c.offset
                     // kScalarsOnly or kStringsOnly for only its scalars (zero with
                     // c.index 1, else without values) or only its Strings
    kObjectCopy,     // a = copy of b
    kObjectAssign,   // a = b, member by member; c.index, the ExpressionId of the =
    kObjectDestroy,  // destroy a, newest part first; c.offset 1: only if the cell c.index is not 0
    kClassCalls,     // recording: the statement's run makes the calls Program::classCalls[n]
    // ---- Output
    kPrintString,  // std::cout << a
    kPrintText,    // std::cout << Program::texts[n], or, n -1, the text a points to
    kPrintScalar,  // std::cout << a read, as the BaseType n
    kPrintEndl,    // std::cout << std::endl
    // ---- References and calls
    kBind,             // a points to b's cell
    kBindCharacter,    // a refers to the char b designates: through c, a reference to a character
    kCharacterOf,      // a designates the char the reference b refers to; refuses one dangling
    kDesignate,        // a designates the char b is (a designation, or a char object)
    kForgetCharacter,  // the reference to a character a dies
    kDanglingBinding,  // a reference a bound to a temporary of cells n and past is left dangling
    kCheckBound,    // refuses the use of the reference a left dangling by its declaration at line n
    kCallCheck,     // refuses a call past kMaxCallDepth; then n steps, its first argument's
    kCall,          // n: Program::calls; a: the cell the result goes to (or refers to)
    kCallMember,    // kCall of a member function; b: the object, for its kThisCell
    kReturnScalar,  // the result is a read, converted to the BaseType n; b.index 1: and returns
    kReturnReference,  // the result refers to a (b.index 1: a char); n: the return's first
                       // temporary
    kFallOff,          // refuses a non-void function that ends without a return
    kReturn,           // back to the caller
    kReturnAtEnd,      // a void function's end: refuses output past its limit, at its
                       // Site::where (after the steps of its }), then kReturn
};

// A pointer into a text, as a scalar's cell holds it: Program::texts[literal]
// and the byte `offset` of it (its length + 1: just past its terminator at
// most). nullptr is 0.
inline std::int64_t textPointer(std::size_t literal, std::size_t offset) {
    return static_cast<std::int64_t>(((static_cast<std::uint64_t>(literal) + 1U) << 32U) | offset);
}
inline std::size_t literalOf(std::int64_t pointer) {
    return static_cast<std::size_t>((static_cast<std::uint64_t>(pointer) >> 32U) - 1);
}
inline std::size_t pointerOffset(std::int64_t pointer) {
    return static_cast<std::size_t>(static_cast<std::uint64_t>(pointer) & 0xFFFFFFFFU);
}

// A pointer to an object of the program's, as a scalar's cell holds it: the
// cell `offset` of the machine's region `region` (an object pointers are
// taken to, with its parts; just past its last cell at most).
inline constexpr std::uint64_t kObjectPointer = std::uint64_t{1} << 62U;
inline std::int64_t objectPointer(std::size_t region, std::size_t offset) {
    return static_cast<std::int64_t>(kObjectPointer | (static_cast<std::uint64_t>(region) << 32U) |
                                     offset);
}
inline bool isObjectPointer(std::int64_t pointer) {
    return (static_cast<std::uint64_t>(pointer) & kObjectPointer) != 0;
}
inline std::size_t regionOf(std::int64_t pointer) {
    return static_cast<std::size_t>((static_cast<std::uint64_t>(pointer) & ~kObjectPointer) >> 32U);
}

// Op::kNew's c.index: an array (new[]), and one whose compiled program keeps
// its length before its elements (8 bytes more), as for elements with a
// destructor that does something.
inline constexpr std::uint32_t kNewArray = 1;
inline constexpr std::uint32_t kNewCookie = 2;

// A member function's cell for `this`: the object it is called on.
inline constexpr std::uint32_t kThisCell = 1;

// Op::kObjectDefault's c.offset: what of the object it makes.
inline constexpr std::uint32_t kScalarsOnly = 1;
inline constexpr std::uint32_t kStringsOnly = 2;

// Whether `operation` compares two scalars.
inline bool isComparison(Operator operation) {
    switch (operation) {
        case Operator::kLess:
        case Operator::kGreater:
        case Operator::kLessEqual:
        case Operator::kGreaterEqual:
        case Operator::kEqual:
        case Operator::kNotEqual:
            return true;
        default:
            return false;
    }
}

// What an instruction does before its own work, folded into it by the
// lowering from what would otherwise be instructions of their own just
// before it (never into a jump's target, which other paths reach):
//   - refuses output past its limit, at Site::outputAt (the end of the full
//     expression or the block before it, which writes);
//   - then, without records (Options::statements false), the steps of the
//     one or two statement runs just before it (kStatement, kTail, kBlockEnd
//     and kScriptEnd are steps only then), refused at Site::firstStepAt or
//     Site::stepAt.
inline constexpr std::uint8_t kPreludeSteps = 0x3;  // the number of steps, 0 to 2
inline constexpr std::uint8_t kPreludeCheckOutput = 0x4;

struct Instruction {
    Op op = Op::kHalt;
    std::uint8_t prelude = 0;  // kPrelude flags
    Operand a;
    Operand b;
    Operand c;
    std::int32_t n = 0;
};

// What an instruction runs, for its refusals: the expression (and its
// operands' expressions, for a read of a scalar without a value), or the
// statement, and where.
struct Site {
    ExpressionId expression = ExpressionId::kNone;
    ExpressionId first = ExpressionId::kNone;
    ExpressionId second = ExpressionId::kNone;
    StatementId statement = StatementId::kNone;
    Location where;
    // The levels of statements and expressions open as it runs, and the
    // first of those entered since the instruction before (Program::levels,
    // up to the next instruction's), which a run nested too deep refuses.
    int depth = 0;
    std::size_t levels = 0;
    // Where its prelude refuses: output past the limit, the first of two
    // steps, and its only or last step.
    Location outputAt;
    Location firstStepAt;
    Location stepAt;
};

// A statement or an expression entered, at its depth within its function.
struct Level {
    int depth = 0;
    Location where;
};

// A struct's Strings and scalars, in the order of its cells, with the number
// of parts (members and elements, at every level) that making, copying,
// assigning or destroying it steps through.
struct Shape {
    struct Leaf {
        bool string = false;
        BaseType base = BaseType::kInt;
    };
    std::vector<Leaf> leaves;
    std::uint64_t parts = 0;
    Type type;
};

// A variable, a by-value parameter or a temporary made, for the attribution
// to name.
struct Placing {
    Type type;
    std::string_view name;
    ObjectKind kind = ObjectKind::kNamed;
    Location declared;
    // A temporary's (kind kTemporary): the expression it is, an index of
    // Program::spans.
    std::int32_t temporary = -1;
};

// A call: the function, and where each argument's object or value goes.
struct Call {
    struct Argument {
        Operand source;
        std::uint32_t cell = 0;  // the callee's
        bool pointer = false;    // the callee's cell points to the source's; else a copy of it
    };
    int function = 0;  // a lowered function
    std::vector<Argument> arguments;
    // The kCallCheck of a call whose arguments take no instruction, folded
    // into its kCall: the steps it takes; -1 where the kCallCheck stands.
    std::int32_t checkSteps = -1;
    int depth = 0;  // the levels of statements and expressions open at the call, in its caller
};

// The span an attributed line is tied to, by what it is in the script.
struct SpanKey {
    enum class Kind : std::uint8_t {
        kExpression,
        kDeclarator,
        kStatement,
        kClosing,
        kScriptEnd,
        kMemberInitialiser,  // id: Script::memberInitialisers
        kMember,             // id: Script::members, for its default initialiser
    };
    Kind kind = Kind::kExpression;
    int id = 0;
};

struct LoweredFunction {
    int function = 0;  // in Script::functions
    std::size_t entry = 0;
    std::uint32_t cells = 0;
    int depth = 0;                 // the most levels of statements and expressions its body opens
    std::uint64_t frameBytes = 0;  // Function::frameBytes
    // Its constants, in its cells from firstConstant on, set as each call begins.
    std::uint32_t firstConstant = 0;
    std::vector<std::int64_t> constants;
    // The cell pointing to the cells of the objects of static storage, set
    // as each call begins, for a function that names them; 0 for none.
    std::uint32_t staticsCell = 0;
    // The cells of its by-value parameters of a class type, each pointing to
    // its caller's cells, and how many.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> valueParameters;
};

// A checked script lowered for one OperandOrder and one set of Options.
// The cells each object takes in a frame, and where each member of a struct
// starts within its struct's cells: one cell for each String or scalar it
// holds, members in order, nested structs flattened. Worked out once for all
// of a script's structs, so that each look-up takes constant time however
// many members a struct has.
class CellLayout {
public:
    CellLayout() = default;
    explicit CellLayout(const Script& script);

    // The cells an object of `type` takes (a reference: one, its pointer).
    std::uint32_t of(const Type& type) const;
    // The cells before member `member` of the struct `structure`.
    std::uint32_t offsetOf(int structure, int member) const {
        return offsets_[firstOffset_[static_cast<std::size_t>(structure)] +
                        static_cast<std::size_t>(member)];
    }

private:
    std::vector<std::size_t> firstOffset_;  // by struct: where its members' offsets start
    std::vector<std::uint32_t> offsets_;    // every struct's members' offsets, in order
    std::vector<std::uint32_t> cells_;      // by struct: the cells it takes
};

struct Program {
    std::vector<Instruction> code;
    std::vector<Site> sites;  // one for each instruction
    std::vector<Level> levels;
    std::vector<LoweredFunction> functions;  // the first is main
    std::vector<std::string_view> texts;     // each 0-terminated
    std::vector<Shape> shapes;
    std::vector<Placing> places;
    std::vector<Call> calls;
    std::vector<SpanKey> spans;
    CellLayout layout;
    // The cells of the objects of static storage, which a function's
    // LoweredFunction::staticsCell points to, and, by Script::statics index,
    // where each one's destruction after main begins.
    std::uint32_t staticCells = 0;
    std::vector<std::size_t> exits;
    // The calls of the classes' operations that kClassCalls notes.
    std::vector<std::vector<ClassCalls>> classCalls;
};

}  // namespace explore

#endif  // TRACED_STRING_EXPLORE_INSTRUCTIONS_H
