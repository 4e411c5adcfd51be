// SPDX-License-Identifier: MIT
#include <explore/run/lowering.h>

#include <algorithm>
#include <array>
#include <utility>

namespace explore {
namespace {

constexpr std::uint32_t kResultCell = 0;

bool sameObjectType(const Type& a, const Type& b) {
    return a.base == b.base && a.structure == b.structure && a.extent == b.extent;
}

// The cells an object of `type` takes in a frame.
Op arithmeticOf(Operator operation) {
    switch (operation) {
        case Operator::kPlus:
            return Op::kAdd;
        case Operator::kMinus:
            return Op::kSubtract;
        case Operator::kTimes:
            return Op::kMultiply;
        case Operator::kRemainder:
            return Op::kRemainder;
        default:
            return Op::kArithmetic;
    }
}

bool isArithmetic(Op op) {
    return op == Op::kArithmetic || op == Op::kAdd || op == Op::kSubtract || op == Op::kMultiply ||
           op == Op::kRemainder;
}

Operand plus(Operand operand, std::uint32_t cells) {
    if (operand.access == Access::kThrough) {
        operand.offset += cells;
    } else {
        operand.index += cells;
    }
    return operand;
}

Operand frameCell(std::uint32_t index) { return {index, 0, Access::kFrame}; }

// Whether an operand of `type` is a pointer, as a text literal is one to its first character.
bool pointing(const Type& type) {
    return type.isPointer() || type.base == BaseType::kText || type.base == BaseType::kNull;
}

// Whether `operand` is this or &x, an address compared as it is.
bool isAddress(const Expression& operand) {
    return operand.kind == ExpressionKind::kThisPointer ||
           (operand.kind == ExpressionKind::kUnary && operand.operation == Operator::kAddress);
}

// Whether a String is made from an object of `type` through String(const char*).
bool convertsToText(const Type& type) { return type.isText() || type.base == BaseType::kNull; }
Operand through(std::uint32_t index) { return {index, 0, Access::kThrough}; }

class Lowering {
public:
    Lowering(const Script& script, const Options& options)
        : script_(script),
          options_(options),
          recording_(options.statements),
          attributing_(options.statements && options.attribution),
          cells_(script) {}

    Program run();

private:
    // A scalar or an object lowered: the operand its value or object is
    // found at, and the expression that designates it, to which a read of a
    // scalar without a value is refused.
    struct Lowered {
        Operand at;
        ExpressionId id = ExpressionId::kNone;
        bool value = false;  // a value computed into a cell of its own, not an lvalue
    };
    // An object that dies at a block's end or a full expression's, newest first.
    struct Owned {
        Owned() = default;
        Owned(Operand cells, const Type& of, bool isParameter)
            : at(cells), type(of), parameter(isParameter) {}

        Operand at;
        Type type;
        bool parameter = false;
        // Made only if an operand of &&, || or ?: ran: destroyed if it was made.
        bool conditional = false;
        ExpressionId madeBy = ExpressionId::kNone;  // the prvalue it materialises
        Operand flag;  // a conditional struct's: the cell saying whether it was made
        // An object that pointers are taken to: the cell of its region's
        // pointer (kRegionBegin), ended as it dies; and one whose region alone
        // ends here, a parameter its caller destroys.
        Operand region;
        bool regionOnly = false;
    };
    // A loop or a block open, with what its jumps need.
    struct Loop {
        std::size_t breakMark = 0;     // the locals that a break leaves alive
        std::size_t continueMark = 0;  // and a continue
        std::vector<std::size_t> breaks;
        std::vector<std::size_t> continues;
    };

    // Entering an expression to evaluate it: a level of the run's nesting,
    // its span, and where its trace lies when the order check wants it.
    class Node {
    public:
        Node(Lowering& lowering, ExpressionId id) : lowering_(lowering), id_(id) {
            lowering_.enterLevel(lowering_.script_.at(id).where);
            lowering_.spans_.push_back({SpanKey::Kind::kExpression, static_cast<int>(id)});
            lowering_.mark(Op::kMarkBegin, id);
        }
        ~Node() {
            lowering_.mark(Op::kMarkEnd, id_);
            lowering_.spans_.pop_back();
            --lowering_.depth_;
        }
        Node(const Node&) = delete;
        Node& operator=(const Node&) = delete;

    private:
        Lowering& lowering_;
        ExpressionId id_;
    };

    // A span that the lines written while it lives are tied to, by TraceLine's rules.
    class SpanScope {
    public:
        // A span of no expression is the one at hand.
        SpanScope(Lowering& lowering, SpanKey key) : lowering_(lowering) {
            const bool inherited = key.kind == SpanKey::Kind::kExpression && key.id < 0;
            lowering_.spans_.push_back(
                inherited && !lowering_.spans_.empty() ? lowering_.spans_.back() : key);
        }
        ~SpanScope() { lowering_.spans_.pop_back(); }
        SpanScope(const SpanScope&) = delete;
        SpanScope& operator=(const SpanScope&) = delete;

    private:
        Lowering& lowering_;
    };

    // ---- Emitting
    std::size_t emit(Op op, Site site, Operand a = {}, Operand b = {}, Operand c = {},
                     std::int32_t n = 0);
    // Emits the span at hand before an instruction that writes trace lines.
    void traced();
    void mark(Op op, ExpressionId id);
    void patch(std::size_t jump) { program_.code[jump].n = static_cast<std::int32_t>(label()); }
    std::size_t here() const { return program_.code.size(); }
    // Where the next instruction goes, a jump's target: after every prelude so far.
    std::size_t label();
    // Emits the prelude pending, if any, as an instruction of its own.
    void settle();
    void fuseCounting();
    // Whether no prelude is pending, so that the last instruction emitted
    // may be changed into one that jumps or returns.
    bool settled() const { return pendingSteps_ == 0 && !pendingCheck_; }
    // A statement's run: its step, which without records the next
    // instruction takes (Instruction::prelude).
    void run(Op op, Location where, std::int32_t id);
    // The output checked against its limit at the end of a full expression
    // or a block that writes, refused at `where`: the next instruction's prelude.
    void checkOutput(Location where);
    Operand constant(std::int64_t value);
    void placeConstants(LoweredFunction& lowered, std::size_t firstCall);
    // A text: Program::texts[literal], or, for -1, the one in `cell`.
    struct Text {
        Operand cell;
        std::int32_t literal = -1;
    };
    Text textOf(ExpressionId id);
    int shapeOf(const Type& type);
    Site at(ExpressionId id) const;
    static Site at(Location where);
    void enterLevel(Location where);
    [[noreturn]] static void notLowered(const char* what);

    // ---- Cells
    std::uint32_t allocate(std::uint32_t count);
    // Cells for a temporary object, which keep() lists once it is made: the
    // temporaries die in the reverse of the order they are completed.
    Operand cellsFor(const Type& type) { return frameCell(allocate(cells_.of(type))); }
    // The cells of what a pointer of `type` points to (a text's char: 1).
    std::int32_t pointedCells(const Type& type) const {
        return type.isPointer() ? static_cast<std::int32_t>(cells_.of(type.pointed())) : 1;
    }
    void keep(Operand at, const Type& type, bool parameter) {
        temporaries_.push_back({at, type.object(), parameter});
    }

    // ---- Functions and statements
    void function(int index);
    void statement(StatementId id);
    void scoped(StatementId id);
    void block(StatementId id, bool body);
    void beginStatement(StatementId id, Op op = Op::kStatement);
    void regionsAndStatics(const Function& function);
    void addressedParameters(const Function& function);
    void beginRegion(Operand at, const Type& type, Operand region);
    Operand staticRegion(int object) const {
        return {staticsCell_, staticRegions_[static_cast<std::size_t>(object)], Access::kThrough};
    }
    // ---- Objects of static storage
    void layOutStatics();
    Operand staticCell(int object) const {
        return {staticsCell_, staticCells_[static_cast<std::size_t>(object)], Access::kThrough};
    }
    Operand guardOf(int object) const {
        return {staticsCell_, guardCells_[static_cast<std::size_t>(object)], Access::kThrough};
    }
    // The objects at namespace scope made, in order, before main's body.
    void namespaceObjects();
    // A static object's declarator: made, and listed for destruction after main.
    void declareStatic(const Declarator& declarator);
    // main's end: the static objects destroyed, newest first, then the run's end.
    void endProgram();
    void staticDestructions();
    void noteOrder(StatementId id, ExpressionId expression);
    void declaration(const SyntaxStatement& statement);
    void declare(const Declarator& declarator);
    void declareReference(const Declarator& declarator);
    // Initialises the variable `declarator` declares, at `at`, as its initialiser says.
    // `whole`: a complete object, not a member a constructor initialises.
    void initialise(const Declarator& declarator, Operand at, bool whole = true);
    std::size_t test(ExpressionId condition, bool jumpIfTrue);
    void expressionStatement(ExpressionId expression);
    void loop(StatementId id);
    void forLoop(StatementId id);
    void rangeFor(StatementId id);
    // A range-based for's variable declared from the element that `element`
    // (a pointer's cell) points to, for one run of the body.
    void rangeVariable(const Declarator& declarator, Operand element);
    Loop loopBody(StatementId body, std::size_t breakMark);
    void jump(StatementId id, bool isBreak);
    void returnStatement(StatementId id);
    // Lowers a return's value into the result (the temporaries of the return
    // from cell `top`), setting `kept` to the slot of a named local returned
    // without a copy; gives the Note flags the return carries.
    unsigned returnValue(const SyntaxStatement& statement, bool isMain, std::uint32_t top,
                         int& kept);
    void returnPath(SpanKey span, int keptSlot);
    void endFullExpression(std::size_t mark, Location where, ExpressionId expression, bool writes);
    void destroyLocals(std::size_t mark, SpanKey span, int keptSlot = -1);
    void destroy(const Owned& owned);
    void endRegion(const Owned& owned);
    void destroyOwned(const Owned& owned);

    // ---- Expressions
    Lowered scalar(ExpressionId id);
    Lowered scalarKind(ExpressionId id);
    Operand object(ExpressionId id);
    Operand objectKind(ExpressionId id);
    void into(ExpressionId source, Operand destination, const Type& type);
    void prvalueInto(ExpressionId id, Operand destination);
    // The prvalue `id` materialised at `destination`: a temporary, its
    // Strings named for the expression that made it (placeTemporary), of a
    // ?: the operand chosen.
    void materialise(ExpressionId id, Operand destination);
    // The temporary of `type` at `destination` initialised from `source` as
    // into() does, its Strings named for `source` (of a ?:, the operand chosen).
    void temporaryFrom(ExpressionId source, Operand destination, const Type& type);
    bool isPrvalueObject(ExpressionId id) const;
    void discard(ExpressionId id);
    Operand stringOperand(ExpressionId id);
    void stringFrom(ExpressionId argument, ExpressionId node, Operand destination, Location held);
    // `where`: the braces', where a part that they leave out is made.
    void aggregate(const Type& type, int firstArgument, int count, Operand destination,
                   Location where);
    void fromList(const Type& type, ExpressionId list, Operand destination);
    Operand element(ExpressionId id);
    void defaultInto(const Type& type, Operand destination, bool valueInitialise, Location held,
                     bool whole = true);
    void sum(ExpressionId id, Operand destination);
    Lowered binary(ExpressionId id);
    Lowered subscript(ExpressionId id);
    Lowered pointerRead(ExpressionId id, ExpressionId pointer, ExpressionId index);
    Lowered unary(ExpressionId id);
    Lowered newObject(ExpressionId id);
    std::uint32_t heapPlace(ExpressionId id, const Type& type);
    std::uint32_t placeMade(ExpressionId made, const Type& type, ObjectKind kind);
    bool trivialDestruction(const Type& type);
    void deleteObject(ExpressionId id);
    Lowered sameObject(ExpressionId id);
    Operand designation(ExpressionId id);
    Lowered addressOf(ExpressionId id);
    int rootVariable(const Expression& designator) const;
    Operand pointee(ExpressionId id);
    // ?: runs its test and one of its operands, `chosen` lowering each; no
    // temporary may be made in only one of them.
    template <typename Chosen>
    void conditional(ExpressionId id, const Chosen& chosen);
    Lowered conditionalScalar(ExpressionId id);
    std::vector<Operand> madeConditionally(std::size_t first, std::size_t end);
    void flag(const std::vector<Operand>& flags, bool made);
    Operand conditionalObject(ExpressionId id);
    Lowered logical(ExpressionId id);
    Lowered increment(ExpressionId id);
    Lowered assign(ExpressionId id);
    Lowered compound(ExpressionId id);
    void shift(ExpressionId id);
    void print(ExpressionId id, ExpressionId shift);
    Operand call(ExpressionId id, Operand destination);
    // The call of the program's own operator (Expression::operatorCall),
    // its operands in C++17's order where the operator has one, else in
    // the compiler's.
    Operand operatorCall(ExpressionId id, Operand destination);
    // The order a call's arguments run in: the compiler's, or one that
    // C++17 sets (a braced list's, an operator's).
    enum class ArgumentOrder : std::uint8_t { kCompilers, kLeftToRight, kRightToLeft };
    // A call of the function that `declared` (an index of Script::functions)
    // names, on the object `self` for a member (`hasSelf`), with `count`
    // arguments, each lowered into its parameter by `argument(i, parameter)`,
    // which gives where it is, in `order`; its result made at `result`.
    template <typename Argument>
    Operand invoke(int declared, bool hasSelf, Operand self, int count, const Site& site,
                   Operand result, const Argument& argument,
                   ArgumentOrder order = ArgumentOrder::kCompilers);
    // A std::ostream& bound to `id`: what it runs (a chain printing to
    // std::cout, or a call), and a cell standing for the one stream.
    Operand streamArgument(ExpressionId id);
    // Argument `i` of a call given the `count` arguments at `firstArgument`,
    // or, past them, `parameter`'s default argument, made at this call.
    ExpressionId argumentOrDefault(int firstArgument, int count, int i,
                                   const Parameter& parameter) const {
        return i < count ? script_.argument(firstArgument, i) : parameter.defaultArgument;
    }
    // An argument of a call, the expression `argument`, into its `parameter`.
    Call::Argument passed(ExpressionId argument, const Parameter& parameter, std::uint32_t cell);

    // ---- Objects of classes, made, copied, assigned and destroyed as C++
    // does, by one instruction where the class is flat (StructDefinition::flat)
    // and otherwise member by member, calling the constructors, assignments
    // and destructors the program wrote.
    const StructDefinition& classOf(const Type& type) const {
        return script_.structs[static_cast<std::size_t>(type.structure)];
    }
    bool flat(const Type& type, unsigned special) const {
        return type.base != BaseType::kStruct || (classOf(type).flat & special) != 0;
    }
    // The constructor `constructor` (a declaration) makes the object at `at`
    // from the `count` arguments at `firstArgument`; `value` for one
    // value-initialised (`Box()`, `Box{}`), which C++ zeroes first where the
    // program does not provide the constructor.
    // `whole` for a complete object, whose storage is new: its scalars are
    // first without values (or, value-initialised, zero), as the members the
    // constructor leaves alone stay.
    // `braces`: the arguments are in a braced list.
    void construct(int constructor, Operand at, int firstArgument, int count, bool value,
                   bool whole, Location where, bool braces = false);
    // Prepares the storage of a complete object of the class `type` at `at`
    // for a constructor that is not one instruction: its scalars zero, or
    // without values.
    void prepare(const Type& type, Operand at, bool zero);
    // C++'s own default constructor of the class `type` (or a defaulted one),
    // member by member, at `at` (each member's initialiser, or its default),
    // its scalars as prepare() left them.
    void defaultMembers(const Type& type, Operand at, Location where);
    // With `move`, by the move constructor or assignment a move takes.
    void copyObject(const Type& type, Operand at, Operand from, bool whole, Location where,
                    bool move = false);
    void assignObject(const Type& type, Operand to, Operand from, ExpressionId by,
                      bool move = false);
    // std::swap(a, b), as the standard library's does it.
    void swapObjects(ExpressionId id);
    void destroyObject(const Type& type, Operand at);
    // A special member called on `self` with `from` as its one argument, a
    // reference, if `hasFrom`.
    void special(int declared, Operand self, bool hasFrom, Operand from, Location where);
    // Recording: notes that `type` undergoes `operation`, a call of its
    // class's (for a class), and with `whole`, of the classes of its members
    // and elements too, as one instruction making, copying, assigning or
    // destroying the whole object makes them (Op::kClassCalls).
    void noteClassCalls(const Type& type, ClassOperation operation, bool whole);
    void gatherClassCalls(const Type& type, ClassOperation operation, std::uint64_t times,
                          bool whole, std::vector<ClassCalls>& into) const;
    // Whether calls of `structure`'s operations are counted: it holds a
    // String or runs code the program wrote, at some level.
    bool counted(int structure) const;
    // Each part of the objects of `type` at `at` and `from`: the elements of
    // an array or the members of a class, in order or `reverse`d, each a
    // step, by `each(its type, at's part, from's part)`.
    template <typename Each>
    void parts(const Type& type, Operand at, Operand from, Location where, const Each& each,
               bool reverse = false);
    // Where the span at hand begins: where the lines written now are tied to.
    Location spanLocation() const;
    // Whether the program wrote the body of the function `declared` declares.
    bool written(int declared) const {
        const Function& declaration = script_.functions[static_cast<std::size_t>(declared)];
        const int defining = declaration.definition >= 0 ? declaration.definition : declared;
        return script_.functions[static_cast<std::size_t>(defining)].body != StatementId::kNone;
    }
    // The member `member` of the class `owner`, initialised at `at` as
    // `written` (a constructor's initialiser), or its default initialiser,
    // or default-initialised.
    // `ownFullExpression`: its initialiser's temporaries die as it is made,
    // else with the full expression around it.
    // Gives whether its initialiser made temporaries.
    bool initialiseMember(int owner, int member, Operand at, const MemberInitialiser* written,
                          bool ownFullExpression = true);
    void constructorPrologue(const Function& function);
    void destroyMembers(SpanKey span);
    // `extended`: with extendLifetime, the first of the cells of what it makes.
    Operand bind(const Type& reference, ExpressionId source, bool extendLifetime,
                 std::uint32_t extended = 0);
    bool bindsItself(const Type& reference, ExpressionId source) const;
    Operand extendWhole(ExpressionId source, const Type& target);
    Lowered snapshot(Lowered value, ExpressionId later);
    // The accesses of the operands of an operator whose operands are compared
    // as they run (Expression::unsequencedAtRun): each read and change of a
    // scalar within them noted, in the order C++ makes them in this run.
    void openAccesses(const Expression& unsequenced);
    void middleOfAccesses(const Expression& unsequenced);
    void compareAccesses(ExpressionId unsequenced);
    void noteRead(const Lowered& value);
    void noteChange(const Lowered& target, Location where);
    Operand slotOf(const Expression& name);
    void place(Operand object, const Type& type, std::string_view name, ObjectKind kind,
               Location declared);
    // Names the Strings of the temporary of `type` at `object` for `made`,
    // the expression it is: `temporary make() (3:9).name`, rather than for
    // where each String was constructed (the initialiser of a member in a
    // constructor, or a return in the function that made it), which is the
    // same for every object the constructor or the function makes.
    void placeTemporary(ExpressionId made, Operand object, const Type& type);

    const Script& script_;
    const Options& options_;
    bool recording_;
    bool attributing_;
    CellLayout cells_;
    Program program_;
    std::vector<int> lowered_;  // Script::functions to Program::functions, -1 before
    // By Script::statics index: each static object's first cell, and a
    // static local's guard, the cell saying whether it has been made.
    std::vector<std::uint32_t> staticCells_;
    std::vector<std::uint32_t> guardCells_;
    std::uint32_t staticsCell_ = 0;         // the function's LoweredFunction::staticsCell
    std::size_t exitLoop_ = 0;              // the kExit, once emitted
    std::vector<std::size_t> jumpsToExit_;  // the jumps to it, to patch
    std::vector<std::pair<std::size_t, int>> callsToPatch_;

    // The function being lowered.
    const Function* function_ = nullptr;
    std::vector<Operand> slots_;
    std::vector<bool> mayDangle_;           // slots of references a declaration may leave dangling
    std::vector<bool> characterReference_;  // slots of char& and const char&
    std::vector<int> danglingLine_;
    std::vector<bool> elided_;  // slots of named locals that are the result itself
    // By slot: the cell of the pointer to the region of the variable that
    // pointers are taken to (Function::addressed), set as it is made; and, by
    // Script::statics index, each static object's.
    std::vector<Operand> regions_;
    std::vector<std::uint32_t> staticRegions_;
    std::uint32_t top_ = 1;
    std::uint32_t cellCount_ = 1;
    std::vector<std::int64_t> constants_;
    std::vector<Owned> locals_;
    std::vector<Owned> temporaries_;
    std::vector<Loop> loops_;
    std::vector<SpanKey> spans_;
    int depth_ = 0;
    int maxDepth_ = 0;
    int comparing_ = 0;           // the unsequenced operators open around the expression lowered
    std::size_t levelsTied_ = 0;  // the levels entered so far that an instruction is tied to
    // The prelude for the next instruction to take (Instruction::prelude):
    // the steps of up to two statement runs, refused at their locations, and
    // whether it checks the output, refused at its location.
    std::size_t labelled_ = 0;  // the last label, which a jump may reach
    int pendingSteps_ = 0;
    std::array<Location, 2> pendingStepAt_;
    bool pendingCheck_ = false;
    Location pendingCheckAt_;
    bool spansWanted_ = false;
    StatementId statement_ = StatementId::kNone;
    // The object a member of a class is lowered for (its *this), and its class.
    Operand self_;
    int class_ = -1;
};

[[noreturn]] void Lowering::notLowered(const char* what) { throw NotLowered(what); }

std::size_t Lowering::label() {
    settle();
    labelled_ = here();
    return labelled_;
}

void Lowering::settle() {
    if (pendingSteps_ > 0 || pendingCheck_) {
        emit(Op::kStep, {});
    }
}

void Lowering::run(Op op, Location where, std::int32_t id) {
    if (recording_) {
        Site site = at(where);
        site.stepAt = where;
        emit(op, site, {}, {}, {}, id);
        return;
    }
    if (pendingSteps_ == 2) {
        settle();
    }
    pendingStepAt_[static_cast<std::size_t>(pendingSteps_++)] = where;
}

void Lowering::checkOutput(Location where) {
    if (pendingSteps_ > 0) {
        settle();  // the steps come first
    }
    if (!pendingCheck_) {  // else nothing ran since the check pending, which stands
        pendingCheck_ = true;
        pendingCheckAt_ = where;
    }
}

std::size_t Lowering::emit(Op op, Site site, Operand a, Operand b, Operand c, std::int32_t n) {
    Instruction instruction;
    instruction.op = op;
    instruction.a = a;
    instruction.b = b;
    instruction.c = c;
    instruction.n = n;
    if (pendingCheck_) {
        pendingCheck_ = false;
        instruction.prelude |= kPreludeCheckOutput;
        site.outputAt = pendingCheckAt_;
    }
    if (pendingSteps_ > 0) {
        instruction.prelude |= static_cast<std::uint8_t>(pendingSteps_);
        site.firstStepAt = pendingStepAt_[0];
        site.stepAt = pendingStepAt_[static_cast<std::size_t>(pendingSteps_ - 1)];
        pendingSteps_ = 0;
    }
    program_.code.push_back(instruction);
    site.statement = statement_;
    site.levels = levelsTied_;
    levelsTied_ = program_.levels.size();
    site.depth = depth_;
    program_.sites.push_back(site);
    return program_.code.size() - 1;
}

void Lowering::traced() {
    if (!attributing_ || spans_.empty()) {
        return;
    }
    program_.spans.push_back(spans_.back());
    emit(Op::kSpan, {}, {}, {}, {}, static_cast<std::int32_t>(program_.spans.size() - 1));
}

void Lowering::mark(Op op, ExpressionId id) {
    if (spansWanted_ && id != ExpressionId::kNone) {
        emit(op, {}, {}, {}, {}, static_cast<std::int32_t>(id));
    }
}

// A constant of the function, given a cell of its frame once it is lowered.
Operand Lowering::constant(std::int64_t value) {
    const auto known = std::find(constants_.begin(), constants_.end(), value);
    if (known != constants_.end()) {
        return {static_cast<std::uint32_t>(known - constants_.begin()), 0, Access::kConstant};
    }
    constants_.push_back(value);
    return {static_cast<std::uint32_t>(constants_.size() - 1), 0, Access::kConstant};
}

// Gives the function's constants the cells past its others, where each call
// finds them.
void Lowering::placeConstants(LoweredFunction& lowered, std::size_t firstCall) {
    const std::uint32_t first = cellCount_;
    const auto placed = [first](Operand& operand) {
        if (operand.access == Access::kConstant) {
            operand = frameCell(first + operand.index);
        }
    };
    for (std::size_t i = lowered.entry; i < program_.code.size(); ++i) {
        Instruction& instruction = program_.code[i];
        placed(instruction.a);
        placed(instruction.b);
        placed(instruction.c);
    }
    for (std::size_t i = firstCall; i < program_.calls.size(); ++i) {
        for (Call::Argument& argument : program_.calls[i].arguments) {
            placed(argument.source);
        }
    }
    lowered.firstConstant = first;
    lowered.constants = constants_;
    cellCount_ += static_cast<std::uint32_t>(constants_.size());
}

// A text evaluated: a literal, or the cell of the pointer into one (that
// ?: chooses, or a const char*).
Lowering::Text Lowering::textOf(ExpressionId id) {
    const Expression& expression = script_.at(id);
    if (expression.kind != ExpressionKind::kText &&
        expression.kind != ExpressionKind::kConditional) {
        const Lowered pointer = scalar(id);
        noteRead(pointer);
        return {pointer.at, -1};
    }
    if (expression.type.base != BaseType::kText) {
        return {scalar(id).at, -1};
    }
    const Node node(*this, id);
    if (expression.kind == ExpressionKind::kText) {
        program_.texts.emplace_back(expression.text);
        return {{}, static_cast<std::int32_t>(program_.texts.size() - 1)};
    }
    const Operand cell = frameCell(allocate(1));
    conditional(id, [&](ExpressionId chosen) {
        const Text text = textOf(chosen);
        emit(Op::kLoadText, {}, cell, text.cell, {}, text.literal);
    });
    return {cell, -1};
}

int Lowering::shapeOf(const Type& type) {
    for (std::size_t i = 0; i < program_.shapes.size(); ++i) {
        if (sameObjectType(program_.shapes[i].type, type)) {
            return static_cast<int>(i);
        }
    }
    Shape shape;
    shape.type = type.object();
    shape.parts = layoutOf(script_, type).parts;
    // The leaves in the order of the cells: depth first, members and elements in order.
    const auto addLeaves = [&](const Type& whole, const auto& self) -> void {
        if (whole.isArray()) {
            for (int i = 0; i < whole.extent; ++i) {
                self(whole.element(), self);
            }
            return;
        }
        if (whole.isString()) {
            shape.leaves.push_back({true, BaseType::kString});
            return;
        }
        if (whole.isScalar()) {
            shape.leaves.push_back({false, whole.base});
            return;
        }
        const StructDefinition& definition =
            script_.structs[static_cast<std::size_t>(whole.structure)];
        for (int i = 0; i < definition.memberCount; ++i) {
            self(script_.members[rangeIndex(definition.firstMember, i)].type, self);
        }
    };
    addLeaves(type, addLeaves);
    program_.shapes.push_back(std::move(shape));
    return static_cast<int>(program_.shapes.size() - 1);
}

Site Lowering::at(ExpressionId id) const {
    Site site;
    site.expression = id;
    site.where = script_.at(id).where;
    return site;
}

Site Lowering::at(Location where) {
    Site site;
    site.where = where;
    return site;
}

// A level of the nesting of statements and expressions entered at `where`,
// tied to the next instruction: a run nested past kMaxRunDepth is refused at
// the first level past it.
void Lowering::enterLevel(Location where) {
    ++depth_;
    maxDepth_ = std::max(maxDepth_, depth_);
    program_.levels.push_back({depth_, where});
}

std::uint32_t Lowering::allocate(std::uint32_t count) {
    const std::uint32_t first = top_;
    top_ += count;
    cellCount_ = std::max(cellCount_, top_);
    return first;
}

// ---- Functions and statements

Program Lowering::run() {
    layOutStatics();
    lowered_.assign(script_.functions.size(), -1);
    // main first; the others as they are called.
    std::vector<int> pending{script_.main};
    lowered_[static_cast<std::size_t>(script_.main)] = 0;
    program_.functions.push_back({});
    for (std::size_t next = 0; next < pending.size(); ++next) {
        const int index = pending[next];
        function(index);
        // Functions called from it, not yet lowered.
        for (const auto& [jump, called] : callsToPatch_) {
            (void)jump;
            if (lowered_[static_cast<std::size_t>(called)] < 0) {
                lowered_[static_cast<std::size_t>(called)] =
                    static_cast<int>(program_.functions.size());
                program_.functions.push_back({});
                pending.push_back(called);
            }
        }
    }
    for (const auto& [call, called] : callsToPatch_) {
        program_.calls[call].function = lowered_[static_cast<std::size_t>(called)];
    }
    program_.layout = cells_;
    return std::move(program_);
}

void Lowering::function(int index) {
    const Function& function = script_.functions[static_cast<std::size_t>(index)];
    function_ = &function;
    LoweredFunction& lowered =
        program_.functions[static_cast<std::size_t>(lowered_[static_cast<std::size_t>(index)])];
    lowered.function = index;
    lowered.entry = label();
    const std::size_t firstCall = program_.calls.size();
    constants_.clear();
    const auto slots = static_cast<std::size_t>(function.slotCount);
    slots_.assign(slots, {});
    mayDangle_.assign(slots, false);
    characterReference_.assign(slots, false);
    danglingLine_.assign(slots, 0);
    elided_.assign(slots, false);
    regions_.assign(slots, {});
    top_ = 1;
    cellCount_ = 1;
    locals_.clear();
    temporaries_.clear();
    loops_.clear();
    spans_.clear();
    depth_ = 0;
    maxDepth_ = 0;
    class_ = function.owner;
    if (function.owner >= 0) {
        self_ = through(allocate(1));  // kThisCell
    }
    for (int i = 0; i < function.parameterCount; ++i) {
        const Parameter& parameter = script_.parameters[rangeIndex(function.firstParameter, i)];
        const std::uint32_t cell = allocate(1);
        slots_[static_cast<std::size_t>(parameter.slot)] =
            parameter.type.isScalar() && !parameter.type.isReference ? frameCell(cell)
                                                                     : through(cell);
        characterReference_[static_cast<std::size_t>(parameter.slot)] =
            parameter.type.isReference && parameter.type.isScalar() &&
            parameter.type.base == BaseType::kChar;
        if (!parameter.type.isReference && !parameter.type.isScalar()) {
            lowered.valueParameters.push_back({cell, cells_.of(parameter.type)});
        }
    }
    staticsCell_ = 0;
    if (!function.statics.empty() || (index == script_.main && !script_.statics.empty())) {
        staticsCell_ = allocate(1);
        lowered.staticsCell = staticsCell_;
    }
    regionsAndStatics(function);
    const unsigned elidedHere =
        options_.order == OperandOrder::kLeftFirst ? kElidedByClang : kElidedByGxx;
    const int self = static_cast<int>(&function - script_.functions.data());
    for (const SyntaxStatement& statement : script_.statements) {
        if (statement.form == StatementForm::kReturn && statement.function == self &&
            statement.returnsNamedLocal && (statement.elision & elidedHere) != 0) {
            elided_[static_cast<std::size_t>(script_.at(statement.expression).slot)] = true;
        }
    }
    const SyntaxStatement& body = script_.at(function.body);
    if (function.kind == FunctionKind::kConstructor) {
        constructorPrologue(function);
    }
    if (index == script_.main) {
        namespaceObjects();
    }
    block(function.body, true);
    statement_ = StatementId::kNone;
    if (index == script_.main) {
        run(Op::kScriptEnd, script_.end, 0);
        destroyLocals(0, {SpanKey::Kind::kScriptEnd, 0});
        checkOutput(script_.end);
        endProgram();
        staticDestructions();
    } else if (function.result.base != BaseType::kVoid) {
        emit(Op::kFallOff, at(body.end));
    } else {
        run(Op::kBlockEnd, body.end, static_cast<std::int32_t>(function.body));
        destroyLocals(0, {SpanKey::Kind::kClosing, static_cast<int>(function.body)});
        if (function.kind == FunctionKind::kDestructor) {
            destroyMembers({SpanKey::Kind::kClosing, static_cast<int>(function.body)});
        }
        // The return checks the output itself, after the steps folded into it.
        emit(Op::kReturnAtEnd, at(body.end));
    }
    class_ = -1;
    placeConstants(lowered, firstCall);
    lowered.cells = cellCount_;
    lowered.frameBytes = function.frameBytes;
    lowered.depth = maxDepth_;
}

// The cells of the objects of static storage `function` names, and those of
// the pointers to its objects' regions, which its parameters' begin now.
void Lowering::regionsAndStatics(const Function& function) {
    for (const auto& [slot, object] : function.statics) {
        slots_[static_cast<std::size_t>(slot)] = staticCell(object);
        regions_[static_cast<std::size_t>(slot)] = staticRegion(object);
    }
    for (const int slot : function.addressed) {
        regions_[static_cast<std::size_t>(slot)] = frameCell(allocate(1));
    }
    addressedParameters(function);
}

// The regions of the by-value parameters pointers are taken to, from the
// call's start to its end (a class's, which its caller destroys, included).
void Lowering::addressedParameters(const Function& function) {
    for (int i = 0; i < function.parameterCount; ++i) {
        const Parameter& parameter = script_.parameters[rangeIndex(function.firstParameter, i)];
        const auto slot = static_cast<std::size_t>(parameter.slot);
        if (regions_[slot].index == 0 || parameter.type.isReference) {
            continue;
        }
        beginRegion(slots_[slot], parameter.type, regions_[slot]);
        Owned owned(slots_[slot], parameter.type, true);
        owned.region = regions_[slot];
        owned.regionOnly = true;
        locals_.push_back(owned);
    }
}

// The region of the object of `type` at `at`, its pointer set in `region`.
void Lowering::beginRegion(Operand at, const Type& type, Operand region) {
    const Type element = type.element();
    emit(Op::kRegionBegin, {}, at, region,
         {static_cast<std::uint32_t>(type.isArray() ? type.extent : 1), 0, Access::kFrame},
         static_cast<std::int32_t>(cells_.of(element)));
}

void Lowering::beginStatement(StatementId id, Op op) {
    const SyntaxStatement& statement = script_.at(id);
    statement_ = id;
    spansWanted_ = recording_ && statement.orderSensitive && !statement.callsInside;
    run(op, statement.where, static_cast<std::int32_t>(id));
}

// ---- Objects of static storage

void Lowering::layOutStatics() {
    std::uint32_t cells = 0;
    for (const StaticObject& object : script_.statics) {
        staticCells_.push_back(cells);
        cells += cells_.of(script_.declarators[static_cast<std::size_t>(object.declarator)].type);
    }
    for (const StaticObject& object : script_.statics) {
        guardCells_.push_back(object.local ? cells++ : 0);
    }
    for (const StaticObject& object : script_.statics) {
        staticRegions_.push_back(object.addressed ? cells++ : 0);
    }
    program_.staticCells = cells;
    program_.exits.assign(script_.statics.size(), 0);
}

void Lowering::namespaceObjects() {
    for (std::size_t i = 0; i < script_.statics.size(); ++i) {
        const StaticObject& object = script_.statics[i];
        if (object.addressed) {
            beginRegion(staticCell(static_cast<int>(i)),
                        script_.declarators[static_cast<std::size_t>(object.declarator)].type,
                        staticRegion(static_cast<int>(i)));
        }
    }
    for (const StatementId id : script_.namespaceDeclarations) {
        const SyntaxStatement& statement = script_.at(id);
        for (int i = 0; i < statement.declaratorCount; ++i) {
            const Declarator& declarator =
                script_.declarators[rangeIndex(statement.firstDeclarator, i)];
            if (declarator.constantInitialised) {
                initialise(declarator, staticCell(declarator.staticObject), false);
            }
        }
    }
    for (const StatementId id : script_.namespaceDeclarations) {
        beginStatement(id, Op::kBeforeMain);
        declaration(script_.at(id));
        checkOutput(script_.at(id).where);
    }
}

// Its storage, zeroed as the run begins, is zero-initialised already: the
// object is initialised over it as a part is, keeping the zeros it is not given.
void Lowering::declareStatic(const Declarator& declarator) {
    const auto object = static_cast<std::size_t>(declarator.staticObject);
    const Type& type = declarator.type;
    const Operand at = staticCell(declarator.staticObject);
    slots_[static_cast<std::size_t>(declarator.slot)] = at;
    initialise(declarator, at, false);
    if (script_.statics[object].local) {
        emit(Op::kCopyScalar, {}, guardOf(declarator.staticObject), constant(1),
             {static_cast<std::uint32_t>(BaseType::kBool), 0, Access::kFrame});
    }
    if (!type.isScalar()) {
        emit(Op::kAtExit, {}, {}, {}, {}, declarator.staticObject);
        if (attributing_) {
            place(at, type, declarator.name, ObjectKind::kNamed, declarator.where);
        }
    }
}

void Lowering::endProgram() {
    if (script_.statics.empty()) {
        emit(Op::kHalt, {});
        return;
    }
    jumpsToExit_.push_back(emit(Op::kJump, {}));
}

// After main's code: the kExit that each static object's destruction goes
// back to, and those destructions.
void Lowering::staticDestructions() {
    if (script_.statics.empty()) {
        return;
    }
    exitLoop_ = emit(Op::kExit, {});
    for (const std::size_t jump : jumpsToExit_) {
        program_.code[jump].n = static_cast<std::int32_t>(exitLoop_);
    }
    for (std::size_t i = 0; i < script_.statics.size(); ++i) {
        const StaticObject& object = script_.statics[i];
        const auto declarator = static_cast<std::size_t>(object.declarator);
        const Type& type = script_.declarators[declarator].type;
        if (type.isScalar()) {
            continue;
        }
        program_.exits[i] = label();
        statement_ = object.statement;
        run(Op::kAfterMain, script_.declarators[declarator].where, static_cast<std::int32_t>(i));
        {
            const SpanScope span(*this, {SpanKey::Kind::kDeclarator, static_cast<int>(declarator)});
            Owned owned(staticCell(static_cast<int>(i)), type, false);
            if (object.addressed) {
                owned.region = staticRegion(static_cast<int>(i));
            }
            destroy(owned);
        }
        checkOutput(script_.declarators[declarator].where);
        program_.code[emit(Op::kJump, {})].n = static_cast<std::int32_t>(exitLoop_);
    }
    statement_ = StatementId::kNone;
}

void Lowering::noteOrder(StatementId id, ExpressionId expression) {
    const SyntaxStatement& statement = script_.at(id);
    if (!recording_ || !statement.orderSensitive || expression == ExpressionId::kNone) {
        return;
    }
    Site site;
    site.expression = expression;
    emit(Op::kNoteOrder, site, {}, {}, {}, static_cast<std::int32_t>(id));
}

void Lowering::statement(StatementId id) {
    const SyntaxStatement& statement = script_.at(id);
    enterLevel(statement.where);
    switch (statement.form) {
        case StatementForm::kDeclaration:
            beginStatement(id);
            declaration(statement);
            break;
        case StatementForm::kExpression:
            beginStatement(id);
            expressionStatement(statement.expression);
            noteOrder(id, statement.expression);
            break;
        case StatementForm::kEmpty:
            beginStatement(id);
            break;
        case StatementForm::kBlock:
            block(id, false);
            break;
        case StatementForm::kIf: {
            beginStatement(id);
            const std::size_t otherwise = test(statement.expression, false);
            noteOrder(id, statement.expression);
            scoped(statement.body);
            if (statement.otherwise != StatementId::kNone) {
                const std::size_t end = emit(Op::kJump, {});
                patch(otherwise);
                scoped(statement.otherwise);
                patch(end);
            } else {
                patch(otherwise);
            }
            break;
        }
        case StatementForm::kWhile:
        case StatementForm::kDoWhile:
            loop(id);
            break;
        case StatementForm::kFor:
            forLoop(id);
            break;
        case StatementForm::kRangeFor:
            rangeFor(id);
            break;
        case StatementForm::kBreak:
            beginStatement(id);
            jump(id, true);
            break;
        case StatementForm::kContinue:
            beginStatement(id);
            jump(id, false);
            break;
        case StatementForm::kReturn:
            returnStatement(id);
            break;
        case StatementForm::kInitialisers:
            notLowered("a constructor's initialisers outside its prologue");
    }
    --depth_;
}

// A statement with a scope of its own: its locals die when it ends.
void Lowering::scoped(StatementId id) {
    const std::size_t mark = locals_.size();
    const std::uint32_t top = top_;
    statement(id);
    destroyLocals(mark, {SpanKey::Kind::kStatement, static_cast<int>(id)});
    locals_.resize(mark);
    top_ = top;
}

void Lowering::block(StatementId id, bool body) {
    const SyntaxStatement& statement = script_.at(id);
    const std::size_t mark = locals_.size();
    const std::uint32_t top = top_;
    for (int i = 0; i < statement.childCount; ++i) {
        this->statement(script_.children[rangeIndex(statement.firstChild, i)]);
    }
    if (!body) {
        statement_ = StatementId::kNone;
        run(Op::kBlockEnd, statement.end, static_cast<std::int32_t>(id));
        const bool writes = locals_.size() > mark;
        destroyLocals(mark, {SpanKey::Kind::kClosing, static_cast<int>(id)});
        if (writes) {
            checkOutput(statement.end);
        }
        locals_.resize(mark);
        top_ = top;
    }
}

// Lowers the test of `condition` and a jump taken when it is false (or
// true), to be patched; gives the jump.
std::size_t Lowering::test(ExpressionId condition, bool jumpIfTrue) {
    const std::size_t mark = temporaries_.size();
    const std::uint32_t top = top_;
    Lowered value = scalar(condition);
    const Expression& expression = script_.at(condition);
    const bool destroys = temporaries_.size() > mark;
    if (destroys) {
        const Operand truth = frameCell(allocate(1));
        Site site = at(condition);
        site.first = value.id;
        emit(Op::kTruth, site, truth, value.at);
        value = {truth, ExpressionId::kNone, true};
    }
    endFullExpression(mark, expression.where, condition, expression.writes || expression.calls);
    Site site = at(condition);
    site.first = value.id;
    top_ = top;
    // A comparison tested at once is one instruction with its jump.
    Instruction& last = program_.code.back();
    if (!destroys && settled() && value.value && last.op == Op::kArithmetic &&
        last.a.access == value.at.access && last.a.index == value.at.index &&
        isComparison(static_cast<Operator>(last.n))) {
        last.op = Op::kJumpOnComparison;
        last.a = {static_cast<std::uint32_t>(last.n), jumpIfTrue ? 1U : 0U, Access::kFrame};
        fuseCounting();
        return here() - 1;
    }
    return emit(jumpIfTrue ? Op::kJumpUnlessZero : Op::kJumpIfZero, site, value.at);
}

// `++i` or `--i` of an int just before `i` compared with a constant and the
// jump, as a for loop's step and test are: one instruction, the increment's.
// The comparison is no jump's target and reads only cells that have a value.
void Lowering::fuseCounting() {
    const std::size_t jump = here() - 1;
    if (jump == 0 || jump == labelled_) {
        return;
    }
    Instruction& increment = program_.code[jump - 1];
    const Instruction& comparison = program_.code[jump];
    if (increment.op != Op::kIncrement || increment.c.offset == 0 ||
        static_cast<BaseType>(increment.c.index) != BaseType::kInt ||
        increment.a.access != Access::kFrame || comparison.prelude != 0 ||
        comparison.b.access != Access::kFrame || comparison.b.index != increment.a.index ||
        comparison.c.access != Access::kConstant) {
        return;
    }
    const bool up = static_cast<Operator>(increment.n) == Operator::kIncrement;
    increment.op = Op::kCountAndJump;
    increment.a.offset = up ? 1 : 0;
    increment.b = comparison.c;
    increment.c = comparison.a;
    increment.n = comparison.n;
    program_.code.pop_back();
    program_.sites.pop_back();  // the levels tied to it, the increment's now
}

void Lowering::expressionStatement(ExpressionId expression) {
    const std::size_t mark = temporaries_.size();
    const std::uint32_t top = top_;
    discard(expression);
    const Expression& node = script_.at(expression);
    endFullExpression(mark, node.where, expression, node.writes || node.calls);
    top_ = top;
}

// A loop is laid out with its test at the end too, so that each run but the
// first takes one jump, back to the body where the test holds.
void Lowering::loop(StatementId id) {
    const SyntaxStatement& statement = script_.at(id);
    const bool isDo = statement.form == StatementForm::kDoWhile;
    if (recording_) {
        emit(Op::kLoopEnter, {});
    }
    const std::size_t top = label();
    if (recording_) {
        emit(Op::kLoopNext, {});
    }
    std::size_t exit = 0;
    if (!isDo) {
        beginStatement(id);
        exit = test(statement.expression, false);
    }
    const std::size_t body = label();
    if (!isDo) {
        noteOrder(id, statement.expression);
    }
    const Loop open = loopBody(statement.body, locals_.size());
    if (isDo) {
        statement_ = id;
        spansWanted_ = false;
        run(Op::kTail, statement.end, static_cast<std::int32_t>(id));
        program_.code[test(statement.expression, true)].n = static_cast<std::int32_t>(top);
    } else {
        if (recording_) {
            emit(Op::kLoopNext, {});
        }
        beginStatement(id);
        program_.code[test(statement.expression, true)].n = static_cast<std::int32_t>(body);
        patch(exit);
    }
    for (const std::size_t jump : open.breaks) {
        patch(jump);
    }
    if (recording_) {
        emit(Op::kLoopExit, {});
    }
}

void Lowering::forLoop(StatementId id) {
    const SyntaxStatement& statement = script_.at(id);
    const std::size_t mark = locals_.size();
    const std::uint32_t top = top_;
    beginStatement(id);
    const SyntaxStatement& init = script_.at(statement.init);
    if (init.form == StatementForm::kDeclaration) {
        declaration(init);
    } else if (init.form == StatementForm::kExpression) {
        expressionStatement(init.expression);
    }
    if (recording_) {
        emit(Op::kLoopEnter, {});
        emit(Op::kLoopNext, {});
    }
    std::size_t exit = 0;
    const bool tested = statement.expression != ExpressionId::kNone;
    if (tested) {
        statement_ = id;
        exit = test(statement.expression, false);
    }
    const std::size_t body = label();
    const Loop open = loopBody(statement.body, mark);
    if (recording_) {
        emit(Op::kLoopNext, {});
    }
    beginStatement(id);
    if (statement.step != ExpressionId::kNone) {
        expressionStatement(statement.step);
    }
    std::size_t done = 0;
    if (tested) {
        statement_ = id;
        program_.code[test(statement.expression, true)].n = static_cast<std::int32_t>(body);
        patch(exit);
        if (recording_) {
            emit(Op::kLoopExit, {});
        }
        destroyLocals(mark, {SpanKey::Kind::kExpression, static_cast<int>(statement.expression)},
                      -1);
        done = emit(Op::kJump, {});
    } else {
        program_.code[emit(Op::kJump, {})].n = static_cast<std::int32_t>(body);
    }
    // A break has destroyed the loop's locals already, with its own span.
    for (const std::size_t jump : open.breaks) {
        patch(jump);
    }
    if (recording_ && !open.breaks.empty()) {
        emit(Op::kLoopExit, {});
    }
    if (tested) {
        patch(done);
    }
    locals_.resize(mark);
    top_ = top;
}

// for (T x : range): the head's run tests the index against the array's
// extent, as the loop C++ makes of it tests its iterator against the end.
void Lowering::rangeFor(StatementId id) {
    const SyntaxStatement& statement = script_.at(id);
    const std::size_t mark = locals_.size();
    const std::uint32_t top = top_;
    beginStatement(id);
    const Type& array = script_.at(statement.expression).type;
    const Operand range = object(statement.expression);
    const Operand index = frameCell(allocate(1));
    const Operand extent = constant(array.extent);
    const Operand integer{static_cast<std::uint32_t>(BaseType::kInt), 0, Access::kFrame};
    emit(Op::kCopyScalar, {}, index, constant(0), integer);
    if (recording_) {
        emit(Op::kLoopEnter, {});
        emit(Op::kLoopNext, {});
    }
    const Operand whileLess{static_cast<std::uint32_t>(Operator::kLess), 0, Access::kFrame};
    const std::size_t exit = emit(Op::kJumpOnComparison, {}, whileLess, index, extent);
    const std::size_t body = label();
    const Operand element = frameCell(allocate(1));
    Site site = at(statement.where);
    site.second = statement.expression;
    emit(Op::kElement, site, {element.index, cells_.of(array.element()), Access::kFrame}, range,
         index, array.extent);
    const SyntaxStatement& init = script_.at(statement.init);
    const Declarator& declarator =
        script_.declarators[static_cast<std::size_t>(init.firstDeclarator)];
    rangeVariable(declarator, element);
    const Loop open = loopBody(statement.body, mark);
    destroyLocals(mark, {SpanKey::Kind::kStatement, static_cast<int>(id)}, -1);
    locals_.resize(mark);
    if (recording_) {
        emit(Op::kLoopNext, {});
    }
    beginStatement(id);
    emit(Op::kIncrement, {}, index, {},
         {static_cast<std::uint32_t>(BaseType::kInt), 1, Access::kFrame},
         static_cast<std::int32_t>(Operator::kIncrement));
    const Operand againIfLess{static_cast<std::uint32_t>(Operator::kLess), 1, Access::kFrame};
    emit(Op::kJumpOnComparison, {}, againIfLess, index, extent, static_cast<std::int32_t>(body));
    patch(exit);
    if (recording_) {
        emit(Op::kLoopExit, {});
    }
    const std::size_t done = emit(Op::kJump, {});
    for (const std::size_t jump : open.breaks) {
        patch(jump);
    }
    if (recording_ && !open.breaks.empty()) {
        emit(Op::kLoopExit, {});
    }
    patch(done);
    top_ = top;
}

void Lowering::rangeVariable(const Declarator& declarator, Operand element) {
    const auto slot = static_cast<std::size_t>(declarator.slot);
    const Type& type = declarator.type;
    const Operand from = through(element.index);
    if (type.isReference) {
        slots_[slot] = from;
        return;
    }
    const SpanScope span(*this, {SpanKey::Kind::kDeclarator,
                                 static_cast<int>(&declarator - script_.declarators.data())});
    const Operand at = frameCell(allocate(cells_.of(type)));
    slots_[slot] = at;
    Owned owned(at, type, false);
    if (regions_[slot].index != 0) {
        beginRegion(at, type, regions_[slot]);
        owned.region = regions_[slot];
    }
    if (type.isScalar()) {
        emit(Op::kCopyScalar, this->at(declarator.where), at, from,
             {static_cast<std::uint32_t>(type.base), 0, Access::kFrame});
        if (owned.region.index != 0) {
            locals_.push_back(owned);
        }
        return;
    }
    copyObject(type, at, from, true, declarator.where);
    locals_.push_back(owned);
    if (attributing_) {
        place(at, type, declarator.name, ObjectKind::kNamed, declarator.where);
    }
}

// A loop's body, its locals dying at each run's end; a continue jumps to just
// after it, a break (whose jumps it gives) leaves the locals from `breakMark` on.
Lowering::Loop Lowering::loopBody(StatementId body, std::size_t breakMark) {
    loops_.push_back({breakMark, locals_.size(), {}, {}});
    scoped(body);
    Loop open = std::move(loops_.back());
    loops_.pop_back();
    for (const std::size_t jump : open.continues) {
        patch(jump);
    }
    return open;
}

// A break or a continue: the locals of the blocks it leaves die, with its span.
void Lowering::jump(StatementId id, bool isBreak) {
    Loop& loop = loops_.back();
    destroyLocals(isBreak ? loop.breakMark : loop.continueMark,
                  {SpanKey::Kind::kStatement, static_cast<int>(id)}, -1);
    (isBreak ? loop.breaks : loop.continues).push_back(emit(Op::kJump, {}));
}

void Lowering::returnStatement(StatementId id) {
    const SyntaxStatement& statement = script_.at(id);
    beginStatement(id);
    const Function& function = *function_;
    const bool isMain = &function == &script_.functions[static_cast<std::size_t>(script_.main)];
    int kept = -1;
    if (statement.expression != ExpressionId::kNone) {
        const std::size_t mark = temporaries_.size();
        const std::uint32_t top = top_;
        const Expression& expression = script_.at(statement.expression);
        const unsigned note = returnValue(statement, isMain, top, kept);
        if (recording_ && note != 0) {
            emit(Op::kNoteFirst, {}, {}, {}, {}, static_cast<std::int32_t>(note));
        }
        endFullExpression(mark, statement.where, statement.expression,
                          expression.writes || expression.calls);
        noteOrder(id, statement.expression);
        top_ = top;
    }
    returnPath({SpanKey::Kind::kStatement, static_cast<int>(id)}, kept);
    if (function.kind == FunctionKind::kDestructor) {
        destroyMembers({SpanKey::Kind::kStatement, static_cast<int>(id)});
    }
    if (isMain) {
        statement_ = StatementId::kNone;
        run(Op::kScriptEnd, script_.end, 0);
        checkOutput(script_.end);
        endProgram();
    } else if (settled() && program_.code.back().op == Op::kReturnScalar) {
        program_.code.back().b.index = 1;  // nothing to destroy between: it returns itself
    } else {
        emit(Op::kReturn, {});
    }
}

unsigned Lowering::returnValue(const SyntaxStatement& statement, bool isMain, std::uint32_t top,
                               int& kept) {
    const Expression& expression = script_.at(statement.expression);
    const Type& result = function_->result;
    if (result.isReference) {
        const bool character = result.isScalar() && result.base == BaseType::kChar;
        const Operand object =
            character ? scalar(statement.expression).at : bind(result, statement.expression, false);
        Site site = at(statement.where);
        site.expression = statement.expression;
        emit(Op::kReturnReference, site, object, {character ? 1U : 0U, 0, Access::kFrame}, {},
             static_cast<std::int32_t>(top));
        return 0;
    }
    if (!result.isClass()) {
        const Lowered value = scalar(statement.expression);
        Site site = at(statement.expression);
        site.first = value.id;
        emit(Op::kReturnScalar, site, value.at, {}, {},
             static_cast<std::int32_t>(isMain ? BaseType::kInt : result.base));
        return 0;
    }
    const bool elided = statement.returnsNamedLocal &&
                        elided_[static_cast<std::size_t>(std::max(expression.slot, 0))] &&
                        expression.kind == ExpressionKind::kName;
    if (elided) {
        kept = expression.slot;
    } else {
        into(statement.expression, through(kResultCell), result);
    }
    if (!statement.returnsNamedLocal) {
        return 0;
    }
    unsigned note = static_cast<unsigned>(elided ? Note::kCopyElided : Note::kCopyNotElided);
    const unsigned both = kElidedByClang | kElidedByGxx;
    if (statement.elision != 0 && statement.elision != both) {
        note |= static_cast<unsigned>(Note::kElisionDiffers);
    }
    return note;
}

// The locals of every block open die as a return leaves them, but the named
// local that is the result itself.
void Lowering::returnPath(SpanKey span, int keptSlot) { destroyLocals(0, span, keptSlot); }

void Lowering::endFullExpression(std::size_t mark, Location where, ExpressionId expression,
                                 bool writes) {
    if (temporaries_.size() > mark) {
        const SpanScope span(*this, {SpanKey::Kind::kExpression, static_cast<int>(expression)});
        bool parameters = false;
        while (temporaries_.size() > mark) {
            const Owned owned = temporaries_.back();
            temporaries_.pop_back();
            parameters =
                parameters || (owned.parameter && !owned.type.isScalar() && !owned.conditional);
            destroy(owned);
        }
        if (parameters && recording_) {
            emit(Op::kNoteLast, {}, {}, {}, {},
                 static_cast<std::int32_t>(Note::kParametersDieAtTheEnd));
        }
    }
    if (writes) {
        checkOutput(where);
    }
}

void Lowering::destroyLocals(std::size_t mark, SpanKey span, int keptSlot) {
    if (locals_.size() <= mark) {
        return;
    }
    const SpanScope scope(*this, span);
    for (std::size_t i = locals_.size(); i > mark; --i) {
        const Owned& owned = locals_[i - 1];
        if (keptSlot >= 0 && owned.at.access == slots_[static_cast<std::size_t>(keptSlot)].access &&
            owned.at.index == slots_[static_cast<std::size_t>(keptSlot)].index &&
            owned.at.offset == slots_[static_cast<std::size_t>(keptSlot)].offset) {
            // The result itself lives on in its caller, where pointers from
            // here are not followed.
            endRegion(owned);
            continue;
        }
        destroy(owned);
    }
    // Only the lowering of straight-line code continues past a block's end:
    // a jump's destruction leaves the list as the code after it sees it.
}

void Lowering::endRegion(const Owned& owned) {
    if (owned.region.index != 0 || owned.region.access != Access::kFrame) {
        emit(Op::kRegionEnd, {}, {}, owned.region);
    }
}

void Lowering::destroy(const Owned& owned) {
    if (owned.type.isReference) {
        emit(Op::kForgetCharacter, {}, owned.at);
        return;
    }
    if (!owned.type.isScalar() && !owned.regionOnly) {
        destroyOwned(owned);
    }
    endRegion(owned);
}

void Lowering::destroyOwned(const Owned& owned) {
    traced();
    if (owned.type.isString()) {
        // One made conditionally: destroyed if made, a parameter noted where it dies.
        emit(Op::kStringDestroy, {}, owned.at, {}, {owned.conditional ? 1U : 0U, 0, Access::kFrame},
             owned.conditional && owned.parameter && recording_ ? 1 : 0);
        return;
    }
    if (flat(owned.type, kSpecialDestroy)) {
        if (recording_) {
            const std::size_t skip =
                owned.conditional ? emit(Op::kJumpIfZero, {}, owned.flag) : std::size_t{0};
            noteClassCalls(owned.type, ClassOperation::kDestructor, true);
            if (owned.conditional) {
                patch(skip);
            }
        }
        emit(Op::kObjectDestroy, {}, owned.at, {},
             {owned.flag.index, owned.conditional ? 1U : 0U, Access::kFrame}, shapeOf(owned.type));
        return;
    }
    // One made only if its operand of &&, || or ?: ran is destroyed only then.
    const std::size_t skip =
        owned.conditional ? emit(Op::kJumpIfZero, {}, owned.flag) : std::size_t{0};
    destroyObject(owned.type, owned.at);
    if (owned.conditional) {
        patch(skip);
    }
}

void Lowering::declaration(const SyntaxStatement& statement) {
    for (int i = 0; i < statement.declaratorCount; ++i) {
        if (i > 0) {
            emit(Op::kStep, at(statement.where), {}, {}, {}, 1);
        }
        const std::size_t index = rangeIndex(statement.firstDeclarator, i);
        const Declarator& declarator = script_.declarators[index];
        // A static local is made only the first time its declaration runs.
        const bool guarded =
            declarator.staticObject >= 0 &&
            script_.statics[static_cast<std::size_t>(declarator.staticObject)].local;
        const std::size_t skip =
            guarded ? emit(Op::kJumpUnlessZero, {}, guardOf(declarator.staticObject)) : 0;
        if (declarator.constantInitialised) {
            continue;  // before main's code
        }
        const SpanScope span(*this, {SpanKey::Kind::kDeclarator, static_cast<int>(index)});
        const std::size_t mark = temporaries_.size();
        if (declarator.staticObject >= 0) {
            declareStatic(declarator);
        } else {
            declare(declarator);
        }
        bool writes = false;
        for (int a = 0; a < declarator.argumentCount; ++a) {
            const Expression& argument = script_.at(script_.argument(declarator.firstArgument, a));
            writes = writes || argument.writes || argument.calls;
        }
        writes = writes || declarator.type.isClass() ||
                 (declarator.type.isArray() && declarator.type.base == BaseType::kString);
        endFullExpression(mark, declarator.where, ExpressionId::kNone, writes);
        if (declarator.argumentCount >= 1) {
            noteOrder(statement_, script_.argument(declarator.firstArgument, 0));
        }
        if (guarded) {
            patch(skip);
        }
    }
}

void Lowering::declare(const Declarator& declarator) {
    const auto slot = static_cast<std::size_t>(declarator.slot);
    const Type& type = declarator.type;
    if (type.isReference) {
        declareReference(declarator);
        return;
    }
    const Operand at = elided_[slot] ? through(kResultCell) : frameCell(allocate(cells_.of(type)));
    slots_[slot] = at;
    const bool addressed = regions_[slot].index != 0;
    if (addressed) {
        beginRegion(at, type, regions_[slot]);
    }
    initialise(declarator, at);
    if (!type.isScalar() || addressed) {
        Owned owned(at, type, false);
        owned.region = regions_[slot];
        locals_.push_back(owned);
    }
    if (attributing_ && !type.isScalar()) {
        place(at, type, declarator.name, ObjectKind::kNamed, declarator.where);
        if (elided_[slot]) {
            program_.code.back().op = Op::kPlaceResult;
        }
    }
}

void Lowering::declareReference(const Declarator& declarator) {
    const auto slot = static_cast<std::size_t>(declarator.slot);
    const Type& type = declarator.type;
    {
        const std::uint32_t cell = allocate(1);
        const ExpressionId source = script_.argument(declarator.firstArgument, 0);
        // What the reference makes lives as long as it: its cells come before
        // those of the declaration's temporaries.
        const std::uint32_t extended = allocate(
            bindsItself(type, source) ? (type.isScalar() ? 1 : 0) : cells_.of(type.object()));
        const std::uint32_t temporariesFrom = top_;
        const Operand bound = bind(type, source, true, extended);
        emit(Op::kBind, at(declarator.where), frameCell(cell), bound);
        slots_[slot] = through(cell);
        characterReference_[slot] = type.isScalar() && type.base == BaseType::kChar;
        if (script_.at(source).calls && !script_.at(source).xvalue) {
            emit(Op::kDanglingBinding, at(declarator.where), frameCell(cell), {}, {},
                 static_cast<std::int32_t>(temporariesFrom));
            mayDangle_[slot] = true;
            danglingLine_[slot] = declarator.where.line;
        }
    }
}

void Lowering::initialise(const Declarator& declarator, Operand at, bool whole) {
    const Type& type = declarator.type;
    const auto argument = [&](int i) { return script_.argument(declarator.firstArgument, i); };
    if (declarator.constructor >= 0 && !type.isArray()) {
        const int count =
            declarator.initialiser == Initialiser::kNone ? 0 : declarator.argumentCount;
        construct(declarator.constructor, at, declarator.firstArgument, count,
                  declarator.initialiser != Initialiser::kNone && count == 0, whole,
                  declarator.where, declarator.initialiser == Initialiser::kBraces);
        return;
    }
    switch (declarator.initialiser) {
        case Initialiser::kNone:
            defaultInto(type, at, false, declarator.where, whole);
            break;
        case Initialiser::kEquals:
            if (script_.at(argument(0)).kind == ExpressionKind::kBraces) {
                fromList(type, argument(0), at);
            } else {
                into(argument(0), at, type);
            }
            break;
        case Initialiser::kParentheses:
        case Initialiser::kBraces: {
            const bool braces = declarator.initialiser == Initialiser::kBraces;
            const int count = declarator.argumentCount;
            if (type.isString()) {
                if (count == 0) {
                    traced();
                    emit(Op::kStringDefault, this->at(declarator.where), at);
                } else {
                    stringFrom(argument(0), ExpressionId::kNone, at, declarator.where);
                }
            } else if (type.isArray() ||
                       (type.isStruct() && braces &&
                        !(count == 1 && script_.at(argument(0)).type.isStruct() &&
                          script_.at(argument(0)).type.structure == type.structure &&
                          script_.at(argument(0)).kind != ExpressionKind::kBraces))) {
                aggregate(type, declarator.firstArgument, count, at, declarator.where);
            } else if (count == 0) {
                defaultInto(type, at, true, declarator.where);
            } else {
                into(argument(0), at, type);
            }
            break;
        }
    }
}

void Lowering::place(Operand object, const Type& type, std::string_view name, ObjectKind kind,
                     Location declared) {
    program_.places.push_back({type.object(), name, kind, declared});
    emit(Op::kPlace, {}, object, {}, {}, static_cast<std::int32_t>(program_.places.size() - 1));
}

// ---- Expressions

Operand Lowering::slotOf(const Expression& name) {
    if (name.member >= 0) {
        return plus(self_, cells_.offsetOf(class_, name.member));  // a member of *this
    }
    const auto slot = static_cast<std::size_t>(name.slot);
    if (mayDangle_[slot]) {
        Site site;
        site.where = name.where;
        site.expression =
            static_cast<ExpressionId>(static_cast<int>(&name - script_.expressions.data()));
        emit(Op::kCheckBound, site, frameCell(slots_[slot].index), {}, {}, danglingLine_[slot]);
    }
    return slots_[slot];
}

Lowering::Lowered Lowering::scalar(ExpressionId id) {
    const Node node(*this, id);
    return scalarKind(id);
}

Lowering::Lowered Lowering::scalarKind(ExpressionId id) {
    const Expression& expression = script_.at(id);
    switch (expression.kind) {
        case ExpressionKind::kName: {
            const Operand slot = slotOf(expression);
            if (expression.member >= 0 ||
                !characterReference_[static_cast<std::size_t>(expression.slot)]) {
                return {slot, id, false};
            }
            const std::uint32_t designation = allocate(1);
            emit(Op::kCharacterOf, at(id), frameCell(designation), frameCell(slot.index));
            return {{designation, 0, Access::kCharacter}, id, false};
        }
        case ExpressionKind::kCharacter: {
            const auto value = static_cast<std::int64_t>(expression.value);
            return {constant(static_cast<signed char>(static_cast<unsigned char>(value & 0xFF))),
                    id, true};
        }
        case ExpressionKind::kNumber:
        case ExpressionKind::kBoolean:
            return {constant(static_cast<std::int64_t>(expression.value)), id, true};
        case ExpressionKind::kNull:
            return {constant(0), id, true};
        case ExpressionKind::kText: {
            // Its pointer, to its first character.
            const Operand pointer = frameCell(allocate(1));
            program_.texts.emplace_back(expression.text);
            emit(Op::kLoadText, at(id), pointer, {}, {},
                 static_cast<std::int32_t>(program_.texts.size() - 1));
            return {pointer, id, true};
        }
        case ExpressionKind::kUnary:
            return unary(id);
        case ExpressionKind::kPostfix:
            return increment(id);
        case ExpressionKind::kBinary:
            if (expression.operation == Operator::kAnd || expression.operation == Operator::kOr) {
                return logical(id);
            }
            return binary(id);
        case ExpressionKind::kGetLength: {
            const Operand string = object(expression.first);
            mark(Op::kMarkOwn, id);
            const Operand value = frameCell(allocate(1));
            emit(Op::kLength, at(id), value, string);
            return {value, id, true};
        }
        case ExpressionKind::kMember: {
            const Operand whole = object(expression.first);
            mark(Op::kMarkOwn, id);
            const Type& type = script_.at(expression.first).type;
            return {plus(whole, cells_.offsetOf(type.structure, expression.member)), id, false};
        }
        case ExpressionKind::kAssign:
            return assign(id);
        case ExpressionKind::kCompound:
            return compound(id);
        case ExpressionKind::kCall: {
            const Operand result = frameCell(allocate(1));
            const Operand value = call(id, result);
            return {value, id, !expression.lvalue};
        }
        case ExpressionKind::kCout:
        case ExpressionKind::kEndl:
        case ExpressionKind::kConstruct:
        case ExpressionKind::kBraces:
        case ExpressionKind::kThis:
        case ExpressionKind::kThisPointer:
        case ExpressionKind::kSwap:
            notLowered("a scalar");
        case ExpressionKind::kMove:
            return scalar(expression.first);
        case ExpressionKind::kNew:
            return newObject(id);
        case ExpressionKind::kDelete:
            notLowered("delete as a value");
        case ExpressionKind::kSubscript:
            if (script_.at(expression.first).type.isArray()) {
                return {element(id), id, false};
            }
            if (script_.at(expression.first).type.isString()) {
                return subscript(id);
            }
            if (!expression.lvalue) {
                return pointerRead(id, expression.first, expression.second);
            }
            return {pointee(id), id, false};
        case ExpressionKind::kConditional:
            return conditionalScalar(id);
    }
    notLowered("an expression");
}

// An operator of one operand: -, +, !, ++, --, *p and &x.
Lowering::Lowered Lowering::unary(ExpressionId id) {
    const Expression& expression = script_.at(id);
    switch (expression.operation) {
        case Operator::kIncrement:
        case Operator::kDecrement:
            return increment(id);
        case Operator::kIndirection:
            if (!expression.lvalue) {
                return pointerRead(id, expression.first, ExpressionId::kNone);
            }
            return {pointee(id), id, false};
        case Operator::kAddress:
            return addressOf(id);
        default:
            break;
    }
    const Lowered operand = scalar(expression.first);
    noteRead(operand);
    mark(Op::kMarkOwn, id);
    const Operand value = frameCell(allocate(1));
    Site site = at(id);
    site.first = operand.id;
    const Op op = expression.operation == Operator::kNot     ? Op::kNot
                  : expression.operation == Operator::kMinus ? Op::kNegate
                                                             : Op::kCopyScalar;
    emit(op, site, value, operand.at,
         {static_cast<std::uint32_t>(BaseType::kNothing), 0, Access::kFrame});
    return {value, id, true};
}

void Lowering::openAccesses(const Expression& unsequenced) {
    if (unsequenced.unsequencedAtRun) {
        ++comparing_;
        emit(Op::kOpenAccesses, {});
    }
}

void Lowering::middleOfAccesses(const Expression& unsequenced) {
    if (unsequenced.unsequencedAtRun) {
        emit(Op::kMiddleOfAccesses, {});
    }
}

void Lowering::compareAccesses(ExpressionId unsequenced) {
    if (script_.at(unsequenced).unsequencedAtRun) {
        --comparing_;
        Site site;
        site.expression = unsequenced;
        emit(Op::kCompareAccesses, site, {}, {}, {}, comparing_ == 0 ? 1 : 0);
    }
}

void Lowering::noteRead(const Lowered& value) {
    if (comparing_ > 0 && !value.value && value.id != ExpressionId::kNone) {
        Site site = at(value.id);
        emit(Op::kNoteAccess, site, value.at, {}, {}, 0);
    }
}

void Lowering::noteChange(const Lowered& target, Location where) {
    if (comparing_ > 0) {
        Site site = at(where);
        site.expression = target.id;
        emit(Op::kNoteAccess, site, target.at, {}, {}, 1);
    }
}

// A read of `value` made now, before the evaluation of `later`, which could
// change it or refuse something of its own first.
Lowering::Lowered Lowering::snapshot(Lowered value, ExpressionId later) {
    const Expression& next = script_.at(later);
    const bool leaf = next.kind == ExpressionKind::kName || next.kind == ExpressionKind::kNumber ||
                      next.kind == ExpressionKind::kBoolean ||
                      next.kind == ExpressionKind::kCharacter;
    if (value.value || leaf) {
        return value;
    }
    const Operand copy = frameCell(allocate(1));
    Site site = at(value.id);
    site.first = value.id;
    emit(Op::kCopyScalar, site, copy, value.at,
         {static_cast<std::uint32_t>(BaseType::kNothing), 0, Access::kFrame});
    return {copy, value.id, true};
}

// An arithmetic operator or a comparison, of numbers or of pointers (a
// comparison, a pointer moved by a number, the distance of two).
Lowering::Lowered Lowering::binary(ExpressionId id) {
    const Expression& expression = script_.at(id);
    if (isAddress(script_.at(expression.first)) && isAddress(script_.at(expression.second))) {
        return sameObject(id);
    }
    openAccesses(expression);
    const Lowered first = scalar(expression.first);
    noteRead(first);
    const Lowered left = snapshot(first, expression.second);
    middleOfAccesses(expression);
    const Lowered right = scalar(expression.second);
    noteRead(right);
    compareAccesses(id);
    mark(Op::kMarkOwn, id);
    const Operand value = frameCell(allocate(1));
    Site site = at(id);
    site.first = left.id;
    site.second = right.id;
    const bool leftPoints = pointing(script_.at(expression.first).type);
    const bool rightPoints = pointing(script_.at(expression.second).type);
    if (!leftPoints && !rightPoints) {
        emit(arithmeticOf(expression.operation), site, value, left.at, right.at,
             static_cast<std::int32_t>(expression.operation));
    } else if (isComparison(expression.operation)) {
        emit(Op::kPointerCompare, site, value, left.at, right.at,
             static_cast<std::int32_t>(expression.operation));
    } else if (leftPoints && rightPoints) {
        emit(Op::kPointerDifference, site, value, left.at, right.at,
             pointedCells(script_.at(expression.first).type));
    } else {
        // A pointer moved by a number, on either side of +.
        const bool minus = expression.operation == Operator::kMinus;
        const std::int32_t cells = pointedCells(expression.type);
        emit(Op::kPointerAdd, site, value, leftPoints ? left.at : right.at,
             leftPoints ? right.at : left.at, minus ? -cells : cells);
    }
    return {value, id, true};
}

// &a == &b, this != &other: whether the two designate one object.
Lowering::Lowered Lowering::sameObject(ExpressionId id) {
    const Expression& expression = script_.at(id);
    const auto designated = [this](ExpressionId address) {
        const Expression& operand = script_.at(address);
        const Node node(*this, address);
        return operand.kind == ExpressionKind::kThisPointer ? self_ : designation(operand.first);
    };
    const Operand first = designated(expression.first);
    const Operand second = designated(expression.second);
    mark(Op::kMarkOwn, id);
    const Operand value = frameCell(allocate(1));
    emit(Op::kSameObject, at(id), value, first, second,
         expression.operation == Operator::kNotEqual ? 1 : 0);
    return {value, id, true};
}

// The cell of the object `id` designates, a scalar or a class's.
Operand Lowering::designation(ExpressionId id) {
    return script_.at(id).type.isScalar() ? scalar(id).at : object(id);
}

// &x: the pointer to the object x designates, within the region of the
// variable it is (a part of), or found from the object itself (what a
// pointer points to, a part of it).
Lowering::Lowered Lowering::addressOf(ExpressionId id) {
    const Expression& expression = script_.at(id);
    const Operand object = designation(expression.first);
    mark(Op::kMarkOwn, id);
    const int variable = rootVariable(script_.at(expression.first));
    const Operand region = variable >= 0 ? regions_[static_cast<std::size_t>(variable)] : Operand{};
    const Operand value = frameCell(allocate(1));
    emit(Op::kAddressOf, at(id), value, region, object);
    return {value, id, true};
}

// The slot of the variable that `designator` is or is a part of, or -1 for
// what a pointer points to.
int Lowering::rootVariable(const Expression& designator) const {
    switch (designator.kind) {
        case ExpressionKind::kName:
            return designator.slot;
        case ExpressionKind::kMember:
            return rootVariable(script_.at(designator.first));
        case ExpressionKind::kSubscript:
            return script_.at(designator.first).type.isArray()
                       ? rootVariable(script_.at(designator.first))
                       : -1;
        default:
            return -1;
    }
}

// *p, p[i]: the object a pointer points to, checked to be there.
Operand Lowering::pointee(ExpressionId id) {
    const Expression& expression = script_.at(id);
    const Type& pointer = script_.at(expression.first).type;
    const std::int32_t cells = static_cast<std::int32_t>(cells_.of(pointer.pointed()));
    const Lowered from = scalar(expression.first);
    noteRead(from);
    Operand at = from.at;
    Site site = this->at(id);
    site.first = from.id;
    if (expression.kind == ExpressionKind::kSubscript) {
        const Lowered index = scalar(expression.second);
        noteRead(index);
        site.second = index.id;
        at = frameCell(allocate(1));
        emit(Op::kPointerAdd, site, at, from.at, index.at, cells);
    }
    mark(Op::kMarkOwn, id);
    const Operand reference = frameCell(allocate(1));
    emit(Op::kDeref, site, reference, at, {}, cells);
    return through(reference.index);
}

// new T...: the object made on the heap, initialised as a declaration of it
// would be, or the array of them made as C++ makes them; its pointer.
Lowering::Lowered Lowering::newObject(ExpressionId id) {
    const Expression& expression = script_.at(id);
    const Type& type = expression.made;
    const bool array = expression.first != ExpressionId::kNone;
    Operand count = constant(1);
    Site site = at(id);
    if (array) {
        const Lowered elements = scalar(expression.first);
        noteRead(elements);
        count = elements.at;
        site.first = elements.id;
    }
    const auto cells = static_cast<std::int32_t>(cells_.of(type));
    const Operand pointer = frameCell(allocate(1));
    const std::uint32_t flags =
        array ? kNewArray | (trivialDestruction(type) ? 0U : kNewCookie) : 0U;
    emit(Op::kNew, site, pointer, count,
         {flags, static_cast<std::uint32_t>(layoutOf(script_, type).bytes), Access::kFrame}, cells);
    if (array) {
        const bool value = expression.value != 0;
        if (type.isClass() || value) {
            traced();
            emit(Op::kEachDefault, at(id), pointer, {heapPlace(id, type), 0, Access::kFrame},
                 {value ? 1U : 0U, 0, Access::kFrame}, shapeOf(type));
        }
        mark(Op::kMarkOwn, id);
        return {pointer, id, true};
    }
    const Operand reference = frameCell(allocate(1));
    emit(Op::kDeref, at(id), reference, pointer, {}, cells);
    const Operand object = through(reference.index);
    {
        const SpanScope span(*this, {SpanKey::Kind::kExpression, static_cast<int>(id)});
        initialise(script_.newObjects[static_cast<std::size_t>(expression.declarator)], object);
    }
    if (const std::uint32_t place = heapPlace(id, type); place != 0) {
        emit(Op::kPlace, {}, object, {}, {}, static_cast<std::int32_t>(place - 1));
    }
    mark(Op::kMarkOwn, id);
    return {pointer, id, true};
}

// For the attribution, the Program::places index + 1 of an object (or each
// element) of `type` made by the new-expression `id`; 0 for none.
std::uint32_t Lowering::heapPlace(ExpressionId id, const Type& type) {
    return attributing_ && !type.isScalar() ? placeMade(id, type, ObjectKind::kHeap) + 1 : 0;
}

// Program::places' new index, of an object of `type` that the expression
// `made` makes, named by it: a temporary, or what new makes.
std::uint32_t Lowering::placeMade(ExpressionId made, const Type& type, ObjectKind kind) {
    program_.spans.push_back({SpanKey::Kind::kExpression, static_cast<int>(made)});
    Placing placing;
    placing.type = type.object();
    placing.kind = kind;
    placing.declared = Location{0, 0, 0};  // none
    placing.temporary = static_cast<std::int32_t>(program_.spans.size() - 1);
    program_.places.push_back(placing);
    return static_cast<std::uint32_t>(program_.places.size() - 1);
}

// Whether destroying an object of `type` does nothing: no String in it, and
// no destructor the program writes at any level.
bool Lowering::trivialDestruction(const Type& type) {
    if (type.isScalar()) {
        return true;
    }
    if (!type.isStruct()) {
        return false;
    }
    const Shape& shape = program_.shapes[static_cast<std::size_t>(shapeOf(type))];
    for (const Shape::Leaf& leaf : shape.leaves) {
        if (leaf.string) {
            return false;
        }
    }
    return (classOf(type).runsCode & kSpecialDestroy) == 0;
}

// delete p, delete[] p: checked, then, but for nullptr, the object (or each
// element, the last first) destroyed and its storage released.
void Lowering::deleteObject(ExpressionId id) {
    const Expression& expression = script_.at(id);
    const Type pointed = script_.at(expression.first).type.pointed();
    const Lowered pointer = scalar(expression.first);
    noteRead(pointer);
    mark(Op::kMarkOwn, id);
    Site site = at(id);
    site.first = pointer.id;
    emit(Op::kDeleteCheck, site, pointer.at, {}, {}, expression.braces ? 1 : 0);
    const std::size_t skip = emit(Op::kJumpIfZero, site, pointer.at);
    if (pointed.isClass()) {
        if (expression.braces) {
            traced();
            emit(Op::kEachDestroy, site, pointer.at, {}, {}, shapeOf(pointed));
        } else {
            const Operand reference = frameCell(allocate(1));
            emit(Op::kDeref, site, reference, pointer.at, {},
                 static_cast<std::int32_t>(cells_.of(pointed)));
            destroyOwned(Owned(through(reference.index), pointed, false));
        }
    }
    emit(Op::kFree, site, pointer.at);
    patch(skip);
}

// The char that `pointer`, moved by `index` (kNone: not moved), points to.
Lowering::Lowered Lowering::pointerRead(ExpressionId id, ExpressionId pointer, ExpressionId index) {
    const Lowered from = scalar(pointer);
    noteRead(from);
    Operand by = constant(0);
    Site site = at(id);
    site.first = from.id;
    if (index != ExpressionId::kNone) {
        const Lowered moved = scalar(index);
        noteRead(moved);
        by = moved.at;
        site.second = moved.id;
    }
    mark(Op::kMarkOwn, id);
    const Operand value = frameCell(allocate(1));
    emit(Op::kPointerRead, site, value, from.at, by);
    return {value, id, true};
}

// An element of an array, its index checked against the array's bounds.
Operand Lowering::element(ExpressionId id) {
    const Expression& expression = script_.at(id);
    const Operand array = object(expression.first);
    const Lowered index = scalar(expression.second);
    noteRead(index);
    mark(Op::kMarkOwn, id);
    const Type& type = script_.at(expression.first).type;
    const std::uint32_t cells = cells_.of(type.element());
    const Operand pointer = frameCell(allocate(1));
    Site site = at(id);
    site.second = index.id;
    emit(Op::kElement, site, pointer, array, {index.at.index, index.at.offset, index.at.access},
         type.extent);
    program_.code.back().a.offset = cells;
    return through(pointer.index);
}

template <typename Chosen>
void Lowering::conditional(ExpressionId id, const Chosen& chosen) {
    const Expression& expression = script_.at(id);
    const Lowered test = scalar(expression.first);
    noteRead(test);
    Site site = at(id);
    site.first = test.id;
    const std::size_t otherwise = emit(Op::kJumpIfZero, site, test.at);
    const std::size_t first = temporaries_.size();
    chosen(expression.second);
    const std::size_t second = temporaries_.size();
    const std::size_t toFirstEnd = emit(Op::kJump, {});
    patch(otherwise);
    chosen(expression.third);
    const std::vector<Operand> firstMade = madeConditionally(first, second);
    const std::vector<Operand> secondMade = madeConditionally(second, temporaries_.size());
    if (firstMade.empty() && secondMade.empty()) {
        patch(toFirstEnd);
    } else {
        // Each path says which of the structs it made.
        flag(secondMade, true);
        flag(firstMade, false);
        const std::size_t end = emit(Op::kJump, {});
        patch(toFirstEnd);
        flag(firstMade, true);
        flag(secondMade, false);
        patch(end);
    }
    mark(Op::kMarkOwn, id);
}

void Lowering::flag(const std::vector<Operand>& flags, bool made) {
    for (const Operand& cell : flags) {
        emit(Op::kCopyScalar, {}, cell, constant(made ? 1 : 0),
             {static_cast<std::uint32_t>(BaseType::kNothing), 0, Access::kFrame});
    }
}

// The temporaries from `first` to `end` may not have been made: each String
// among them is destroyed if it is live, each struct if its flag, a cell
// given, says it was made; gives the flags.
std::vector<Operand> Lowering::madeConditionally(std::size_t first, std::size_t end) {
    std::vector<Operand> flags;
    for (std::size_t i = first; i < end; ++i) {
        Owned& owned = temporaries_[i];
        owned.conditional = true;
        if (!owned.type.isString() && !owned.type.isScalar() && !owned.type.isReference) {
            owned.flag = frameCell(allocate(1));
            flags.push_back(owned.flag);
        }
    }
    return flags;
}

Lowering::Lowered Lowering::conditionalScalar(ExpressionId id) {
    const Expression& expression = script_.at(id);
    const Operand result = frameCell(allocate(1));
    if (!expression.lvalue) {
        conditional(id, [&](ExpressionId operand) {
            const Lowered value = scalar(operand);
            noteRead(value);
            Site site = at(operand);
            site.first = value.id;
            emit(Op::kCopyScalar, site, result, value.at,
                 {static_cast<std::uint32_t>(BaseType::kNothing), 0, Access::kFrame});
        });
        return {result, id, true};
    }
    const bool character = expression.type.base == BaseType::kChar;
    conditional(id, [&](ExpressionId operand) {
        const Lowered value = scalar(operand);
        emit(character ? Op::kDesignate : Op::kBind, at(operand), result, value.at);
    });
    if (character) {
        return {{result.index, 0, Access::kCharacter}, id, false};
    }
    return {through(result.index), id, false};
}

// An lvalue ?: of objects: a pointer to the one chosen.
Operand Lowering::conditionalObject(ExpressionId id) {
    const Operand result = frameCell(allocate(1));
    conditional(
        id, [&](ExpressionId operand) { emit(Op::kBind, at(operand), result, object(operand)); });
    return through(result.index);
}

// A character of a String: read through its const subscript, or designated
// by its writable one.
Lowering::Lowered Lowering::subscript(ExpressionId id) {
    const Expression& expression = script_.at(id);
    const Operand string = object(expression.first);
    const Lowered index = scalar(expression.second);
    noteRead(index);
    mark(Op::kMarkOwn, id);
    const bool isConst = script_.at(expression.first).type.isConst;
    const std::uint32_t value = allocate(1);
    Site site = at(id);
    site.second = index.id;
    traced();
    emit(Op::kSubscript, site, frameCell(value), string, index.at, isConst ? 1 : 0);
    if (isConst) {
        return {frameCell(value), id, true};
    }
    return {{value, 0, Access::kCharacter}, id, false};
}

Lowering::Lowered Lowering::logical(ExpressionId id) {
    const Expression& expression = script_.at(id);
    const Lowered left = scalar(expression.first);
    noteRead(left);
    const Operand value = frameCell(allocate(1));
    Site site = at(id);
    site.first = left.id;
    emit(Op::kTruth, site, value, left.at);
    const std::size_t decided = emit(
        expression.operation == Operator::kAnd ? Op::kJumpIfZero : Op::kJumpUnlessZero, {}, value);
    const std::size_t temporaries = temporaries_.size();
    const Lowered right = scalar(expression.second);
    noteRead(right);
    const std::vector<Operand> made = madeConditionally(temporaries, temporaries_.size());
    Site rightSite = at(id);
    rightSite.first = right.id;
    emit(Op::kTruth, rightSite, value, right.at);
    if (made.empty()) {
        patch(decided);
    } else {
        flag(made, true);
        const std::size_t end = emit(Op::kJump, {});
        patch(decided);
        flag(made, false);
        patch(end);
    }
    mark(Op::kMarkOwn, id);
    return {value, id, true};
}

Lowering::Lowered Lowering::increment(ExpressionId id) {
    const Expression& expression = script_.at(id);
    const Lowered target = scalar(expression.first);
    noteRead(target);
    mark(Op::kMarkOwn, id);
    noteChange(target, expression.where);
    const bool prefix = expression.kind == ExpressionKind::kUnary;
    Operand old{};
    if (!prefix) {
        old = frameCell(allocate(1));
    }
    Site site = at(id);
    site.first = target.id;
    const Type& type = script_.at(expression.first).type;
    if (type.isPointer()) {
        if (!prefix) {
            emit(Op::kCopyScalar, site, old, target.at,
                 {static_cast<std::uint32_t>(BaseType::kNothing), 0, Access::kFrame});
        }
        const std::int32_t cells = pointedCells(type);
        emit(Op::kPointerAdd, site, target.at, target.at, constant(1),
             expression.operation == Operator::kDecrement ? -cells : cells);
        return prefix ? target : Lowered{old, id, true};
    }
    emit(Op::kIncrement, site, target.at, old,
         {static_cast<std::uint32_t>(type.base), prefix ? 1U : 0U, Access::kFrame},
         static_cast<std::int32_t>(expression.operation));
    if (prefix) {
        return target;
    }
    return {old, id, true};
}

Lowering::Lowered Lowering::assign(ExpressionId id) {
    const Expression& expression = script_.at(id);
    const Expression& target = script_.at(expression.first);
    const Type& type = target.type;
    if (type.isString()) {
        const Operand source = stringOperand(expression.second);
        const Operand string = object(expression.first);
        mark(Op::kMarkOwn, id);
        traced();
        emit(Op::kStringAssign, at(id), string, source);
        return {string, expression.first, false};
    }
    if (type.isStruct()) {
        const Function& assignment =
            script_.functions[static_cast<std::size_t>(expression.function)];
        const Operand source =
            bind(script_.parameters[static_cast<std::size_t>(assignment.firstParameter)].type,
                 expression.second, false);
        const Operand whole = object(expression.first);
        mark(Op::kMarkOwn, id);
        const Function& chosen = script_.functions[static_cast<std::size_t>(expression.function)];
        assignObject(
            type.object(), whole, source, id,
            script_.parameters[static_cast<std::size_t>(chosen.firstParameter)].type.isRvalue);
        return {whole, expression.first, false};
    }
    const Lowered read = scalar(expression.second);
    noteRead(read);
    const Lowered source = snapshot(read, expression.first);
    const std::size_t afterSource = here();
    const Lowered destination = scalar(expression.first);
    noteChange(destination, expression.where);
    Instruction& last = program_.code.back();
    // An int computed just before into a cell of its own is computed into the variable.
    if (here() == afterSource && source.value && type.base == BaseType::kInt &&
        destination.at.access == Access::kFrame && isArithmetic(last.op) &&
        last.a.access == Access::kFrame && last.a.index == source.at.index) {
        last.a = destination.at;
        mark(Op::kMarkOwn, id);
        return destination;
    }
    mark(Op::kMarkOwn, id);
    Site site = at(id);
    site.first = source.id;
    emit(Op::kCopyScalar, site, destination.at, source.at,
         {static_cast<std::uint32_t>(type.base), 0, Access::kFrame});
    return destination;
}

Lowering::Lowered Lowering::compound(ExpressionId id) {
    const Expression& expression = script_.at(id);
    const Expression& target = script_.at(expression.first);
    if (target.type.isString()) {
        const Operand source = stringOperand(expression.second);
        const Operand string = object(expression.first);
        mark(Op::kMarkOwn, id);
        traced();
        emit(Op::kStringAppend, at(id), string, source);
        return {};
    }
    const Lowered read = scalar(expression.second);
    noteRead(read);
    const Lowered source = snapshot(read, expression.first);
    const Lowered destination = scalar(expression.first);
    noteRead(destination);
    mark(Op::kMarkOwn, id);
    noteChange(destination, expression.where);
    Site site = at(id);
    site.first = destination.id;
    site.second = source.id;
    if (target.type.isPointer()) {
        const std::int32_t cells = pointedCells(target.type);
        emit(Op::kPointerAdd, site, destination.at, destination.at, source.at,
             expression.operation == Operator::kMinus ? -cells : cells);
        return destination;
    }
    emit(Op::kCompound, site, destination.at, source.at,
         {static_cast<std::uint32_t>(target.type.base), 0, Access::kFrame},
         static_cast<std::int32_t>(expression.operation));
    return destination;
}

bool Lowering::isPrvalueObject(ExpressionId id) const {
    const Expression& expression = script_.at(id);
    switch (expression.kind) {
        case ExpressionKind::kConstruct:
            return true;
        case ExpressionKind::kBinary:
            return expression.type.isString();
        case ExpressionKind::kCall:
        case ExpressionKind::kConditional:
            return !expression.lvalue && expression.type.isClass();
        default:
            return false;
    }
}

Operand Lowering::object(ExpressionId id) {
    const Node node(*this, id);
    return objectKind(id);
}

Operand Lowering::objectKind(ExpressionId id) {
    const Expression& expression = script_.at(id);
    if (isPrvalueObject(id)) {
        const Operand temporary = cellsFor(expression.type);
        materialise(id, temporary);
        keep(temporary, expression.type, false);
        temporaries_.back().madeBy = id;
        return temporary;
    }
    switch (expression.kind) {
        case ExpressionKind::kName:
            return slotOf(expression);
        case ExpressionKind::kThis:
            return self_;
        case ExpressionKind::kMove:
            return object(expression.first);
        case ExpressionKind::kMember: {
            const Operand whole = object(expression.first);
            mark(Op::kMarkOwn, id);
            const Type& type = script_.at(expression.first).type;
            return plus(whole, cells_.offsetOf(type.structure, expression.member));
        }
        case ExpressionKind::kAssign:
            return assign(id).at;
        case ExpressionKind::kCall: {
            const Operand result = frameCell(allocate(1));
            return call(id, result);
        }
        case ExpressionKind::kConditional:
            if (expression.type.isClass()) {
                return conditionalObject(id);
            }
            break;
        case ExpressionKind::kSubscript:
            if (script_.at(expression.first).type.isArray()) {
                return element(id);
            }
            if (script_.at(expression.first).type.isPointer()) {
                return pointee(id);
            }
            break;
        case ExpressionKind::kUnary:
            if (expression.operation == Operator::kIndirection) {
                return pointee(id);
            }
            break;
        default:
            break;
    }
    if (expression.type.isScalar()) {
        return scalarKind(id).at;
    }
    notLowered("an object");
}

// Initialises `destination`, of `type`, from `source`, as copy-initialisation does.
void Lowering::into(ExpressionId source, Operand destination, const Type& type) {
    const SpanScope span(*this, {SpanKey::Kind::kExpression, static_cast<int>(source)});
    const Expression& expression = script_.at(source);
    if (type.isString() && convertsToText(expression.type)) {
        const Text from = textOf(source);
        traced();
        emit(Op::kStringText, at(source), destination, from.cell, {}, from.literal);
        return;
    }
    if (type.isStruct() && expression.converter >= 0) {
        const Function& converter =
            script_.functions[static_cast<std::size_t>(expression.converter)];
        if (const Type* taken = ownClassTaken(script_, converter); taken != nullptr) {
            // Copied or moved from an object of its class.
            const Operand from = object(source);
            copyObject(type, destination, from, true, expression.where, taken->isRvalue);
            return;
        }
        // Converted by a constructor, the expression its argument.
        const Operand unused = frameCell(allocate(1));  // a constructor's result
        if (!userProvided(converter) || converter.parameterCount != 1) {
            notLowered("a conversion by a constructor C++ declares");
        }
        prepare(type, destination, false);
        invoke(expression.converter, true, destination, 1, at(source), unused,
               [&](int, const Parameter& parameter, std::uint32_t cell) {
                   return passed(source, parameter, cell);
               });
        return;
    }
    if (type.isClass()) {
        // A prvalue initialises the object itself; an lvalue is copied.
        if (isPrvalueObject(source)) {
            const Node node(*this, source);
            prvalueInto(source, destination);
            return;
        }
        const Operand from = object(source);
        if (type.isString()) {
            traced();
            emit(Op::kStringCopy, at(source), destination, from);
        } else {
            copyObject(type, destination, from, true, expression.where);
        }
        return;
    }
    if (!type.isScalar()) {
        notLowered("an array");
    }
    const Lowered value = scalar(source);
    noteRead(value);
    Site site = at(source);
    site.first = value.id;
    emit(Op::kCopyScalar, site, destination, value.at,
         {static_cast<std::uint32_t>(type.base), 0, Access::kFrame});
}

// The prvalue `id`, an object, made at `destination` (C++17's guaranteed elision).
void Lowering::prvalueInto(ExpressionId id, Operand destination) {
    const Expression& expression = script_.at(id);
    switch (expression.kind) {
        case ExpressionKind::kConstruct:
            if (expression.type.isStruct() && expression.function >= 0) {
                construct(expression.function, destination, expression.firstArgument,
                          expression.argumentCount, expression.argumentCount == 0, true,
                          expression.where, expression.braces);
                mark(Op::kMarkOwn, id);
                return;
            }
            if (expression.type.isStruct() && !classOf(expression.type).aggregate) {
                // A prvalue of its own class, which is the object itself.
                into(script_.argument(expression.firstArgument, 0), destination, expression.type);
                mark(Op::kMarkOwn, id);
                return;
            }
            if (expression.type.isStruct()) {
                aggregate(expression.type, expression.firstArgument, expression.argumentCount,
                          destination, expression.where);
                mark(Op::kMarkOwn, id);
                return;
            }
            if (expression.argumentCount == 0) {
                mark(Op::kMarkOwn, id);
                traced();
                emit(Op::kStringDefault, at(id), destination);
                return;
            }
            stringFrom(script_.argument(expression.firstArgument, 0), id, destination,
                       expression.where);
            return;
        case ExpressionKind::kBinary:
            sum(id, destination);
            return;
        case ExpressionKind::kCall:
            call(id, destination);
            return;
        case ExpressionKind::kConditional:
            conditional(id,
                        [&](ExpressionId chosen) { into(chosen, destination, expression.type); });
            return;
        default:
            break;
    }
    notLowered("a prvalue");
}

void Lowering::materialise(ExpressionId id, Operand destination) {
    const Expression& expression = script_.at(id);
    if (expression.kind != ExpressionKind::kConditional) {
        prvalueInto(id, destination);
        placeTemporary(id, destination, expression.type);
        return;
    }
    conditional(id,
                [&](ExpressionId chosen) { temporaryFrom(chosen, destination, expression.type); });
}

void Lowering::temporaryFrom(ExpressionId source, Operand destination, const Type& type) {
    const Expression& expression = script_.at(source);
    if (expression.kind == ExpressionKind::kConditional && isPrvalueObject(source) &&
        sameObjectType(expression.type, type)) {
        const SpanScope span(*this, {SpanKey::Kind::kExpression, static_cast<int>(source)});
        const Node node(*this, source);
        materialise(source, destination);
        return;
    }
    into(source, destination, type);
    placeTemporary(source, destination, type);
}

void Lowering::placeTemporary(ExpressionId made, Operand object, const Type& type) {
    if (!attributing_ || type.isScalar()) {
        return;
    }
    emit(Op::kPlace, {}, object, {}, {},
         static_cast<std::int32_t>(placeMade(made, type, ObjectKind::kTemporary)));
}

// String(argument) made at `destination`, held at `held`.
void Lowering::stringFrom(ExpressionId argument, ExpressionId node, Operand destination,
                          Location held) {
    const SpanScope span(*this, {SpanKey::Kind::kExpression,
                                 static_cast<int>(node == ExpressionId::kNone ? argument : node)});
    const Expression& expression = script_.at(argument);
    Site site = at(held);
    site.expression = argument;
    if (convertsToText(expression.type)) {
        const Text from = textOf(argument);
        mark(Op::kMarkOwn, node);
        traced();
        emit(Op::kStringText, site, destination, from.cell, {}, from.literal);
        return;
    }
    if (expression.type.isString()) {
        if (isPrvalueObject(argument)) {
            {
                const Node inner(*this, argument);
                prvalueInto(argument, destination);
            }
            mark(Op::kMarkOwn, node);
            return;
        }
        const Operand from = object(argument);
        mark(Op::kMarkOwn, node);
        traced();
        emit(Op::kStringCopy, site, destination, from);
        return;
    }
    const Lowered length = scalar(argument);
    noteRead(length);
    mark(Op::kMarkOwn, node);
    traced();
    site.first = length.id;
    emit(Op::kStringLength, site, destination, length.at);
}

void Lowering::defaultInto(const Type& type, Operand destination, bool valueInitialise,
                           Location held, bool whole) {
    if (!flat(type, kSpecialDefault)) {
        if (type.isArray()) {
            // The temporaries of each element's default arguments die before
            // the next element is made ([class.temporary]).
            parts(type, destination, destination, held,
                  [&](const Type& element, Operand part, Operand) {
                      const std::size_t mark = temporaries_.size();
                      defaultInto(element, part, valueInitialise, held, whole);
                      endFullExpression(mark, held, ExpressionId::kNone, false);
                  });
            return;
        }
        construct(classOf(type).defaultConstructor, destination, 0, 0, valueInitialise, whole,
                  held);
        return;
    }
    if (type.isString()) {
        traced();
        emit(Op::kStringDefault, at(Location{}), destination);
        return;
    }
    // A part of an object being constructed keeps the scalars its storage
    // was prepared with, default-initialised.
    const bool keepScalars = !whole && !valueInitialise;
    if (type.isScalar()) {
        if (valueInitialise) {
            emit(Op::kCopyScalar, {}, destination, constant(0),
                 {static_cast<std::uint32_t>(type.base), 0, Access::kFrame});
        } else if (!keepScalars) {
            emit(Op::kUninitialise, {}, destination);
        }
        return;
    }
    (void)held;
    noteClassCalls(type, ClassOperation::kDefaultConstructor, true);
    traced();
    emit(Op::kObjectDefault, at(Location{}), destination, {},
         {valueInitialise ? 1U : 0U, keepScalars ? kStringsOnly : 0U, Access::kFrame},
         shapeOf(type));
}

// A struct from the initialisers at `firstArgument`; the members without one
// are value-initialised. Each member made is a step.
void Lowering::aggregate(const Type& type, int firstArgument, int count, Operand destination,
                         Location where) {
    if (type.isStruct() && count == 1) {
        const ExpressionId only = script_.argument(firstArgument, 0);
        const Expression& initialiser = script_.at(only);
        if (initialiser.kind != ExpressionKind::kBraces && initialiser.type.isStruct() &&
            initialiser.type.structure == type.structure) {
            into(only, destination, type);
            return;
        }
    }
    const int parts = type.isArray()
                          ? type.extent
                          : script_.structs[static_cast<std::size_t>(type.structure)].memberCount;
    for (int i = 0; i < parts; ++i) {
        const Type memberType =
            type.isArray()
                ? type.element()
                : script_
                      .members[rangeIndex(
                          script_.structs[static_cast<std::size_t>(type.structure)].firstMember, i)]
                      .type;
        const Operand part =
            plus(destination, type.isArray() ? static_cast<std::uint32_t>(i) * cells_.of(memberType)
                                             : cells_.offsetOf(type.structure, i));
        if (i < count) {
            const ExpressionId initialiser = script_.argument(firstArgument, i);
            if (script_.at(initialiser).kind == ExpressionKind::kBraces) {
                fromList(memberType, initialiser, part);
            } else {
                into(initialiser, part, memberType);
            }
        } else if (!type.isArray() &&
                   script_.members[rangeIndex(
                                       script_.structs[static_cast<std::size_t>(type.structure)]
                                           .firstMember,
                                       i)]
                           .initialiser != Initialiser::kNone) {
            const Operand self = self_;
            const int owner = class_;
            self_ = destination;
            class_ = type.structure;
            // A default member initialiser used by aggregate initialisation:
            // g++ destroys its temporaries with the aggregate's full expression
            // (as C++17 has it), clang as the member is made.
            const bool made = initialiseMember(type.structure, i, part, nullptr,
                                               options_.order == OperandOrder::kLeftFirst);
            if (made && recording_) {
                emit(Op::kNoteFirst, {}, {}, {}, {},
                     static_cast<std::int32_t>(Note::kMemberInitialiserTemporaries));
            }
            self_ = self;
            class_ = owner;
        } else if (type.isArray()) {
            // A value-initialised element: the temporaries of its constructor's
            // default arguments die before the next element is made
            // ([class.temporary]); a member's live to the full expression's end.
            const std::size_t mark = temporaries_.size();
            defaultInto(memberType, part, true, where);
            endFullExpression(mark, where, ExpressionId::kNone, false);
        } else {
            defaultInto(memberType, part, true, where);
        }
        emit(Op::kStep, at(Location{}), {}, {}, {}, 1);
    }
}

// `type` made at `destination` from the braced list `list`.
void Lowering::fromList(const Type& type, ExpressionId list, Operand destination) {
    const SpanScope span(*this, {SpanKey::Kind::kExpression, static_cast<int>(list)});
    const Expression& braces = script_.at(list);
    if (braces.function >= 0) {
        construct(braces.function, destination, braces.firstArgument, braces.argumentCount,
                  braces.argumentCount == 0, true, braces.where, true);
        return;
    }
    if (type.isScalar() || type.isString()) {
        if (braces.argumentCount == 0) {
            defaultInto(type, destination, true, {});
        } else {
            into(script_.argument(braces.firstArgument, 0), destination, type);
        }
        return;
    }
    aggregate(type, braces.firstArgument, braces.argumentCount, destination, braces.where);
}

// The operand of +, = or +=: a String, or a text converted to a temporary one.
Operand Lowering::stringOperand(ExpressionId id) {
    const Expression& expression = script_.at(id);
    if (!convertsToText(expression.type)) {
        return object(id);
    }
    const Text from = textOf(id);
    const SpanScope span(*this, {SpanKey::Kind::kExpression, static_cast<int>(id)});
    const Operand temporary = cellsFor(Type{BaseType::kString});
    traced();
    emit(Op::kStringText, at(id), temporary, from.cell, {}, from.literal);
    keep(temporary, Type{BaseType::kString}, false);
    mark(Op::kMarkEnd, id);
    return temporary;
}

void Lowering::sum(ExpressionId id, Operand destination) {
    const Expression& expression = script_.at(id);
    openAccesses(expression);
    Operand left;
    Operand right;
    if (options_.order == OperandOrder::kLeftFirst) {
        left = stringOperand(expression.first);
        middleOfAccesses(expression);
        right = stringOperand(expression.second);
    } else {
        right = stringOperand(expression.second);
        middleOfAccesses(expression);
        left = stringOperand(expression.first);
    }
    compareAccesses(id);
    mark(Op::kMarkOwn, id);
    traced();
    emit(Op::kStringSum, at(id), destination, left, right);
}

void Lowering::discard(ExpressionId id) {
    const Expression& expression = script_.at(id);
    if (expression.kind == ExpressionKind::kDelete) {
        const Node node(*this, id);
        deleteObject(id);
        return;
    }
    if (expression.kind == ExpressionKind::kBinary && expression.operation == Operator::kShift) {
        const Node node(*this, id);
        shift(id);
        return;
    }
    if (expression.type.base == BaseType::kStream && expression.kind == ExpressionKind::kCall) {
        const Node node(*this, id);
        call(id, frameCell(allocate(1)));
        return;
    }
    if (expression.type.base == BaseType::kText || expression.type.base == BaseType::kStream) {
        // A text or std::cout alone does nothing; of a ?: of texts only the conditions run.
        if (expression.kind == ExpressionKind::kConditional) {
            const Node node(*this, id);
            conditional(id, [&](ExpressionId chosen) { discard(chosen); });
        }
        return;
    }
    if (isPrvalueObject(id)) {
        object(id);
        return;
    }
    if (expression.kind == ExpressionKind::kSwap) {
        const Node node(*this, id);
        swapObjects(id);
        return;
    }
    if (expression.kind == ExpressionKind::kCompound && expression.type.base == BaseType::kVoid) {
        const Node node(*this, id);
        compound(id);
        return;
    }
    if (expression.kind == ExpressionKind::kConditional &&
        expression.type.base == BaseType::kVoid) {
        const Node node(*this, id);
        conditional(id, [&](ExpressionId chosen) { discard(chosen); });
        return;
    }
    if (expression.type.isClass() || expression.type.base == BaseType::kVoid) {
        if (expression.kind == ExpressionKind::kCall) {
            const Node node(*this, id);
            const Operand result = frameCell(allocate(1));
            call(id, result);
            return;
        }
        object(id);
        return;
    }
    scalar(id);
}

void Lowering::shift(ExpressionId id) {
    const Expression& expression = script_.at(id);
    const Expression& first = script_.at(expression.first);
    {
        const Node node(*this, expression.first);
        if (first.kind == ExpressionKind::kBinary && first.operation == Operator::kShift) {
            shift(expression.first);
        } else if (first.kind == ExpressionKind::kCall) {
            call(expression.first, frameCell(allocate(1)));  // the program's own operator<<
        }
    }
    print(expression.second, id);
}

void Lowering::print(ExpressionId id, ExpressionId shift) {
    const Expression& expression = script_.at(id);
    const Type& type = expression.type;
    switch (type.base) {
        case BaseType::kString: {
            const Operand string = object(id);
            mark(Op::kMarkOwn, shift);
            emit(Op::kPrintString, at(id), string);
            return;
        }
        case BaseType::kText:
        case BaseType::kPointer: {
            const Text printed = textOf(id);
            mark(Op::kMarkOwn, shift);
            emit(Op::kPrintText, at(id), printed.cell, {}, {}, printed.literal);
            return;
        }
        case BaseType::kEndl: {
            {
                const Node node(*this, id);
            }
            mark(Op::kMarkOwn, shift);
            emit(Op::kPrintEndl, at(id));
            return;
        }
        case BaseType::kChar:
        case BaseType::kInt:
        case BaseType::kBool:
        case BaseType::kUnsignedShort: {
            const Lowered value = scalar(id);
            mark(Op::kMarkOwn, shift);
            Site site = at(id);
            site.first = value.id;
            emit(Op::kPrintScalar, site, value.at, {}, {}, static_cast<std::int32_t>(type.base));
            return;
        }
        case BaseType::kVoid:
        case BaseType::kStruct:
        case BaseType::kStream:
        case BaseType::kNull:
        case BaseType::kNothing:
            break;
    }
    notLowered("a print");
}

// The call `id`, its result made at `destination` (a class), written there
// (a scalar), or referred to by it (a reference); gives where the result is.
// A member function is called on its object, evaluated first (C++17), or on
// *this.
Operand Lowering::call(ExpressionId id, Operand destination) {
    const Expression& expression = script_.at(id);
    if (expression.operatorCall) {
        return operatorCall(id, destination);
    }
    const Function& function = script_.functions[static_cast<std::size_t>(expression.function)];
    const bool member = function.owner >= 0;
    const Operand self = expression.first != ExpressionId::kNone ? object(expression.first) : self_;
    return invoke(expression.function, member, self, function.parameterCount, at(id), destination,
                  [&](int i, const Parameter& parameter, std::uint32_t cell) {
                      return passed(argumentOrDefault(expression.firstArgument,
                                                      expression.argumentCount, i, parameter),
                                    parameter, cell);
                  });
}

Operand Lowering::operatorCall(ExpressionId id, Operand destination) {
    const Expression& expression = script_.at(id);
    const Function& function = script_.functions[static_cast<std::size_t>(expression.function)];
    const std::string_view op = expression.op;
    const bool ordered = op == "<<" || op == "[]" || op == "+=";
    const bool rightFirst = op == "+=" || (!ordered && options_.order == OperandOrder::kRightFirst);
    const auto operand = [&](int i, const Parameter& parameter, std::uint32_t cell) {
        return passed(script_.argument(expression.firstArgument, i), parameter, cell);
    };
    if (function.owner < 0) {
        return invoke(expression.function, false, {}, 2, at(id), destination, operand,
                      rightFirst ? ArgumentOrder::kRightToLeft : ArgumentOrder::kLeftToRight);
    }
    if (!rightFirst) {
        const Operand self = object(expression.first);
        return invoke(expression.function, true, self, 1, at(id), destination, operand);
    }
    // The operand before the object it is applied to.
    const Call::Argument given = operand(
        0, script_.parameters[static_cast<std::size_t>(function.firstParameter)], kThisCell + 1);
    const Operand self = object(expression.first);
    return invoke(expression.function, true, self, 1, at(id), destination,
                  [&](int, const Parameter&, std::uint32_t) { return given; });
}

Operand Lowering::streamArgument(ExpressionId id) {
    const Expression& expression = script_.at(id);
    if (expression.kind == ExpressionKind::kBinary && expression.operation == Operator::kShift) {
        const Node node(*this, id);
        shift(id);
    } else if (expression.kind == ExpressionKind::kCall) {
        const Node node(*this, id);
        call(id, frameCell(allocate(1)));
    }
    return frameCell(allocate(1));
}

Call::Argument Lowering::passed(ExpressionId argument, const Parameter& parameter,
                                std::uint32_t cell) {
    if (parameter.type.isReference) {
        return {bind(parameter.type, argument, false), cell, true};
    }
    if (parameter.type.isScalar()) {
        const Operand value = frameCell(allocate(1));
        into(argument, value, parameter.type);
        return {value, cell, false};
    }
    const Operand object = cellsFor(parameter.type);
    into(argument, object, parameter.type);
    keep(object, parameter.type, true);
    if (attributing_) {
        place(object, parameter.type, parameter.name, ObjectKind::kParameter, parameter.where);
    }
    return {object, cell, true};
}

template <typename Argument>
Operand Lowering::invoke(int declared, bool hasSelf, Operand self, int count, const Site& site,
                         Operand result, const Argument& argument, ArgumentOrder order) {
    const Function& declaration = script_.functions[static_cast<std::size_t>(declared)];
    const int defining = declaration.definition >= 0 ? declaration.definition : declared;
    const Function& function = script_.functions[static_cast<std::size_t>(defining)];
    // The check comes before the arguments, the first one's step with it.
    const std::size_t check = emit(Op::kCallCheck, site, {}, {}, {}, count > 0 ? 1 : 0);
    Call lowered;
    lowered.depth = depth_;
    const std::uint32_t first = hasSelf ? kThisCell + 1 : kThisCell;
    for (int next = 0; next < count; ++next) {
        if (next > 0) {
            emit(Op::kStep, site, {}, {}, {}, 1);
        }
        const bool leftToRight =
            order == ArgumentOrder::kLeftToRight ||
            (order == ArgumentOrder::kCompilers && options_.order == OperandOrder::kLeftFirst);
        const int i = leftToRight ? next : count - 1 - next;
        const Parameter& parameter = script_.parameters[rangeIndex(function.firstParameter, i)];
        lowered.arguments.push_back(argument(i, parameter, first + static_cast<std::uint32_t>(i)));
    }
    const auto index = static_cast<std::int32_t>(program_.calls.size());
    if (check + 1 == here() && settled()) {
        // Nothing between: the kCallCheck itself becomes the call, its prelude
        // kept, tied to the levels its arguments entered too.
        levelsTied_ = program_.levels.size();
        lowered.checkSteps = program_.code[check].n;
        Instruction& instruction = program_.code[check];
        instruction.op = hasSelf ? Op::kCallMember : Op::kCall;
        instruction.a = result;
        instruction.b = hasSelf ? self : Operand{};
        instruction.n = index;
    } else {
        emit(hasSelf ? Op::kCallMember : Op::kCall, site, result, hasSelf ? self : Operand{}, {},
             index);
    }
    program_.calls.push_back(std::move(lowered));
    callsToPatch_.push_back({static_cast<std::size_t>(index), defining});
    if (function.result.isReference) {
        if (function.result.isScalar() && function.result.base == BaseType::kChar) {
            return {result.index, 0, Access::kCharacter};
        }
        return through(result.index);
    }
    return result;
}

// ---- Objects of classes

void Lowering::construct(int constructor, Operand at, int firstArgument, int count, bool value,
                         bool whole, Location where, bool braces) {
    const Function& declaration = script_.functions[static_cast<std::size_t>(constructor)];
    Type type;
    type.base = BaseType::kStruct;
    type.structure = declaration.owner;
    const bool ownBody = written(constructor);
    if (const Type* taken = ownClassTaken(script_, declaration); !ownBody && taken != nullptr) {
        const Operand from = bind(*taken, script_.argument(firstArgument, 0), false);
        copyObject(type, at, from, whole, where, taken->isRvalue);
        return;
    }
    const bool byDefault = constructor == classOf(type).defaultConstructor;
    if (!ownBody && flat(type, kSpecialDefault)) {
        noteClassCalls(type, ClassOperation::kDefaultConstructor, true);
        traced();
        emit(Op::kObjectDefault, this->at(where), at, {},
             {value ? 1U : 0U, whole || value ? 0U : kStringsOnly, Access::kFrame}, shapeOf(type));
        return;
    }
    if (const Type* taken = ownClassTaken(script_, declaration)) {
        noteClassCalls(
            type,
            taken->isRvalue ? ClassOperation::kMoveConstructor : ClassOperation::kCopyConstructor,
            false);
    } else {
        noteClassCalls(
            type, byDefault ? ClassOperation::kDefaultConstructor : ClassOperation::kConstructor,
            false);
    }
    if (whole || (value && !userProvided(declaration))) {
        prepare(type, at, value && !userProvided(declaration));
    }
    if (!ownBody) {
        defaultMembers(type, at, where);
        return;
    }
    const Operand result = frameCell(allocate(1));
    invoke(
        constructor, true, at, declaration.parameterCount, this->at(where), result,
        [&](int i, const Parameter& parameter, std::uint32_t cell) {
            return passed(argumentOrDefault(firstArgument, count, i, parameter), parameter, cell);
        },
        braces ? ArgumentOrder::kLeftToRight : ArgumentOrder::kCompilers);
}

void Lowering::prepare(const Type& type, Operand at, bool zero) {
    const int shape = shapeOf(type);
    bool scalars = false;
    for (const Shape::Leaf& leaf : program_.shapes[static_cast<std::size_t>(shape)].leaves) {
        scalars = scalars || !leaf.string;
    }
    if (scalars) {
        emit(Op::kObjectDefault, {}, at, {}, {zero ? 1U : 0U, kScalarsOnly, Access::kFrame}, shape);
    }
}

void Lowering::defaultMembers(const Type& type, Operand at, Location where) {
    const StructDefinition& definition = classOf(type);
    const Operand self = self_;
    const int owner = class_;
    self_ = at;
    class_ = type.structure;
    for (int i = 0; i < definition.memberCount; ++i) {
        emit(Op::kStep, this->at(where), {}, {}, {}, 1);
        initialiseMember(type.structure, i, plus(at, cells_.offsetOf(type.structure, i)), nullptr);
    }
    self_ = self;
    class_ = owner;
}

bool Lowering::initialiseMember(int owner, int member, Operand at, const MemberInitialiser* written,
                                bool ownFullExpression) {
    const StructDefinition& definition = script_.structs[static_cast<std::size_t>(owner)];
    const std::size_t index = rangeIndex(definition.firstMember, member);
    const Member& declared = script_.members[index];
    Declarator declarator;
    declarator.name = declared.name;
    declarator.where = declared.where;
    declarator.type = declared.type;
    SpanKey span{SpanKey::Kind::kMember, static_cast<int>(index)};
    if (written != nullptr) {
        declarator.initialiser = written->braces || written->argumentCount == 0
                                     ? Initialiser::kBraces
                                     : Initialiser::kParentheses;
        declarator.firstArgument = written->firstArgument;
        declarator.argumentCount = written->argumentCount;
        declarator.constructor = written->constructor;
        declarator.where = written->where;
        span = {SpanKey::Kind::kMemberInitialiser,
                static_cast<int>(written - script_.memberInitialisers.data())};
    } else if (declared.initialiser != Initialiser::kNone) {
        declarator.initialiser = declared.initialiser;
        declarator.firstArgument = declared.firstArgument;
        declarator.argumentCount = declared.argumentCount;
        declarator.constructor = declared.constructor;
    } else {
        // Default-initialised: a String or a class made from nothing, a
        // scalar left as its storage is.
        if (!declared.type.isScalar()) {
            const SpanScope scope(*this, span);
            defaultInto(declared.type, at, false, declared.where, false);
        }
        return false;
    }
    const SpanScope scope(*this, span);
    const std::size_t mark = temporaries_.size();
    initialise(declarator, at, false);
    const bool made = temporaries_.size() > mark;
    if (!ownFullExpression) {
        return made;
    }
    const std::uint32_t top = top_;
    endFullExpression(mark, declarator.where, ExpressionId::kNone, true);
    top_ = top;
    return made;
}

void Lowering::constructorPrologue(const Function& function) {
    beginStatement(function.initialisers);
    const int owner = function.owner;
    if (function.initialiserCount == 1) {
        const MemberInitialiser& only =
            script_.memberInitialisers[static_cast<std::size_t>(function.firstInitialiser)];
        if (only.member < 0) {
            const SpanScope span(*this,
                                 {SpanKey::Kind::kMemberInitialiser, function.firstInitialiser});
            const std::size_t mark = temporaries_.size();
            construct(only.constructor, self_, only.firstArgument, only.argumentCount,
                      only.argumentCount == 0, false, only.where, only.braces);
            endFullExpression(mark, only.where, ExpressionId::kNone, true);
            return;
        }
    }
    const StructDefinition& definition = script_.structs[static_cast<std::size_t>(owner)];
    for (int i = 0; i < definition.memberCount; ++i) {
        const MemberInitialiser* written = nullptr;
        for (int j = 0; j < function.initialiserCount; ++j) {
            const MemberInitialiser& candidate =
                script_.memberInitialisers[rangeIndex(function.firstInitialiser, j)];
            if (candidate.member == i) {
                written = &candidate;
            }
        }
        if (i > 0) {
            emit(Op::kStep, at(function.where), {}, {}, {}, 1);
        }
        initialiseMember(owner, i, plus(self_, cells_.offsetOf(owner, i)), written);
    }
}

void Lowering::destroyMembers(SpanKey span) {
    const StructDefinition& definition = script_.structs[static_cast<std::size_t>(class_)];
    const SpanScope scope(*this, span);
    for (int i = definition.memberCount; i > 0; --i) {
        const Type& type = script_.members[rangeIndex(definition.firstMember, i - 1)].type;
        destroyObject(type, plus(self_, cells_.offsetOf(class_, i - 1)));
    }
}

Location Lowering::spanLocation() const {
    if (spans_.empty()) {
        return script_.end;
    }
    const SpanKey& key = spans_.back();
    const auto index = static_cast<std::size_t>(std::max(key.id, 0));
    switch (key.kind) {
        case SpanKey::Kind::kExpression:
            return key.id < 0 ? script_.end : script_.at(static_cast<ExpressionId>(key.id)).where;
        case SpanKey::Kind::kDeclarator:
            return script_.declarators[index].where;
        case SpanKey::Kind::kStatement:
            return script_.at(static_cast<StatementId>(key.id)).where;
        case SpanKey::Kind::kClosing:
            return script_.at(static_cast<StatementId>(key.id)).end;
        case SpanKey::Kind::kScriptEnd:
            return script_.end;
        case SpanKey::Kind::kMemberInitialiser:
            return script_.memberInitialisers[index].where;
        case SpanKey::Kind::kMember:
            return script_.members[index].where;
    }
    return script_.end;
}

template <typename Each>
void Lowering::parts(const Type& type, Operand at, Operand from, Location where, const Each& each,
                     bool reverse) {
    const int count = type.isArray() ? type.extent : classOf(type).memberCount;
    for (int next = 0; next < count; ++next) {
        const int i = reverse ? count - 1 - next : next;
        Type part;
        std::uint32_t offset = 0;
        if (type.isArray()) {
            part = type.element();
            offset = static_cast<std::uint32_t>(i) * cells_.of(part);
        } else {
            part = script_.members[rangeIndex(classOf(type).firstMember, i)].type;
            offset = cells_.offsetOf(type.structure, i);
        }
        emit(Op::kStep, this->at(where), {}, {}, {}, 1);
        each(part, plus(at, offset), plus(from, offset));
    }
}

void Lowering::noteClassCalls(const Type& type, ClassOperation operation, bool whole) {
    if (!recording_) {
        return;
    }
    std::vector<ClassCalls> calls;
    gatherClassCalls(type, operation, 1, whole, calls);
    if (calls.empty()) {
        return;
    }
    program_.classCalls.push_back(std::move(calls));
    emit(Op::kClassCalls, {}, {}, {}, {},
         static_cast<std::int32_t>(program_.classCalls.size() - 1));
}

void Lowering::gatherClassCalls(const Type& type, ClassOperation operation, std::uint64_t times,
                                bool whole, std::vector<ClassCalls>& into) const {
    if (type.isArray()) {
        if (whole) {
            gatherClassCalls(type.element(), operation,
                             times * static_cast<std::uint64_t>(type.extent), true, into);
        }
        return;
    }
    if (!type.isStruct()) {
        return;
    }
    const StructDefinition& definition = classOf(type);
    if (counted(type.structure)) {
        // A move a class has none of its own for is its copy.
        ClassOperation made = operation;
        const int taken = operation == ClassOperation::kMoveConstructor ? definition.moveConstructor
                          : operation == ClassOperation::kMoveAssignment ? definition.moveAssignment
                                                                         : -1;
        if (taken >= 0) {
            const Type* from =
                ownClassTaken(script_, script_.functions[static_cast<std::size_t>(taken)]);
            if (from != nullptr && !from->isRvalue) {
                made = operation == ClassOperation::kMoveConstructor
                           ? ClassOperation::kCopyConstructor
                           : ClassOperation::kCopyAssignment;
            }
        }
        ClassCalls calls;
        calls.className = definition.name;
        calls.operation = made;
        calls.calls = times;
        addClassCalls(into, calls);
    }
    if (!whole) {
        return;
    }
    for (int i = 0; i < definition.memberCount; ++i) {
        const Member& member = script_.members[rangeIndex(definition.firstMember, i)];
        gatherClassCalls(member.type, operation, times, true, into);
    }
}

bool Lowering::counted(int structure) const {
    const StructDefinition& definition = script_.structs[static_cast<std::size_t>(structure)];
    if (definition.runsCode != 0) {
        return true;
    }
    for (const int constructor : definition.constructors) {
        if (written(constructor)) {
            return true;
        }
    }
    for (int i = 0; i < definition.memberCount; ++i) {
        const Type& type = script_.members[rangeIndex(definition.firstMember, i)].type;
        if (type.base == BaseType::kString ||
            (type.base == BaseType::kStruct && counted(type.structure))) {
            return true;
        }
    }
    return false;
}

void Lowering::special(int declared, Operand self, bool hasFrom, Operand from, Location where) {
    const Operand result = frameCell(allocate(1));
    invoke(declared, true, self, hasFrom ? 1 : 0, at(where), result,
           [&](int, const Parameter&, std::uint32_t cell) {
               return Call::Argument{from, cell, true};
           });
}

void Lowering::copyObject(const Type& type, Operand at, Operand from, bool whole, Location where,
                          bool move) {
    const ClassOperation operation =
        move ? ClassOperation::kMoveConstructor : ClassOperation::kCopyConstructor;
    if (flat(type, move ? kSpecialMove : kSpecialCopy)) {
        noteClassCalls(type, operation, true);
        traced();
        if (type.isString()) {
            emit(Op::kStringCopy, this->at(where), at, from);
        } else {
            emit(Op::kObjectCopy, this->at(where), at, from, {}, shapeOf(type));
        }
        return;
    }
    noteClassCalls(type, operation, false);
    const int copy = move ? classOf(type).moveConstructor : classOf(type).copyConstructor;
    if (!type.isArray() && written(copy)) {
        if (whole) {
            prepare(type, at, false);
        }
        special(copy, at, true, from, where);
        return;
    }
    parts(type, at, from, where, [&](const Type& part, Operand to, Operand source) {
        copyObject(part, to, source, false, where, move);
    });
}

void Lowering::assignObject(const Type& type, Operand to, Operand from, ExpressionId by,
                            bool move) {
    const ClassOperation operation =
        move ? ClassOperation::kMoveAssignment : ClassOperation::kCopyAssignment;
    if (flat(type, move ? kSpecialMoveAssign : kSpecialAssign)) {
        noteClassCalls(type, operation, true);
        traced();
        if (type.isString()) {
            emit(Op::kStringAssign, at(by), to, from);
        } else {
            emit(Op::kObjectAssign, at(by), to, from,
                 {static_cast<std::uint32_t>(by), 0, Access::kFrame}, shapeOf(type));
        }
        return;
    }
    noteClassCalls(type, operation, false);
    const int assignment = move ? classOf(type).moveAssignment : classOf(type).copyAssignment;
    const Location where = script_.at(by).where;
    if (!type.isArray() && written(assignment)) {
        special(assignment, to, true, from, where);
        return;
    }
    parts(type, to, from, where, [&](const Type& part, Operand target, Operand source) {
        assignObject(part, target, source, by, move);
    });
}

void Lowering::swapObjects(ExpressionId id) {
    const Expression& expression = script_.at(id);
    const Type type = script_.at(expression.first).type.object();
    const Operand a = object(expression.first);
    const Operand b = object(expression.second);
    mark(Op::kMarkOwn, id);
    if (type.isScalar()) {
        const Operand held = frameCell(allocate(1));
        const Operand base{static_cast<std::uint32_t>(type.base), 0, Access::kFrame};
        Site site = at(id);
        site.first = expression.first;
        emit(Op::kCopyScalar, site, held, a, base);
        site.first = expression.second;
        emit(Op::kCopyScalar, site, a, b, base);
        emit(Op::kCopyScalar, at(id), b, held, base);
        return;
    }
    const Operand held = cellsFor(type);
    copyObject(type, held, a, true, expression.where, true);
    assignObject(type, a, b, id, true);
    assignObject(type, b, held, id, true);
    destroyObject(type, held);
}

void Lowering::destroyObject(const Type& type, Operand at) {
    if (type.isScalar()) {
        return;
    }
    if (flat(type, kSpecialDestroy)) {
        noteClassCalls(type, ClassOperation::kDestructor, true);
        traced();
        if (type.isString()) {
            emit(Op::kStringDestroy, {}, at);
        } else {
            emit(Op::kObjectDestroy, {}, at, {}, {}, shapeOf(type));
        }
        return;
    }
    noteClassCalls(type, ClassOperation::kDestructor, false);
    const int destructor = classOf(type).destructor;
    if (!type.isArray() && written(destructor)) {
        special(destructor, at, false, {}, spanLocation());
        return;
    }
    parts(
        type, at, at, Location{},
        [&](const Type& part, Operand object, Operand) { destroyObject(part, object); }, true);
}

// The object a reference of type `reference` binds to: the source itself,
// or a temporary made from it for a const reference, which lives as long as
// a declared reference (`extendLifetime`) or the full expression.
// Whether a reference of type `reference` binds to `source` itself.
// A part of a temporary bound to a declared const reference: the whole
// temporary lives as long as the reference, one of the block's locals.
Operand Lowering::extendWhole(ExpressionId source, const Type& target) {
    const Operand part = target.isScalar() ? scalar(source).at : object(source);
    ExpressionId whole = source;
    while (!isPrvalueObject(whole)) {
        whole = script_.at(whole).first;  // a member's or an element's object
    }
    for (std::size_t i = temporaries_.size(); i > 0; --i) {
        const Owned owned = temporaries_[i - 1];
        if (owned.madeBy == whole) {
            temporaries_.erase(temporaries_.begin() + static_cast<std::ptrdiff_t>(i - 1));
            locals_.push_back(owned);
            return part;
        }
    }
    notLowered("a part of a temporary not found");
}

bool Lowering::bindsItself(const Type& reference, ExpressionId source) const {
    const Expression& expression = script_.at(source);
    return sameObjectType(expression.type, reference.object()) &&
           (expression.lvalue || expression.xvalue || expression.moved);
}

Operand Lowering::bind(const Type& reference, ExpressionId source, bool extendLifetime,
                       std::uint32_t extended) {
    const Expression& expression = script_.at(source);
    const Type target = reference.object();
    if (target.base == BaseType::kStream) {
        return expression.kind == ExpressionKind::kName && !expression.isStream
                   ? object(source)
                   : streamArgument(source);
    }
    if (bindsItself(reference, source)) {
        if (expression.xvalue && extendLifetime) {
            return extendWhole(source, target);
        }
        if (!target.isScalar()) {
            return object(source);
        }
        const Lowered value = scalar(source);
        if (value.at.access != Access::kCharacter) {
            return value.at;
        }
        // A character of a String is referred to through a reference of its
        // own, which its String's end or new buffer leaves dangling.
        const Operand pointer = frameCell(allocate(1));
        const Operand characterReference = frameCell(extendLifetime ? extended : allocate(1));
        emit(Op::kBindCharacter, at(source), pointer, value.at, characterReference);
        Type owned = target;
        owned.isReference = true;
        if (extendLifetime) {
            locals_.push_back({characterReference, owned, false});
        } else {
            temporaries_.push_back({characterReference, owned, false});
        }
        return through(pointer.index);
    }
    if (target.isArray()) {
        notLowered("an array");
    }
    Operand made;
    if (extendLifetime) {
        made = frameCell(extended);
        temporaryFrom(source, made, target);
        if (!target.isScalar()) {
            locals_.push_back({made, target, false});
        }
    } else {
        made = cellsFor(target);
        temporaryFrom(source, made, target);
        keep(made, target, false);
    }
    return made;
}

}  // namespace

CellLayout::CellLayout(const Script& script) {
    firstOffset_.reserve(script.structs.size());
    cells_.reserve(script.structs.size());
    for (const StructDefinition& definition : script.structs) {
        firstOffset_.push_back(offsets_.size());
        std::uint32_t offset = 0;
        for (int i = 0; i < definition.memberCount; ++i) {
            offsets_.push_back(offset);
            const Type& type = script.members[rangeIndex(definition.firstMember, i)].type;
            // A member's struct is complete, so defined before this one.
            if (!type.isReference && type.base == BaseType::kStruct &&
                static_cast<std::size_t>(type.structure) >= cells_.size()) {
                throw NotLowered("a member of a struct not yet defined");
            }
            offset += of(type);
        }
        cells_.push_back(offset);
    }
}

std::uint32_t CellLayout::of(const Type& type) const {
    if (type.isReference) {
        return 1;
    }
    const std::uint32_t one =
        type.base == BaseType::kStruct ? cells_[static_cast<std::size_t>(type.structure)] : 1;
    return type.isArray() ? one * static_cast<std::uint32_t>(type.extent) : one;
}

Program lower(const Script& script, const Options& options) {
    if (script.main < 0) {
        throw NotLowered("no main");
    }
    Lowering lowering(script, options);
    return lowering.run();
}

}  // namespace explore
