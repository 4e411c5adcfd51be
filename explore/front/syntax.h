// SPDX-License-Identifier: MIT
// The explorer's front end, shared by the lexer, the parser, the checker, the
// lowering and the machine: source locations, the error they all raise, tokens, types
// and the syntax tree.
//
// The tree is held in flat arrays and linked by typed indices: an
// expression's operands are ExpressionIds into Script::expressions, a block's
// statements a range of Script::children, so that nothing walks or destroys
// the tree recursively except along the depth of one expression or one
// nesting of statements, which the parser keeps within kMaxNesting and
// kMaxBlockNesting.

#ifndef TRACED_STRING_EXPLORE_SYNTAX_H
#define TRACED_STRING_EXPLORE_SYNTAX_H

#include <explore/vocabulary.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace explore {

// A position in the script.
struct Location {
    int line = 1;            // from 1
    int column = 1;          // from 1, in UTF-8 code points
    std::size_t offset = 0;  // in bytes, from the start
};

// A refusal: what is wrong, or not supported, and where. Raised by every
// stage; run() turns it into a Diagnostic.
class ScriptError : public std::runtime_error {
public:
    ScriptError(Location where, const std::string& message)
        : std::runtime_error(message), where_(where) {}

    Location where() const { return where_; }

private:
    Location where_;
};

// "64 MiB", or "1000 bytes" for a count that is no whole number of MiB, for a
// refusal's message.
inline std::string describeBytes(std::uint64_t count) {
    constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
    return count % kMiB == 0 ? std::to_string(count / kMiB) + " MiB"
                             : std::to_string(count) + " bytes";
}

// Refusals gathered by a stage that goes on after one, in source order.
struct ScriptErrors {
    std::vector<ScriptError> errors;

    bool full() const { return errors.size() >= kMaxDiagnostics; }
};

enum class TokenKind { kIdentifier, kNumber, kText, kCharacter, kPunctuator, kDirective, kEnd };

struct Token {
    TokenKind kind = TokenKind::kEnd;
    std::string_view spelling;  // as written, within the script; a directive's whole line
    Location where;
    std::string text;         // kText: the bytes it stands for, escapes decoded
    std::uint64_t value = 0;  // kNumber (saturated), kCharacter (the byte, 0 to 255)

    bool is(std::string_view punctuator) const {
        return kind == TokenKind::kPunctuator && spelling == punctuator;
    }
    bool isIdentifier(std::string_view name) const {
        return kind == TokenKind::kIdentifier && spelling == name;
    }
};

// Indices into the tree's arrays, each a type of its own.
enum class ExpressionId : int { kNone = -1 };
enum class StatementId : int { kNone = -1 };

inline std::size_t indexOf(ExpressionId id) { return static_cast<std::size_t>(id); }
inline std::size_t indexOf(StatementId id) { return static_cast<std::size_t>(id); }
// The index of element `i` of a range of one of the tree's arrays that starts at `first`.
inline std::size_t rangeIndex(int first, int i) {
    return static_cast<std::size_t>(first) + static_cast<std::size_t>(i);
}

// The types a script can name or an expression can have.
enum class BaseType {
    kVoid,
    kString,
    kInt,
    kBool,
    kChar,
    kUnsignedShort,
    kStruct,
    // A pointer to an object of Type::pointee (of Type::structure for a
    // struct), into a text or to an object of the program's.
    kPointer,
    // Only of expressions:
    kText,     // a text literal
    kStream,   // std::cout
    kEndl,     // std::endl
    kNull,     // nullptr
    kNothing,  // not yet known, or refused
};

struct Type {
    BaseType base = BaseType::kNothing;
    int structure = -1;    // kStruct: its index in Script::structs
    int extent = 0;        // an array of this many elements; 0 for none
    bool isConst = false;  // of the object (or of what a reference refers to)
    // kPointer: the type of what it points to, and whether that is const.
    BaseType pointee = BaseType::kNothing;
    bool pointeeConst = false;
    bool isReference = false;
    bool isRvalue = false;  // a reference that binds only to an rvalue: T&&
    // Written `auto`: the checker deduces base, structure and extent from the
    // initialiser, keeping the const and & written.
    bool isAuto = false;

    bool isScalar() const {
        return extent == 0 &&
               (base == BaseType::kInt || base == BaseType::kPointer || base == BaseType::kBool ||
                base == BaseType::kChar || base == BaseType::kUnsignedShort);
    }
    bool isString() const { return extent == 0 && base == BaseType::kString; }
    bool isStruct() const { return extent == 0 && base == BaseType::kStruct; }
    bool isPointer() const { return extent == 0 && base == BaseType::kPointer; }
    // A number, a character or a bool: a scalar other than a pointer.
    bool isArithmetic() const { return isScalar() && base != BaseType::kPointer; }
    // A text literal, or a pointer to char (into a text): what String(const char*) takes.
    // The type of what a pointer of this type points to.
    Type pointed() const {
        Type type;
        type.base = pointee;
        type.structure = structure;
        type.isConst = pointeeConst;
        return type;
    }
    bool isText() const {
        return extent == 0 && (base == BaseType::kText ||
                               (base == BaseType::kPointer && pointee == BaseType::kChar));
    }
    bool isArray() const { return extent > 0; }
    // An object made of Strings, scalars or both: a struct, an array.
    bool isClass() const { return isString() || isStruct(); }
    // The type of one element of an array.
    Type element() const {
        Type type = *this;
        type.extent = 0;
        type.isReference = false;
        return type;
    }
    // The object's type, without the reference.
    Type object() const {
        Type type = *this;
        type.isReference = false;
        type.isRvalue = false;
        return type;
    }
};

enum class ExpressionKind {
    kName,         // a variable, or `cout`/`endl` made visible by a using
    kCout,         // std::cout
    kEndl,         // std::endl
    kText,         // one or more adjacent text literals
    kCharacter,    // a character literal
    kNumber,       // an integer literal
    kBoolean,      // true or false
    kNull,         // nullptr
    kConstruct,    // String(...), String{...}, or a struct's Name{...}
    kBraces,       // {...}: an aggregate's or an array's initialisers
    kCall,         // name(arguments); first.name(arguments), first the object, for a member
    kUnary,        // op first: - + ! ++ -- *
    kPostfix,      // first op: ++ --
    kBinary,       // first op second: + - * / % < > <= >= == != << && ||
    kConditional,  // first ? second : third
    kSubscript,    // first[second]
    kGetLength,    // first.getLength()
    kMember,       // first.name
    kThis,         // *this, in a member function: the object it was called on
    kThisPointer,  // this, the pointer to it, compared: this != &other
    kMove,         // std::move(first): first as an xvalue, which a move may take from
    kSwap,         // std::swap(first, second)
    kAssign,       // first = second
    kCompound,     // first op= second: += -= *= /= %=
    // new T, new T(...), new T{...}, new T[first]: `made` is T; the
    // arguments those of its parentheses or braces, `value` 1 where they are
    // written (a value-initialisation if empty).
    kNew,
    kDelete,  // delete first, or, with `braces`, delete[] first
};

// What a kUnary, kPostfix, kBinary or kCompound expression does (a compound
// assignment has the operator it applies: `-=` has kMinus).
enum class Operator {
    kNone,
    kPlus,
    kMinus,
    kTimes,
    kDivide,
    kRemainder,
    kLess,
    kGreater,
    kLessEqual,
    kGreaterEqual,
    kEqual,
    kNotEqual,
    kAnd,
    kOr,
    kNot,
    kShift,
    kIncrement,
    kDecrement,
    kIndirection,  // unary *: the object a pointer points to
    kAddress,      // unary &: the pointer to an object
};

// The operator spelt `spelling` (`-=` as kMinus), or kNone.
Operator operatorSpelt(std::string_view spelling);

// `op` holds the spelling of a kUnary, kPostfix, kBinary or kCompound
// expression, `operation` what it does.
struct Expression {
    ExpressionKind kind = ExpressionKind::kName;
    Location where;         // of its operator, or of its first token
    std::size_t begin = 0;  // the offset of its first token, a parenthesis around it included
    std::size_t end = 0;    // the offset just past its last token, or its closing parenthesis
    ExpressionId first = ExpressionId::kNone;
    ExpressionId second = ExpressionId::kNone;
    ExpressionId third = ExpressionId::kNone;
    std::string_view op;
    Operator operation = Operator::kNone;
    std::string_view name;      // kName, kCall, kMember; kConstruct: the struct's, or empty
    std::string text;           // kText, joined
    std::uint64_t value = 0;    // kNumber, kCharacter, kBoolean
    std::string_view spelling;  // kNumber: as written
    bool braces = false;        // kConstruct: String{...}; kNew: T{...}; kDelete: delete[]
    Type made;                  // kNew: the type of the object, or of each element, it makes
    // kNew of one object: its initialiser, as a declaration of it would have
    // it, in Script::newObjects.
    int declarator = -1;
    int firstArgument = 0;  // kCall, kConstruct, kBraces: a range of Script::arguments
    int argumentCount = 0;
    int depth = 0;  // the levels (operators and parentheses) above its deepest leaf

    // Filled in by the checker.
    Type type;
    bool lvalue = false;
    // The constructor that converts it into the object of a class it
    // initialises (`Box b = String("x");` through Box(const String&)), or -1.
    int converter = -1;
    // A member, or an element, of a temporary: an object without a name, which
    // a const reference binds to directly, keeping the whole temporary alive.
    bool xvalue = false;
    // An object to move from: std::move(x) and its members, or a local or
    // by-value parameter that a return names, which C++17 moves from where
    // the class's move constructor takes it.
    bool moved = false;
    int slot = -1;  // kName: the variable, in its function's frame; -1 for a member of *this
    // kCall: the function called; kConstruct of a class: the constructor
    // chosen, -1 for an aggregate's braces or a constructor C++ declares.
    int function = -1;
    // kMember, and a kName that names a data member of *this: the member's
    // position in its StructDefinition.
    int member = -1;
    bool writes = false;    // evaluating it may write trace lines or print
    bool calls = false;     // it calls a function of the script's own
    bool isStream = false;  // kName resolved to cout or endl
    // A kCall the checker made of an operator applied to an object of the
    // program's classes: the call of the program's own operator function,
    // which `op` names (`[]` for a subscript); a member's object is `first`,
    // its operand the one argument, a free function's operands the two.
    bool operatorCall = false;
    // kUnary & of an object that the run does not follow (a member of *this,
    // what a reference refers to), and kThisPointer: compared with == or !=
    // only, where both sides are such addresses (this != &other).
    bool addressOnly = false;
    // kBinary of unsequenced operands: a scalar changed in one may be changed
    // or read in the other, through a reference or an index known only as it
    // runs, so that the two are compared as it runs.
    bool unsequencedAtRun = false;
};

// How a declarator is initialised.
enum class Initialiser { kNone, kParentheses, kBraces, kEquals };

struct Declarator {
    std::string_view name;
    Location where;
    std::size_t end = 0;      // the offset just past its initialiser, or its name and extent
    Type type;                // the declaration's type with this declarator's & and [N]
    bool extentGiven = true;  // false for `T a[] = {...}`
    // A size other than a number, `[n]`: a constant expression, whose value
    // the checker makes the extent.
    ExpressionId size = ExpressionId::kNone;
    Initialiser initialiser = Initialiser::kNone;
    int firstArgument = 0;  // a range of Script::arguments
    int argumentCount = 0;
    // Filled in by the checker: its slot, and, for an object of a class with
    // constructors of its own, the one that initialises it (-1 for C++'s
    // own copy, its aggregate initialisation or a copy elided).
    int slot = -1;
    int constructor = -1;
    // An object of static storage (at namespace scope, or a static local):
    // its index in Script::statics; -1 for one of automatic storage. One at
    // namespace scope of scalars given constants is initialised before the
    // rest, as C++ initialises it before any code runs.
    int staticObject = -1;
    bool constantInitialised = false;
};

// An object of static storage duration: declared at namespace scope (made
// before main, in the order of the program's text) or a static local (made
// the first time its declaration runs); all of them destroyed after main
// returns, newest first.
struct StaticObject {
    int declarator = 0;  // in Script::declarators
    StatementId statement = StatementId::kNone;
    bool local = false;      // a static local, rather than at namespace scope
    bool addressed = false;  // a pointer to it, or to a part of it, is taken (&x)
};

enum class StatementForm {
    kDeclaration,
    kExpression,
    kEmpty,
    kBlock,
    kIf,
    kWhile,
    kDoWhile,
    kFor,
    kBreak,
    kContinue,
    kReturn,
    // A constructor's initialisation of its members (or its delegation to
    // another constructor), run before its body: `Box(int n) : n(n), s("x")`.
    kInitialisers,
    // for (T x : range) body: `init` declares x (no initialiser of its own),
    // `expression` is the range, an array.
    kRangeFor,
};

inline constexpr unsigned kElidedByClang = 1U << 0U;
inline constexpr unsigned kElidedByGxx = 1U << 1U;

struct SyntaxStatement {
    StatementForm form = StatementForm::kEmpty;
    Location where;             // of its first token
    std::size_t sourceEnd = 0;  // offset just past its last token; of the head of a loop or an if
    Location end;               // kBlock: its `}`; kDoWhile: its `while`
    std::size_t tailEnd = 0;    // kDoWhile: the offset just past its `;`
    int firstDeclarator = 0;    // kDeclaration: a range of Script::declarators
    int declaratorCount = 0;
    ExpressionId expression = ExpressionId::kNone;  // the expression, condition or value returned
    ExpressionId step = ExpressionId::kNone;        // kFor
    StatementId init = StatementId::kNone;          // kFor
    StatementId body = StatementId::kNone;          // loops, kIf's then
    StatementId otherwise = StatementId::kNone;     // kIf's else
    int firstChild = 0;                             // kBlock: a range of Script::children
    int childCount = 0;
    // Filled in by the checker: two operands of + or two arguments of a call
    // both write trace lines, so that the other order might change the trace.
    bool orderSensitive = false;
    bool callsInside = false;  // the expressions call the script's own functions
    // The operands of a built-in operator both write trace lines.
    bool builtinOrderOpen = false;
    int function = -1;  // the function it belongs to
    // kReturn of a named local: whether the copy into the result is elided,
    // by clang (kElidedByClang) and by g++ (kElidedByGxx), which differ.
    bool returnsNamedLocal = false;
    unsigned elision = 0;
    // kDeclaration written with `static`, or at namespace scope: its objects
    // have static storage duration.
    bool isStatic = false;
};

struct Parameter {
    std::string_view name;  // may be empty in a declaration
    Location where;
    Type type;
    // Its default argument, `= value`, made at each call that leaves it out;
    // kNone for none. The checker copies it to every declaration of the
    // function from the one that gives it.
    ExpressionId defaultArgument = ExpressionId::kNone;
    int slot = -1;  // filled in by the checker
};

// Who may name a member: anyone, or only its class's own members and
// friends, which the subset's classes have none of.
enum class MemberAccess { kPublic, kPrivate, kProtected };

// What a function is to the class it is a member of, if any.
enum class FunctionKind : std::uint8_t {
    kFree,  // a function of the program's own, outside classes
    kMember,
    kConstructor,
    kDestructor,
    kAssignment,  // operator=
};

// How a function is defined: by its body, or by `= default` or `= delete`.
enum class Definition : std::uint8_t { kWritten, kDefaulted, kDeleted };

// One of a constructor's member initialisers, `name(...)` or `name{...}`; a
// delegating constructor's one names its own class.
struct MemberInitialiser {
    std::string_view name;
    Location where;
    bool braces = false;
    int firstArgument = 0;  // a range of Script::arguments
    int argumentCount = 0;
    std::size_t end = 0;  // the offset just past its `)` or `}`
    // Filled in by the checker: the member it initialises, or -1 for the
    // constructor it delegates to, and that constructor.
    int member = -1;
    int constructor = -1;
};

struct Function {
    std::string_view name;  // a destructor's is `~Name`, an assignment's `operator=`
    Location where;
    Type result;
    int firstParameter = 0;  // a range of Script::parameters
    int parameterCount = 0;
    StatementId body = StatementId::kNone;  // kNone for a declaration only
    FunctionKind kind = FunctionKind::kFree;
    int owner = -1;           // a member's class, in Script::structs
    bool isConst = false;     // a const member function
    bool isExplicit = false;  // an explicit constructor
    bool isOperator = false;  // the program's own operator, named `operator==` and so on
    bool inClass = false;     // declared in its class's body
    MemberAccess access = MemberAccess::kPublic;
    bool implicit = false;  // declared by C++ itself, not by the program (checker)
    Definition definedAs = Definition::kWritten;
    std::size_t headEnd = 0;  // the offset just past its parameters' `)` and any const
    // A constructor's member initialisers, a range of
    // Script::memberInitialisers, and the statement they run as; a written
    // constructor has one even with no initialisers, as its members are
    // initialised before its body all the same.
    int firstInitialiser = 0;
    int initialiserCount = 0;
    StatementId initialisers = StatementId::kNone;
    // Filled in by the checker.
    int definition = -1;  // the Function that defines it, for a declaration
    int slotCount = 0;
    // The bytes its call holds on the compiled program's stack, at most: every
    // parameter, variable and temporary of a class type it has, each counted
    // whether or not it is made.
    std::uint64_t frameBytes = 0;
    // The slots that name objects of static storage, each with its index in
    // Script::statics: its static locals, and the objects at namespace scope
    // it names (main's also those their initialisers name).
    std::vector<std::pair<int, int>> statics;
    // The slots of its variables and by-value parameters of automatic
    // storage that a pointer is taken to (&x, &x.m, &x[i]), in order.
    std::vector<int> addressed;
};

// A data member, with its default member initialiser, if any (`= value`,
// `= {...}` or `{...}`), which a constructor that does not initialise the
// member itself uses.
struct Member {
    std::string_view name;
    Location where;
    Type type;
    MemberAccess access = MemberAccess::kPublic;
    Initialiser initialiser = Initialiser::kNone;
    int firstArgument = 0;  // a range of Script::arguments
    int argumentCount = 0;
    std::size_t end = 0;   // the offset just past its initialiser, or its name and extent
    int constructor = -1;  // as Declarator::constructor, for its initialiser (checker)
};

// How the compiled program (x86-64 Linux, g++ and clang alike) lays out an
// object of a type: its size and alignment in bytes, and its parts, the
// members and elements at every level. Sizes past 64 bits stay at kNoLayout.
struct Layout {
    std::uint64_t bytes = 0;
    std::uint64_t alignment = 1;
    std::uint64_t parts = 0;
};
inline constexpr std::uint64_t kNoLayout = ~std::uint64_t{0};

// A struct the script defines: its name, its members and its layout.
struct StructDefinition {
    std::string_view name;
    Location where;
    int firstMember = 0;  // a range of Script::members
    int memberCount = 0;
    bool isClass = false;  // defined with `class`, its members private until said otherwise
    // Whether every member is public and no constructor is written or
    // explicit, so that it is an aggregate that a braced list of values
    // initialises (C++17 [dcl.init.aggr]).
    bool aggregate = true;
    // Filled in by the checker.
    Layout layout;
    // Its special members among Script::functions, those C++ declares
    // among them (Function::implicit): the constructor that makes one from
    // nothing and the one that copies a const one, as C++ chooses them, its
    // copy assignment and its destructor; -1 for one that is deleted or not
    // declared at all. The move constructor and move assignment are those a
    // move takes: the class's own, or, where it has none, its copies.
    std::vector<int> constructors;  // every one, declared by C++ or the program, in order
    std::vector<int> assignments;   // its copy and move assignments
    int defaultConstructor = -1;
    int copyConstructor = -1;
    int copyAssignment = -1;
    int moveConstructor = -1;
    int moveAssignment = -1;
    int destructor = -1;
    // Special flags: the ways of making, copying, assigning and destroying
    // its objects that take one instruction, as C++ does them member by
    // member with every part a String or a scalar at every level (`flat`),
    // and those that run code the program wrote, at some level (`runsCode`).
    unsigned flat = 0;
    unsigned runsCode = 0;
};

// What StructDefinition::flat and runsCode say of: its default constructor,
// its copy constructor, its copy assignment, its destructor, and the move
// constructor and move assignment a move takes.
inline constexpr unsigned kSpecialDefault = 1U << 0U;
inline constexpr unsigned kSpecialCopy = 1U << 1U;
inline constexpr unsigned kSpecialAssign = 1U << 2U;
inline constexpr unsigned kSpecialDestroy = 1U << 3U;
inline constexpr unsigned kSpecialMove = 1U << 4U;
inline constexpr unsigned kSpecialMoveAssign = 1U << 5U;
inline constexpr unsigned kSpecialAll = kSpecialDefault | kSpecialCopy | kSpecialAssign |
                                        kSpecialDestroy | kSpecialMove | kSpecialMoveAssign;

// Whether the program provides `function`, a special member, itself: written
// with a body, or defaulted only outside its class ([dcl.fct.def.default]),
// rather than declared by C++ or defaulted or deleted where first declared.
inline bool userProvided(const Function& declaration) {
    return !declaration.implicit && declaration.definedAs == Definition::kWritten;
}

struct Script {
    std::vector<Expression> expressions;
    std::vector<ExpressionId> arguments;
    std::vector<Declarator> declarators;
    std::vector<Declarator> newObjects;  // of new-expressions: Expression::declarator
    std::vector<SyntaxStatement> statements;
    std::vector<StatementId> children;
    std::vector<Parameter> parameters;
    std::vector<Function> functions;
    std::vector<StructDefinition> structs;
    std::vector<Member> members;
    std::vector<MemberInitialiser> memberInitialisers;
    std::vector<StaticObject> statics;
    // The declarations at namespace scope, in the order of the program's text.
    std::vector<StatementId> namespaceDeclarations;
    int main = -1;                  // the Function that is main
    bool wholeProgram = false;      // written with #include and int main(), not as main's body
    bool usesNamespaceStd = false;  // using namespace std;
    bool usesCout = false;          // using std::cout;
    bool usesEndl = false;          // using std::endl;
    Location end;                   // main's end: its `}`, or the end of the script

    const Expression& at(ExpressionId id) const { return expressions[indexOf(id)]; }
    Expression& at(ExpressionId id) { return expressions[indexOf(id)]; }
    const SyntaxStatement& at(StatementId id) const { return statements[indexOf(id)]; }
    SyntaxStatement& at(StatementId id) { return statements[indexOf(id)]; }
    ExpressionId argument(int firstArgument, int i) const {
        return arguments[rangeIndex(firstArgument, i)];
    }
};

// The layout of an object of `type`, a reference as the pointer it is; its
// structs' layouts are the checker's.
Layout layoutOf(const Script& script, const Type& type);

// The one parameter of `function`, a member, where it is a reference to an
// object of its own class (the copy or move constructor or assignment:
// isRvalue says which), or nullptr.
inline const Type* ownClassTaken(const Script& script, const Function& function) {
    if (function.parameterCount != 1) {
        return nullptr;
    }
    const Type& type = script.parameters[static_cast<std::size_t>(function.firstParameter)].type;
    return type.isReference && type.isStruct() && type.structure == function.owner ? &type
                                                                                   : nullptr;
}

}  // namespace explore

#endif  // TRACED_STRING_EXPLORE_SYNTAX_H
