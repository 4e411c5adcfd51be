// SPDX-License-Identifier: MIT
#include "script_generator.h"

#include <algorithm>
#include <array>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace differential {

namespace {

constexpr unsigned kMaxLength = 65535;

// How many trace lines a script may write outside its one step at the length
// limit: enough for a few dozen statements on short Strings.
constexpr unsigned kTraceBudget = 2500;

// Blocks, ifs and loops nest at most this deep inside a function's own block.
constexpr unsigned kMaxNesting = 2;

// A loop runs at most this many passes.
constexpr unsigned kMostPasses = 6;

// Scalar values stay between minus this and this: no int arithmetic overflows.
constexpr long long kLargestNumber = 100000;

// The choices of one script, drawn from a seeded std::mt19937.
class Choices {
public:
    explicit Choices(std::uint32_t seed) : engine_(seed) {}

    // A number from 0 to `bound - 1`.
    unsigned below(std::size_t bound) {
        return static_cast<unsigned>(static_cast<std::uint32_t>(engine_()) % bound);
    }
    // A number from `low` to `high`, both included.
    unsigned between(unsigned low, unsigned high) { return low + below(high - low + 1U); }
    // True in `percent` of the draws.
    bool chance(unsigned percent) { return below(100) < percent; }
    // A seed for other choices.
    std::uint32_t seed() { return static_cast<std::uint32_t>(engine_()); }

    template <typename Item, std::size_t count>
    const Item& oneOf(const std::array<Item, count>& items) {
        return items[below(count)];
    }
    // An index into `weights`, each drawn in proportion to its weight.
    template <std::size_t count>
    std::size_t weighted(const std::array<unsigned, count>& weights) {
        unsigned total = 0;
        for (const unsigned weight : weights) {
            total += weight;
        }
        unsigned draw = below(total);
        for (std::size_t i = 0; i < count; ++i) {
            if (draw < weights[i]) {
                return i;
            }
            draw -= weights[i];
        }
        return count - 1;
    }

private:
    std::mt19937 engine_;
};

using Features = std::bitset<kFeatureCount>;

// What a part of a script exercises and whether its trace depends on the
// order of +'s operands; merged upwards as parts combine.
struct Traits {
    Features features;
    bool operandOrderMatters = false;

    void add(const Traits& other) {
        features |= other.features;
        operandOrderMatters = operandOrderMatters || other.operandOrderMatters;
    }
    void add(Feature feature) { features.set(static_cast<std::size_t>(feature)); }
};

// One or more adjacent text literals, and the bytes they make.
struct Text {
    std::string source;
    std::string bytes;
    Traits traits;

    // The characters of the String the text makes: its bytes before the first
    // 0, at most kMaxLength of them.
    std::string chars() const {
        const std::size_t end = std::min(bytes.find('\0'), bytes.size());
        return bytes.substr(0, std::min<std::size_t>(end, kMaxLength));
    }
};

// A character literal and its value.
struct Character {
    std::string_view source;
    char value;
};

constexpr std::array<Character, 12> kCharacters{{{"'x'", 'x'},
                                                 {"'Q'", 'Q'},
                                                 {"'7'", '7'},
                                                 {"' '", ' '},
                                                 {"'\"'", '"'},
                                                 {"'\\''", '\''},
                                                 {"'\\\\'", '\\'},
                                                 {"'\\n'", '\n'},
                                                 {"'\\t'", '\t'},
                                                 {"'\\101'", 'A'},
                                                 {"'\\x62'", 'b'},
                                                 {"'\\0'", '\0'}}};

// Builds a text from pieces, closing the literal and opening an adjacent one
// where a piece would otherwise be read as part of the numeric escape before it.
class TextBuilder {
public:
    TextBuilder() { text_.source = "\""; }

    void add(std::string_view source, std::string_view bytes) {
        if (!source.empty() && extendsEscape(source.front())) {
            split(" ");
        }
        text_.source += source;
        text_.bytes += bytes;
        tail_ = tailOf(source);
    }
    // Closes the literal and opens another, `separator` between them.
    void split(std::string_view separator) {
        text_.source += '"';
        text_.source += separator;
        text_.source += '"';
        tail_ = Tail::kNone;
        text_.traits.add(Feature::kAdjacentLiterals);
    }
    void add(Feature feature) { text_.traits.add(feature); }

    Text finish() {
        text_.source += '"';
        return std::move(text_);
    }

private:
    // The escape a literal's source ends in, which a following digit could extend.
    enum class Tail { kNone, kShortOctal, kHex };

    static bool isOctalDigit(char c) { return c >= '0' && c <= '7'; }
    static bool isHexDigit(char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }

    static Tail tailOf(std::string_view source) {
        const std::size_t slash = source.rfind('\\');
        if (slash == std::string_view::npos || (slash > 0 && source[slash - 1] == '\\')) {
            return Tail::kNone;
        }
        const std::string_view escape = source.substr(slash + 1);
        if (!escape.empty() && escape.front() == 'x') {
            return Tail::kHex;
        }
        const bool octal = !escape.empty() && escape.size() < 3 &&
                           std::all_of(escape.begin(), escape.end(), isOctalDigit);
        return octal ? Tail::kShortOctal : Tail::kNone;
    }

    bool extendsEscape(char next) const {
        return (tail_ == Tail::kHex && isHexDigit(next)) ||
               (tail_ == Tail::kShortOctal && isOctalDigit(next));
    }

    Text text_;
    Tail tail_ = Tail::kNone;
};

// The trace lines of appending `added` characters to `length` characters, or of
// their sum: the working String, its filling, its copy and its destruction.
unsigned combiningLines(unsigned length, unsigned added) {
    const unsigned combined = std::min(length + added, kMaxLength);
    return 4 + length + 2 * (combined - length) + 1 + combined;
}

unsigned lengthOf(const std::string& chars) { return static_cast<unsigned>(chars.size()); }

// `left` followed by `right`, as far as a String holds them.
std::string joined(const std::string& left, const std::string& right) {
    return (left + right).substr(0, kMaxLength);
}

// ---- the model of a script's values

enum class Scalar { kInt, kBool, kChar, kUnsignedShort };

std::string spelling(Scalar type) {
    static constexpr std::array<std::string_view, 4> kSpellings{"int", "bool", "char",
                                                                "unsigned short"};
    return std::string(kSpellings[static_cast<std::size_t>(type)]);
}

Feature featureOf(Scalar type) {
    static constexpr std::array<Feature, 4> kFeatures{Feature::kIntVariable, Feature::kBoolVariable,
                                                      Feature::kCharVariable,
                                                      Feature::kUnsignedShortVariable};
    return kFeatures[static_cast<std::size_t>(type)];
}

// `value` converted to `type`, as an initialisation or an assignment converts
// it. The generator converts to char only values from 0 to 127.
long long convertedTo(Scalar type, long long value) {
    switch (type) {
        case Scalar::kBool:
            return value != 0 ? 1 : 0;
        case Scalar::kUnsignedShort:
            return (value % 65536 + 65536) % 65536;
        default:
            return value;
    }
}

// The value of the char `c`. char is signed where the test runs; the generator
// lets only values from 0 to 127 take part in arithmetic or in an order
// comparison, where its signedness could show.
long long valueOf(char c) { return static_cast<signed char>(c); }

// The position a subscript at `index` designates in a String of `length`
// characters, as String::operator[] finds it: `length` is the terminator.
unsigned positionOf(unsigned length, unsigned index) {
    if (index <= length) {
        return index;
    }
    return length == 0 ? 0 : length - 1;
}

struct Member {
    std::string name;
    bool isString = true;
    Scalar scalar = Scalar::kInt;
};

struct StructType {
    std::string name;
    std::vector<Member> members;

    unsigned strings() const {
        return static_cast<unsigned>(std::count_if(members.begin(), members.end(),
                                                   [](const Member& m) { return m.isString; }));
    }
};

enum class Kind { kString, kScalar, kStruct, kStringArray, kStructArray, kObject, kObjectArray };

// A name in scope and what it designates.
struct Variable {
    std::string name;
    Kind kind = Kind::kString;
    bool isConst = false;
    bool isReference = false;      // it names a String that something else owns
    Scalar scalar = Scalar::kInt;  // of a scalar
    std::size_t type = 0;          // of a struct or an object, or of an array's
    unsigned count = 1;            // elements of an array
    // The Strings and scalars it designates, as indices into the model's
    // tables: one, or one per member of each element, in order.
    std::vector<std::size_t> objects;
};

struct Scope {
    std::vector<Variable> variables;
    // A name of the scope around this one cannot be declared in it again: a
    // function's block and its parameters, a for loop's body and its variable.
    bool joinsOuter = false;
};

// The run of main, or of a call.
struct Frame {
    std::vector<Scope> scopes;
    std::optional<std::size_t> function;  // none for main
    unsigned nesting = 0;                 // blocks, ifs and loops around the statement
    bool returned = false;                // a return statement ran
    // What it returned.
    std::string chars;
    long long number = 0;
    std::optional<std::size_t> object;
};

// How a parameter takes its argument: a String by value, by const
// reference, by reference or by rvalue reference (a temporary, or a String
// given by std::move), or a scalar.
enum class Passing { kValue, kConstReference, kReference, kScalar, kRvalue };

struct Parameter {
    std::string name;
    Passing passing = Passing::kValue;
    Scalar scalar = Scalar::kInt;
    // Its default argument, if it has one: a text, a String temporary or a
    // literal, and what it makes.
    bool hasDefault = false;
    std::string defaultSource;
    std::string defaultChars;
    long long defaultNumber = 0;

    std::string declaration(bool withDefault = false) const {
        std::string text;
        switch (passing) {
            case Passing::kValue:
                text = "String " + name;
                break;
            case Passing::kConstReference:
                text = "const String& " + name;
                break;
            case Passing::kReference:
                text = "String& " + name;
                break;
            case Passing::kRvalue:
                text = "String&& " + name;
                break;
            default:
                text = spelling(scalar) + " " + name;
                break;
        }
        return withDefault && hasDefault ? text + " = " + defaultSource : text;
    }
};

Parameter parameterOf(std::string name, Passing passing) {
    Parameter parameter;
    parameter.name = std::move(name);
    parameter.passing = passing;
    return parameter;
}

// The parameters a call of `parameters` may leave out: the trailing ones
// with default arguments.
std::size_t defaultedCount(const std::vector<Parameter>& parameters) {
    std::size_t count = 0;
    for (auto p = parameters.rbegin(); p != parameters.rend() && p->hasDefault; ++p) {
        ++count;
    }
    return count;
}

enum class Result { kVoid, kString, kReference, kConstReference, kScalar };

// How a function returning a String by value returns it: its one named local
// (built in the place of the result), a temporary, a copy of a parameter, or a
// copy of one of two locals.
enum class Ending { kNamedLocal, kTemporary, kParameter, kTwoLocals };

// The fixed shapes of the recursive functions.
enum class Recursion { kNone, kRepeat, kSum, kCountDown };

struct Function {
    std::string name;
    Result result = Result::kVoid;
    Scalar scalar = Scalar::kInt;  // of a scalar result
    std::vector<Parameter> parameters;
    Ending ending = Ending::kTemporary;
    Recursion recursion = Recursion::kNone;
    bool guarded = false;    // it starts with `if (...) { return ...; }`
    bool searches = false;   // it starts with a loop that may return
    bool variant = false;    // which of its two texts a recursive function has
    std::uint32_t seed = 0;  // of the choices its body is written with
    bool referenced = false;

    // It can change the caller's Strings.
    bool mutates() const {
        return std::any_of(parameters.begin(), parameters.end(), [](const Parameter& p) {
            return p.passing == Passing::kReference || p.passing == Passing::kRvalue;
        });
    }

    // Its head, with the default arguments if `withDefaults` (the first
    // declaration has them, a definition after it must not repeat them).
    std::string signature(bool withDefaults = false) const {
        std::string text;
        switch (result) {
            case Result::kVoid:
                text = "void";
                break;
            case Result::kString:
                text = "String";
                break;
            case Result::kReference:
                text = "String&";
                break;
            case Result::kConstReference:
                text = "const String&";
                break;
            default:
                text = spelling(scalar);
                break;
        }
        text += " " + name + "(";
        for (std::size_t i = 0; i < parameters.size(); ++i) {
            text += (i == 0 ? "" : ", ") + parameters[i].declaration(withDefaults);
        }
        return text + ")";
    }
};

// ---- the program's own classes

// The value of a scalar member that nothing gave a value: never read.
constexpr long long kIndeterminate = std::numeric_limits<long long>::min();

enum class FieldKind { kString, kScalar, kObject };

// A data member of a class.
struct Field {
    std::string name;
    FieldKind kind = FieldKind::kString;
    Scalar scalar = Scalar::kInt;
    std::size_t type = 0;  // the class of an object member
    bool isPublic = false;
    std::string initialiser;  // its default member initialiser after its name, or ""
    std::string chars;        // what that gives a String
    long long value = 0;      // or a scalar
};

// How a special member is declared.
enum class Declared { kImplicit, kWritten, kDefaulted, kDeleted };

// An argument written in a class's own text, and its value.
struct Argument {
    std::string source;
    std::string chars;
    long long number = 0;
};

// Where a member initialiser takes its member's value from.
enum class From { kParameter, kText, kNumber, kEmpty, kEarlier, kArguments };

// One entry of a constructor's member initialiser list.
struct Initialiser {
    std::size_t field = 0;
    From from = From::kText;
    std::size_t index = 0;  // the parameter, the earlier member, or the member's constructor
    std::string chars;
    long long number = 0;
    std::vector<Argument> arguments;  // for the member's constructor
    bool braced = false;
};

// A statement of a special member's body.
enum class StepKind { kPrint, kAppend, kSet };

struct Step {
    StepKind kind = StepKind::kPrint;
    std::string label;                     // what a print writes first
    std::optional<std::size_t> field;      // the member it prints or changes
    std::optional<std::size_t> parameter;  // the parameter it sets the member from
    std::vector<std::size_t> parameters;   // the parameters a print writes after the member
    std::string chars;                     // what an append adds
    std::string source;                    // the text appended, or the number set
    long long number = 0;
    bool viaThis = false;
};

struct Constructor {
    std::vector<Parameter> parameters;
    Declared declared = Declared::kWritten;
    bool isExplicit = false;
    bool outside = false;
    std::optional<std::size_t> target;  // the constructor it delegates to
    std::vector<Argument> targetArguments;
    std::vector<Initialiser> initialisers;  // in the members' order
    std::vector<Step> body;
};

enum class MethodKind {
    kGet,
    kName,
    kDescribe,
    kAdd,
    kBump,
    kShow,
    kRename,
    kDuplicate,
    kSameLength
};

struct Method {
    MethodKind kind = MethodKind::kShow;
    std::string name;
    std::size_t field = 0;              // the String or scalar member it works on
    std::optional<std::size_t> second;  // a scalar member show prints too
    bool viaThis = false;
    bool outside = false;
    Passing passing = Passing::kConstReference;  // of add's and rename's parameter
    std::string parameter;
    Text suffix;  // what describe adds
    bool sum = false;

    bool isConst() const {
        return kind != MethodKind::kAdd && kind != MethodKind::kBump && kind != MethodKind::kRename;
    }
};

// A String or scalar an object holds, directly or in an object member.
struct Leaf {
    bool isString = true;
    Scalar scalar = Scalar::kInt;
    std::string path;      // `tag`, or `inner.tag`
    bool isPublic = true;  // every member on the path is public
};

// What making an object from an rvalue of its class, or assigning one to
// it, runs: nothing usable, a move, or the copy (where the class has no move).
enum class Rvalue { kNone, kMove, kCopy };

struct ClassType {
    std::string name;
    bool isStruct = false;
    std::vector<Field> fields;
    std::vector<Constructor> constructors;  // the copy constructor aside
    Declared copy = Declared::kImplicit;
    Declared assign = Declared::kImplicit;
    Declared destructor = Declared::kImplicit;
    bool copyOutside = false;
    bool assignOutside = false;
    bool destructorOutside = false;
    std::vector<bool> copied;    // the members the written copy constructor copies
    std::vector<bool> assigned;  // and the written copy assignment assigns
    std::vector<Step> copyBody;
    Declared move = Declared::kImplicit;  // the move constructor
    Declared moveAssign = Declared::kImplicit;
    bool moveNoexcept = false;
    bool moveAssignNoexcept = false;
    bool moveOutside = false;
    std::vector<bool> moved;         // the members the written move constructor takes from other
    std::vector<bool> movedByName;   // a String member given as std::move(other.m), not other.m
    std::vector<bool> moveAssigned;  // and those the written move assignment assigns
    bool moveClears = false;         // the written move constructor empties other's printed String
    bool moveAssignClears = false;   // and the written move assignment does
    std::vector<Step> moveBody;
    Rvalue fromRvalue = Rvalue::kNone;    // what `T x = std::move(y);` runs
    Rvalue assignRvalue = Rvalue::kNone;  // and `x = std::move(y);`
    std::size_t printed = 0;              // the String member the special members print
    std::vector<Method> methods;
    std::vector<Leaf> leaves;
    std::vector<std::size_t> offsets;  // each member's first leaf
    std::vector<std::size_t> widths;   // and its count of leaves
    bool copyable = false;
    bool assignable = false;
    std::optional<std::size_t> defaultConstructor;  // among constructors
    bool implicitDefault = false;                   // C++ declares the default constructor
    bool providedDefault = false;                   // the program provides it
    std::string text;  // the definition, and the members defined after it

    bool defaultConstructible() const {
        return implicitDefault ||
               (defaultConstructor &&
                constructors[*defaultConstructor].declared != Declared::kDeleted);
    }
    const Method* method(MethodKind kind) const {
        for (const Method& m : methods) {
            if (m.kind == kind) {
                return &m;
            }
        }
        return nullptr;
    }
    unsigned strings() const {
        return static_cast<unsigned>(
            std::count_if(leaves.begin(), leaves.end(), [](const Leaf& l) { return l.isString; }));
    }
};

// The functions of fixed shapes that take or return an object: by value
// in, a named local, one of two locals or a temporary out, by rvalue
// reference in.
enum class ObjectFunctionKind { kInspect, kBuild, kEither, kFresh, kTake };

struct ObjectFunction {
    ObjectFunctionKind kind = ObjectFunctionKind::kInspect;
    std::string name;
    std::size_t type = 0;
    std::size_t constructor = 0;
    std::vector<Argument> arguments;
    std::size_t otherConstructor = 0;  // of either's second local
    std::vector<Argument> otherArguments;
    MethodKind observer = MethodKind::kShow;  // what inspect calls
    std::string text;
};

// What the generator knows at a point of the script, saved before a statement
// is tried so that one that cannot be written leaves nothing behind.
struct State {
    std::vector<std::string> strings;                     // the characters of every String
    std::vector<long long> scalars;                       // the value of every scalar
    std::vector<Frame> frames;                            // main's, then the calls running
    std::vector<std::optional<std::string>> definitions;  // of the functions, once called
    unsigned budget = kTraceBudget;
    unsigned long written = 0;  // writes to std::cout, trace lines included
    Traits traits;
};

// A String or a scalar an expression names: a variable, a member, an element.
struct Place {
    std::string source;
    std::size_t object = 0;
    bool isConst = false;
    Scalar scalar = Scalar::kInt;
};

// A struct an expression names: a variable or an element.
struct StructPlace {
    std::string source;
    std::size_t type = 0;
    std::vector<std::size_t> objects;
};

// A String or scalar expression.
struct Expression {
    std::string source;
    std::string chars;     // the String it makes or designates
    long long number = 0;  // its value, for a scalar
    // Trace lines it writes outside the calls in it, its temporaries'
    // destruction included.
    unsigned lines = 0;
    bool writes = false;  // evaluating it writes to std::cout
    bool isSum = false;
    bool isText = false;   // a text literal, which converts to a String
    bool prvalue = false;  // a new String, from which an object is initialised without a copy
    bool simple = true;    // needs no parentheses as an operand
    std::optional<std::size_t> object;  // the String it designates, if it is an lvalue
    bool isConst = false;               // and that String is const
    bool refersToTemporary = false;     // which dies at the end of the statement
};

// Thrown where a statement cannot be written as begun; the writer undoes it
// and tries another.
struct Abandoned {};

constexpr std::array<std::string_view, 24> kNames{
    "a",    "b",    "c",     "d",     "s",     "t",    "u",     "v",
    "s1",   "s2",   "s3",    "text",  "word",  "copy", "total", "greeting",
    "name", "left", "right", "first", "other", "head", "tail",  "joined"};

constexpr std::array<std::string_view, 12> kScalarNames{
    "n", "m", "k", "count", "limit", "flag", "ok", "done", "ch", "letter", "width", "step"};

constexpr std::array<std::string_view, 3> kLoopNames{"i", "j", "pass"};

constexpr std::array<std::string_view, 8> kAggregateNames{"entry", "item",  "pair",  "best",
                                                          "spare", "words", "parts", "row"};

constexpr std::array<std::string_view, 12> kFunctionNames{"twice",   "shout", "framed",  "echo",
                                                          "greet",   "wrap",  "grow",    "pick",
                                                          "measure", "check", "initial", "tally"};

constexpr std::array<std::string_view, 4> kTypeNames{"Entry", "Item", "Label", "Card"};

constexpr std::array<std::string_view, 8> kObjectNames{"box",  "cell", "one",  "two",
                                                       "mine", "held", "kept", "spot"};

constexpr std::array<std::string_view, 8> kCommentWords{
    "a temporary here", "the copy", "what does this cost", "twice", "reads through const",
    "é and 中文",       "no copy",  "ends the scope"};

class ScriptWriter {
public:
    explicit ScriptWriter(std::uint32_t seed) : choices_(seed) {}

    GeneratedScript write() {
        whole_ = choices_.chance(40);
        if (whole_) {
            setUpProgram();
        }
        state_.frames.emplace_back();
        frame().scopes.emplace_back();
        indent_ = whole_ ? 1 : 0;
        const unsigned statements = choices_.between(4, 24);
        // The statement before which the step at the length limit comes, if any.
        const unsigned limitStep = choices_.chance(5) ? choices_.below(statements) : statements;
        for (unsigned i = 0; i < statements; ++i) {
            if (limitStep == i) {
                writeLimitStep();
            }
            writeStatement();
        }
        GeneratedScript script;
        script.text = whole_ ? program() : std::move(text_);
        script.features = state_.traits.features;
        script.operandOrderMatters = state_.traits.operandOrderMatters;
        return script;
    }

private:
    // ---- the program around main

    enum class Using { kNone, kDirective, kDeclarations };

    void setUpProgram() {
        add(Feature::kWholeProgram);
        using_ = static_cast<Using>(choices_.weighted(std::array<unsigned, 3>{50, 30, 20}));
        if (using_ != Using::kNone) {
            cout_ = "cout";
            endl_ = "endl";
            add(using_ == Using::kDirective ? Feature::kUsingDirective
                                            : Feature::kUsingDeclarations);
        }
        prototypes_ = choices_.chance(30);
        const unsigned types = choices_.chance(60) ? choices_.between(1, 2) : 0;
        const unsigned start = choices_.below(kTypeNames.size());
        for (unsigned i = 0; i < types; ++i) {
            types_.push_back(
                makeStructType(std::string(kTypeNames[(start + i) % kTypeNames.size()])));
        }
        if (choices_.chance(65)) {
            makeClasses();
        }
        const unsigned functions =
            static_cast<unsigned>(choices_.weighted(std::array<unsigned, 5>{6, 18, 30, 26, 20}));
        const unsigned first = choices_.below(kFunctionNames.size());
        // The functions take their shapes in turn, from one chosen at random.
        const unsigned shape = choices_.below(kShapes);
        for (unsigned i = 0; i < functions; ++i) {
            functions_.push_back(
                makeFunction(std::string(kFunctionNames[(first + i) % kFunctionNames.size()]),
                             (shape + i) % kShapes));
        }
        state_.definitions.resize(functions_.size());
    }

    StructType makeStructType(std::string name) {
        static constexpr std::array<std::string_view, 5> kStringMembers{"name", "note", "title",
                                                                        "tag", "label"};
        static constexpr std::array<std::string_view, 4> kScalarMembers{"count", "age", "flag",
                                                                        "mark"};
        StructType type{std::move(name), {}};
        const unsigned members = choices_.between(1, 3);
        const unsigned stringStart = choices_.below(kStringMembers.size());
        const unsigned scalarStart = choices_.below(kScalarMembers.size());
        unsigned strings = 0;
        unsigned scalars = 0;
        for (unsigned i = 0; i < members; ++i) {
            if (i == 0 || choices_.chance(45)) {
                type.members.push_back(
                    {std::string(kStringMembers[(stringStart + strings++) % kStringMembers.size()]),
                     true, Scalar::kInt});
            } else {
                static constexpr std::array<Scalar, 3> kMemberScalars{Scalar::kInt, Scalar::kBool,
                                                                      Scalar::kChar};
                type.members.push_back(
                    {std::string(kScalarMembers[(scalarStart + scalars++) % kScalarMembers.size()]),
                     false, choices_.oneOf(kMemberScalars)});
            }
        }
        return type;
    }

    // The shapes of functions: what they return, and how.
    static constexpr unsigned kShapes = 11;

    // A function of `shape`: 0 returns nothing; 1 to 4 return a String, their
    // named local, a temporary, a parameter, one of two locals; 5 to 7 return
    // an int, a bool, a char; 8 and 9 a String& and a const String&; 10 is
    // recursive.
    Function makeFunction(std::string name, unsigned shape) {
        Function function;
        function.name = std::move(name);
        function.seed = choices_.seed();
        if (shape == 10) {
            function.recursion = static_cast<Recursion>(choices_.between(1, 3));
            function.variant = choices_.chance(50);
            switch (function.recursion) {
                case Recursion::kRepeat:
                    function.result = Result::kString;
                    function.parameters = {parameterOf("s", Passing::kConstReference),
                                           parameterOf("n", Passing::kScalar)};
                    break;
                case Recursion::kSum:
                    function.result = Result::kScalar;
                    function.parameters = {parameterOf("n", Passing::kScalar)};
                    break;
                default:
                    function.parameters = {parameterOf("s", Passing::kConstReference),
                                           parameterOf("n", Passing::kScalar)};
                    break;
            }
            return function;
        }
        static constexpr std::array<Result, 10> kResults{
            Result::kVoid,      Result::kString,        Result::kString, Result::kString,
            Result::kString,    Result::kScalar,        Result::kScalar, Result::kScalar,
            Result::kReference, Result::kConstReference};
        static constexpr std::array<Scalar, 3> kScalarResults{Scalar::kInt, Scalar::kBool,
                                                              Scalar::kChar};
        function.result = kResults[shape];
        if (function.result == Result::kScalar) {
            function.scalar = kScalarResults[shape - 5];
        }
        const unsigned parameters = choices_.between(1, 3);
        std::vector<std::string_view> taken;
        for (unsigned i = 0; i < parameters; ++i) {
            Parameter parameter;
            parameter.passing = static_cast<Passing>(
                choices_.weighted(std::array<unsigned, 5>{25, 30, 20, 25, 10}));
            static constexpr std::array<Scalar, 4> kScalars{Scalar::kInt, Scalar::kBool,
                                                            Scalar::kChar, Scalar::kUnsignedShort};
            parameter.scalar = choices_.oneOf(kScalars);
            function.parameters.push_back(parameter);
        }
        // A reference result refers to a parameter of the right kind.
        const auto has = [&function](Passing passing) {
            return std::any_of(function.parameters.begin(), function.parameters.end(),
                               [passing](const Parameter& p) { return p.passing == passing; });
        };
        if (function.result == Result::kReference && !has(Passing::kReference)) {
            function.parameters.front().passing = Passing::kReference;
        }
        if (function.result == Result::kConstReference && !has(Passing::kReference) &&
            !has(Passing::kConstReference)) {
            function.parameters.front().passing = Passing::kConstReference;
        }
        if (shape == 3 && !has(Passing::kValue) && !has(Passing::kReference) &&
            !has(Passing::kConstReference)) {
            function.parameters.front().passing = Passing::kValue;
        }
        for (Parameter& parameter : function.parameters) {
            parameter.name = parameterName(parameter, taken);
            taken.push_back(parameter.name);
        }
        if (choices_.chance(30)) {
            giveDefaults(function.parameters, function.parameters.size());
        }
        if (function.result == Result::kString) {
            static constexpr std::array<Ending, 4> kEndings{Ending::kNamedLocal, Ending::kTemporary,
                                                            Ending::kParameter, Ending::kTwoLocals};
            function.ending = kEndings[shape - 1];
        }
        function.guarded = choices_.chance(25);
        function.searches =
            (function.result == Result::kVoid || function.result == Result::kScalar) &&
            choices_.chance(40);
        return function;
    }

    // Default arguments for some of the last `most` of `parameters` (at least
    // the last, unless it is a String&, which no temporary can bind to).
    void giveDefaults(std::vector<Parameter>& parameters, std::size_t most) {
        for (std::size_t given = 0; given < most; ++given) {
            Parameter& parameter = parameters[parameters.size() - 1 - given];
            if (parameter.passing == Passing::kReference || (given > 0 && !choices_.chance(50))) {
                return;
            }
            parameter.hasDefault = true;
            if (parameter.passing == Passing::kScalar) {
                const Argument value = literalFor(Passing::kScalar, parameter.scalar);
                parameter.defaultSource = value.source;
                parameter.defaultNumber = value.number;
                continue;
            }
            switch (choices_.weighted(std::array<unsigned, 3>{55, 30, 15})) {
                case 0: {
                    const Text text = makeText();
                    parameter.defaultSource = text.source;
                    parameter.defaultChars = text.chars();
                    break;
                }
                case 1: {
                    const Text text = makeText();
                    parameter.defaultSource =
                        initialised("String", text.source, choices_.chance(30));
                    parameter.defaultChars = text.chars();
                    break;
                }
                default:
                    parameter.defaultSource = choices_.chance(50) ? "String()" : "String{}";
                    break;
            }
        }
    }

    // A name for `parameter` that no other parameter of its function has.
    std::string parameterName(const Parameter& parameter,
                              const std::vector<std::string_view>& taken) {
        static constexpr std::array<std::string_view, 4> kStrings{"s", "t", "text", "word"};
        static constexpr std::array<std::array<std::string_view, 2>, 4> kScalars{
            {{"n", "k"}, {"flag", "loud"}, {"c", "letter"}, {"width", "wide"}}};
        std::vector<std::string_view> pool;
        if (parameter.passing == Passing::kScalar) {
            const auto& names = kScalars[static_cast<std::size_t>(parameter.scalar)];
            pool.assign(names.begin(), names.end());
        } else {
            pool.assign(kStrings.begin(), kStrings.end());
        }
        const unsigned start = choices_.below(pool.size());
        for (std::size_t i = 0; i < pool.size(); ++i) {
            const std::string_view name = pool[(start + i) % pool.size()];
            if (std::find(taken.begin(), taken.end(), name) == taken.end()) {
                return std::string(name);
            }
        }
        return std::string(pool.front()) + std::to_string(taken.size());
    }

    // The whole program, main's body written.
    std::string program() {
        text_ += "    return 0;\n";
        // A function that only code that does not run calls still needs a
        // definition; one called by another comes before it.
        for (std::size_t i = functions_.size(); i-- > 0;) {
            if (functions_[i].referenced && !state_.definitions[i]) {
                std::string definition;
                unreached([&] { definition = definitionOf(i, unreachedParameters(i)); });
                state_.definitions[i] = definition;
            }
        }
        std::string text = "#include <traced_string/String.h>\n\n#include <iostream>\n";
        std::string rest;
        if (using_ == Using::kDirective) {
            rest += "using namespace std;\n";
        } else if (using_ == Using::kDeclarations) {
            rest += "using std::cout;\nusing std::endl;\n";
        }
        std::swap(text, rest);
        for (const StructType& type : types_) {
            text += "\nstruct " + type.name + " {\n";
            for (const Member& member : type.members) {
                text += "    " +
                        (member.isString ? std::string("String") : spelling(member.scalar)) + " " +
                        member.name + ";\n";
            }
            text += "};\n";
        }
        for (const ClassType& type : classes_) {
            text += type.text;
            noteClassFeatures(type);
        }
        for (const ObjectFunction& function : objectFunctions_) {
            text += function.text;
        }
        std::string definitions;
        std::string declarations;
        for (std::size_t i = 0; i < functions_.size(); ++i) {
            if (state_.definitions[i]) {
                definitions += "\n" + *state_.definitions[i];
                declarations += functions_[i].signature(true) + ";\n";
            }
        }
        const std::string main = "\nint main() {\n" + text_ + "}\n";
        if (prototypes_ && !declarations.empty()) {
            state_.traits.add(Feature::kDeclaredBeforeDefined);
            text += "\n" + declarations + main + definitions;
        } else {
            text += definitions + main;
        }
        // std::move and std::swap come from <utility>.
        const bool utility = text.find("std::move(") != std::string::npos ||
                             text.find("std::swap(") != std::string::npos;
        return rest + (utility ? "#include <utility>\n" : "") + text;
    }

    // ---- the script's text

    void line(const std::string& statement) {
        if (choices_.chance(6)) {
            indent();
            text_ += "// " + std::string(choices_.oneOf(kCommentWords)) + "\n";
            add(Feature::kLineComment);
        }
        indent();
        text_ += statement;
        if (choices_.chance(5)) {
            text_ += "  // " + std::string(choices_.oneOf(kCommentWords));
            add(Feature::kLineComment);
        }
        text_ += '\n';
    }

    void indent() { text_.append(4 * indent_, ' '); }

    // The space between two tokens: a blank, now and then with a comment in it.
    std::string gap() {
        if (!choices_.chance(3)) {
            return " ";
        }
        add(Feature::kBlockComment);
        return " /* " + std::string(choices_.oneOf(kCommentWords)) + " */ ";
    }

    // `op` with a gap() before and after it, drawn in that order: each draw
    // is a statement of its own, so that a seed gives the same script
    // whichever compiler built the generator (the operands of + are
    // unsequenced).
    std::string around(std::string_view op) {
        std::string text = gap();
        text += op;
        text += gap();
        return text;
    }

    // ---- what the generator knows, and undoing it

    void add(Feature feature) { state_.traits.add(feature); }

    bool live() const { return dead_ == 0; }

    Frame& frame() { return state_.frames.back(); }

    [[noreturn]] static void abandon() { throw Abandoned{}; }

    // Gives up the statement being written unless `condition` holds where the
    // code runs; code that does not run has nothing to keep to.
    void require(bool condition) const {
        if (live() && !condition) {
            abandon();
        }
    }

    // Takes `lines` from the budget if they fit in it.
    bool afford(unsigned lines) {
        if (!live()) {
            return true;
        }
        if (lines > state_.budget) {
            return false;
        }
        state_.budget -= lines;
        if (lines > 0) {
            ++state_.written;
        }
        return true;
    }

    // Takes `lines` from the budget, or gives up the statement.
    void pay(unsigned lines) { require(afford(lines)); }

    // Output that runs and is not a trace line.
    void printed() {
        if (live()) {
            ++state_.written;
        }
    }

    // Runs `write`, which returns whether it wrote something; where it did
    // not, or gave up, undoes everything it did but its choices.
    template <typename Write>
    bool attempt(Write write) {
        State saved = state_;
        std::string text = text_;
        const unsigned indent = indent_;
        const unsigned dead = dead_;
        const std::string declaring = declaring_;
        try {
            if (write()) {
                return true;
            }
        } catch (const Abandoned&) {
        }
        state_ = std::move(saved);
        text_ = std::move(text);
        indent_ = indent;
        dead_ = dead;
        declaring_ = declaring;
        return false;
    }

    // Writes code that does not run: its text stays, what it did does not.
    template <typename Write>
    void unreached(Write write) {
        State saved = state_;
        ++dead_;
        write();
        --dead_;
        state_ = std::move(saved);
    }

    // Writes code that runs only if `runs`.
    template <typename Write>
    void runIf(bool runs, Write write) {
        if (runs) {
            write();
        } else {
            unreached(write);
        }
    }

    // ---- texts, characters, numbers

    Text makeText() {
        TextBuilder builder;
        const unsigned pieces = choices_.chance(8) ? 0 : choices_.between(1, 4);
        for (unsigned i = 0; i < pieces; ++i) {
            if (i > 0 && choices_.chance(6)) {
                builder.split(choices_.chance(50) ? " "
                                                  : "\n" + std::string(4 * (indent_ + 1), ' '));
            }
            addPiece(builder);
        }
        Text text = builder.finish();
        state_.traits.add(text.traits);
        return text;
    }

    void addPiece(TextBuilder& builder) {
        static constexpr std::array<std::string_view, 10> kWords{
            "x", "yz", "abc", "hello", "aaa", "bbb", "String", "cost", "42", "fed"};
        static constexpr std::array<std::string_view, 8> kPunctuation{" ", ", ", "!", ".",
                                                                      "-", ":",  "=", "/*"};
        // An escape: its source and its byte.
        static constexpr std::array<std::pair<std::string_view, std::string_view>, 11> kEscapes{
            {{"\\n", "\n"},
             {"\\t", "\t"},
             {"\\\\", "\\"},
             {"\\\"", "\""},
             {"\\'", "'"},
             {"\\r", "\r"},
             {"\\a", "\a"},
             {"\\b", "\b"},
             {"\\f", "\f"},
             {"\\v", "\v"},
             {"\\?", "?"}}};
        static constexpr std::array<std::string_view, 5> kUtf8{"é", "ü", "中文", "€", "😀"};
        switch (choices_.weighted(std::array<unsigned, 6>{40, 12, 16, 4, 12, 10})) {
            case 0: {
                const std::string_view word = choices_.oneOf(kWords);
                builder.add(word, word);
                break;
            }
            case 1: {
                const std::string_view mark = choices_.oneOf(kPunctuation);
                builder.add(mark, mark);
                break;
            }
            case 2: {
                const auto& [source, byte] = choices_.oneOf(kEscapes);
                builder.add(source, byte);
                builder.add(Feature::kEscape);
                break;
            }
            case 3:
                builder.add("\\0", std::string_view("\0", 1));
                builder.add(Feature::kNulInLiteral);
                break;
            case 4:
                addNumericEscape(builder);
                break;
            default: {
                const std::string_view character = choices_.oneOf(kUtf8);
                builder.add(character, character);
                builder.add(Feature::kUtf8);
                break;
            }
        }
    }

    // An octal escape of one to three digits or a hexadecimal one, of a byte from 1 to 127.
    void addNumericEscape(TextBuilder& builder) {
        const unsigned value = choices_.between(1, 127);
        static constexpr std::string_view kDigits = "0123456789abcdef";
        std::string source = "\\";
        if (choices_.chance(50)) {
            source += 'x';
            if (value >= 16) {
                source += kDigits[value / 16];
            }
            source += kDigits[value % 16];
        } else {
            if (value >= 64) {
                source += kDigits[value / 64];
            }
            if (value >= 8) {
                source += kDigits[value / 8 % 8];
            }
            source += kDigits[value % 8];
        }
        builder.add(source, std::string(1, static_cast<char>(value)));
        builder.add(Feature::kNumericEscape);
    }

    // A text that makes a String of at least one character.
    Text makeNonEmptyText() {
        for (;;) {
            Text text = makeText();
            if (!text.chars().empty()) {
                return text;
            }
        }
    }

    // An index for a String of `length` characters, and what it designates.
    struct Index {
        std::string source;
        unsigned value = 0;         // the unsigned short the subscript receives
        bool isTerminator = false;  // it designates the terminator
    };

    Index makeIndex(unsigned length) {
        // Now and then an int variable's value, if it is an index at all.
        if (choices_.chance(25)) {
            const std::vector<Place> counters = scalarPlaces(false, Scalar::kInt, true);
            if (!counters.empty()) {
                const Place& counter = counters[choices_.below(counters.size())];
                const long long value = state_.scalars[counter.object];
                if (value >= 0 && value <= std::min<long long>(length + 3LL, kMaxLength)) {
                    return indexed(counter.source, length, static_cast<unsigned>(value));
                }
            }
        }
        switch (choices_.weighted(std::array<unsigned, 4>{length > 0 ? 60U : 0U, 16, 16, 8})) {
            case 0: {
                const unsigned index = choices_.below(length);
                return {std::to_string(index), index, false};
            }
            case 1:
                return indexed(std::to_string(length), length, length);
            case 2: {
                // A literal index above 65535 is refused (C++ would wrap it), so none is written.
                const unsigned index = std::min(length + choices_.between(1, 3), kMaxLength);
                return indexed(std::to_string(index), length, index);
            }
            default:
                return indexed(std::to_string(kMaxLength), length, kMaxLength);
        }
    }

    // The index `source`, whose value is `index`, for a String of `length` characters.
    Index indexed(std::string source, unsigned length, unsigned index) {
        noteIndex(length, index);
        return {std::move(source), index, positionOf(length, index) == length};
    }

    void noteIndex(unsigned length, unsigned index) {
        if (index == length) {
            add(Feature::kSubscriptAtLength);
        } else if (index > length) {
            add(index == kMaxLength ? Feature::kSubscript65535 : Feature::kSubscriptAboveLength);
        }
    }

    // The character a subscript of `object` at `index` reads.
    char characterAt(std::size_t object, unsigned index) const {
        const std::string& chars = state_.strings[object];
        const unsigned position = positionOf(lengthOf(chars), index);
        return position < chars.size() ? chars[position] : '\0';
    }

    // Stores `c` where a subscript of `object` at `index` designates.
    void store(std::size_t object, unsigned index, char c) {
        std::string& chars = state_.strings[object];
        const unsigned position = positionOf(lengthOf(chars), index);
        if (position < chars.size()) {
            chars[position] = c;
        }
    }

    // ---- names in scope

    // The variables a name in the current scope can designate: the innermost
    // of each name, but not the one being declared, whose name hides the
    // others in its own initialiser.
    std::vector<const Variable*> visible() {
        std::vector<const Variable*> found;
        std::vector<std::string_view> seen{declaring_};
        const Frame& current = frame();
        for (auto scope = current.scopes.rbegin(); scope != current.scopes.rend(); ++scope) {
            for (const Variable& variable : scope->variables) {
                if (std::find(seen.begin(), seen.end(), variable.name) != seen.end()) {
                    continue;
                }
                seen.push_back(variable.name);
                found.push_back(&variable);
            }
        }
        return found;
    }

    // `variable`'s element `k`, as the source names it: by a number, or now
    // and then by an int variable that holds it.
    std::string elementOf(const Variable& variable, unsigned k,
                          const std::vector<const Variable*>& names) {
        for (const Variable* counter : names) {
            if (counter->kind == Kind::kScalar && counter->scalar == Scalar::kInt &&
                state_.scalars[counter->objects[0]] == k && choices_.chance(50)) {
                return variable.name + "[" + counter->name + "]";
            }
        }
        return variable.name + "[" + std::to_string(k) + "]";
    }

    // The Strings in scope, one group for each variable: itself, its String
    // members, its elements or their String members.
    std::vector<std::vector<Place>> stringGroups(bool writableOnly) {
        std::vector<std::vector<Place>> groups;
        const std::vector<const Variable*> names = visible();
        for (const Variable* variable : names) {
            if (writableOnly && variable->isConst) {
                continue;
            }
            std::vector<Place> places;
            switch (variable->kind) {
                case Kind::kString:
                    places.push_back({variable->name, variable->objects[0], variable->isConst});
                    break;
                case Kind::kStringArray:
                    for (unsigned k = 0; k < variable->count; ++k) {
                        places.push_back(
                            {elementOf(*variable, k, names), variable->objects[k], false});
                    }
                    break;
                case Kind::kStruct:
                case Kind::kStructArray: {
                    const StructType& type = types_[variable->type];
                    for (unsigned k = 0; k < variable->count; ++k) {
                        const std::string element = variable->kind == Kind::kStruct
                                                        ? variable->name
                                                        : elementOf(*variable, k, names);
                        for (std::size_t m = 0; m < type.members.size(); ++m) {
                            if (type.members[m].isString) {
                                places.push_back({element + "." + type.members[m].name,
                                                  variable->objects[k * type.members.size() + m],
                                                  false});
                            }
                        }
                    }
                    break;
                }
                case Kind::kObject:
                case Kind::kObjectArray: {
                    // The public Strings of objects of the program's own classes.
                    const ClassType& type = classes_[variable->type];
                    for (unsigned k = 0; k < variable->count; ++k) {
                        const std::string element = variable->kind == Kind::kObject
                                                        ? variable->name
                                                        : elementOf(*variable, k, names);
                        for (std::size_t l = 0; l < type.leaves.size(); ++l) {
                            if (type.leaves[l].isString && type.leaves[l].isPublic) {
                                places.push_back({element + "." + type.leaves[l].path,
                                                  variable->objects[k * type.leaves.size() + l],
                                                  variable->isConst});
                            }
                        }
                    }
                    break;
                }
                default:
                    break;
            }
            if (!places.empty()) {
                groups.push_back(std::move(places));
            }
        }
        return groups;
    }

    // A String in scope, or none.
    std::optional<Place> anyString(bool writableOnly = false) {
        const std::vector<std::vector<Place>> groups = stringGroups(writableOnly);
        if (groups.empty()) {
            return std::nullopt;
        }
        const std::vector<Place>& group = groups[choices_.below(groups.size())];
        return group[choices_.below(group.size())];
    }

    bool hasString(bool writableOnly = false) { return !stringGroups(writableOnly).empty(); }

    // The scalars in scope of `type` (of any type if `any`): variables and
    // struct members, only variables if `variablesOnly`.
    std::vector<Place> scalarPlaces(bool any, Scalar type, bool variablesOnly = false,
                                    bool writableOnly = false) {
        std::vector<Place> places;
        const std::vector<const Variable*> names = visible();
        for (const Variable* variable : names) {
            if (variable->kind == Kind::kScalar) {
                if ((any || variable->scalar == type) && !(writableOnly && variable->isConst)) {
                    places.push_back({variable->name, variable->objects[0], variable->isConst,
                                      variable->scalar});
                }
                continue;
            }
            if (!variablesOnly &&
                (variable->kind == Kind::kObject || variable->kind == Kind::kObjectArray)) {
                // Public scalars of objects, those that have a value.
                const ClassType& owner = classes_[variable->type];
                for (unsigned k = 0; k < variable->count; ++k) {
                    const std::string element = variable->kind == Kind::kObject
                                                    ? variable->name
                                                    : elementOf(*variable, k, names);
                    for (std::size_t l = 0; l < owner.leaves.size(); ++l) {
                        const Leaf& leaf = owner.leaves[l];
                        const std::size_t object = variable->objects[k * owner.leaves.size() + l];
                        if (!leaf.isString && leaf.isPublic && (any || leaf.scalar == type) &&
                            state_.scalars[object] != kIndeterminate &&
                            !(writableOnly && variable->isConst)) {
                            places.push_back({element + "." + leaf.path, object, variable->isConst,
                                              leaf.scalar});
                        }
                    }
                }
                continue;
            }
            if (variablesOnly ||
                (variable->kind != Kind::kStruct && variable->kind != Kind::kStructArray)) {
                continue;
            }
            const StructType& structType = types_[variable->type];
            for (unsigned k = 0; k < variable->count; ++k) {
                const std::string element = variable->kind == Kind::kStruct
                                                ? variable->name
                                                : elementOf(*variable, k, names);
                for (std::size_t m = 0; m < structType.members.size(); ++m) {
                    const Member& member = structType.members[m];
                    if (!member.isString && (any || member.scalar == type)) {
                        places.push_back({element + "." + member.name,
                                          variable->objects[k * structType.members.size() + m],
                                          false, member.scalar});
                    }
                }
            }
        }
        return places;
    }

    // The structs in scope of type `type` (of any type if `any`): variables and elements.
    std::vector<StructPlace> structPlaces(bool any, std::size_t type) {
        std::vector<StructPlace> places;
        const std::vector<const Variable*> names = visible();
        for (const Variable* variable : names) {
            if ((variable->kind != Kind::kStruct && variable->kind != Kind::kStructArray) ||
                (!any && variable->type != type)) {
                continue;
            }
            const std::size_t members = types_[variable->type].members.size();
            for (unsigned k = 0; k < variable->count; ++k) {
                StructPlace place;
                place.source = variable->kind == Kind::kStruct ? variable->name
                                                               : elementOf(*variable, k, names);
                place.type = variable->type;
                const auto first = static_cast<std::ptrdiff_t>(k * members);
                place.objects.assign(
                    variable->objects.begin() + first,
                    variable->objects.begin() + first + static_cast<std::ptrdiff_t>(members));
                places.push_back(std::move(place));
            }
        }
        return places;
    }

    bool inScope(std::string_view name) {
        const Frame& current = frame();
        return std::any_of(current.scopes.begin(), current.scopes.end(),
                           [name](const Scope& scope) { return declaredIn(scope, name); });
    }

    static bool declaredIn(const Scope& scope, std::string_view name) {
        return std::any_of(scope.variables.begin(), scope.variables.end(),
                           [name](const Variable& variable) { return variable.name == name; });
    }

    // Whether declaring `name` in the current scope would declare it again.
    bool takenHere(std::string_view name) {
        const std::vector<Scope>& scopes = frame().scopes;
        return declaredIn(scopes.back(), name) || (scopes.back().joinsOuter && scopes.size() > 1 &&
                                                   declaredIn(scopes[scopes.size() - 2], name));
    }

    // A name from `pool` to declare in the current scope: in a block, now and
    // then one that hides an outer one; otherwise one not in scope. Nothing if
    // every name is taken.
    template <std::size_t count>
    std::optional<std::string> freshName(const std::array<std::string_view, count>& pool) {
        const Frame& current = frame();
        const std::size_t own = current.function ? 2 : 1;  // the scopes a name cannot hide in
        const bool hide = current.scopes.size() > own && choices_.chance(30);
        const unsigned start = choices_.below(count);
        for (const bool hiding : {hide, false}) {
            for (std::size_t i = 0; i < count; ++i) {
                const std::string_view name = pool[(start + i) % count];
                if (!takenHere(name) && inScope(name) == hiding) {
                    return std::string(name);
                }
            }
        }
        return std::nullopt;
    }

    std::size_t newString(std::string chars) {
        state_.strings.push_back(std::move(chars));
        return state_.strings.size() - 1;
    }

    std::size_t newScalar(long long value) {
        state_.scalars.push_back(value);
        return state_.scalars.size() - 1;
    }

    // The Strings `variable` owns, each destroyed with it.
    unsigned ownedStrings(const Variable& variable) const {
        switch (variable.kind) {
            case Kind::kString:
                return variable.isReference ? 0 : 1;
            case Kind::kStringArray:
                return variable.count;
            case Kind::kStruct:
            case Kind::kStructArray:
                return variable.count * types_[variable.type].strings();
            default:
                return 0;  // an object's death is taken from the budget as it is declared
        }
    }

    void declare(Variable variable) {
        if (inScope(variable.name)) {
            add(Feature::kHiddenName);
        }
        const unsigned owned = ownedStrings(variable);
        if (live() && owned > 0) {
            state_.budget -= std::min(state_.budget, owned);  // their destruction
            ++state_.written;
        }
        frame().scopes.back().variables.push_back(std::move(variable));
    }

    void declareString(std::string name, bool isConst, std::string chars) {
        Variable variable;
        variable.name = std::move(name);
        variable.isConst = isConst;
        variable.objects = {newString(std::move(chars))};
        declare(std::move(variable));
    }

    void declareScalar(std::string name, Scalar type, long long value) {
        Variable variable;
        variable.name = std::move(name);
        variable.kind = Kind::kScalar;
        variable.scalar = type;
        variable.objects = {newScalar(value)};
        declare(std::move(variable));
    }

    // The variable `name` designates in the current scope.
    const Variable& lookUp(std::string_view name) {
        for (const Variable* variable : visible()) {
            if (variable->name == name) {
                return *variable;
            }
        }
        abandon();
    }

    // ---- String expressions

    Expression named(const Place& place) {
        Expression expression;
        expression.source = place.source;
        expression.chars = state_.strings[place.object];
        expression.object = place.object;
        expression.isConst = place.isConst;
        return expression;
    }

    Expression converted(const Text& text) {
        Expression expression;
        expression.source = text.source;
        expression.chars = text.chars();
        expression.lines = 2;
        expression.writes = true;
        expression.isText = true;
        return expression;
    }

    // `name(argument)` or `name{argument}`.
    std::string initialised(const std::string& name, const std::string& argument, bool braced) {
        if (braced) {
            add(Feature::kBraces);
        }
        return braced ? name + "{" + argument + "}" : name + "(" + argument + ")";
    }

    // A temporary String made by a cast: `String("text")`, `String(b)`,
    // `String(5)` or `String()`, in parentheses or braces.
    Expression makeCast() {
        Expression cast;
        std::string argument;
        cast.lines = 2;
        switch (choices_.weighted(std::array<unsigned, 4>{25, hasString() ? 25U : 0U, 25, 25})) {
            case 0: {
                const Text text = makeText();
                argument = text.source;
                cast.chars = text.chars();
                break;
            }
            case 1: {
                const Expression copied = named(*anyString());
                argument = copied.source;
                cast.chars = copied.chars;
                cast.lines += lengthOf(copied.chars);
                break;
            }
            case 2:
                cast.chars.assign(choices_.between(1, 20), '\0');
                argument = std::to_string(cast.chars.size());
                break;
            default:
                break;
        }
        cast.source = initialised("String", argument, choices_.chance(40));
        cast.writes = true;
        cast.prvalue = true;
        add(Feature::kCast);
        return cast;
    }

    // The left operand of a sum: a String in scope, a sum, a cast, a call.
    Expression makeLeftOperand(unsigned depth) {
        const bool named = hasString();
        switch (choices_.weighted(std::array<unsigned, 4>{named ? 55U : 0U, depth > 0 ? 35U : 0U,
                                                          10, callable(kStringValued) ? 8U : 0U})) {
            case 0:
                return this->named(*anyString());
            case 1:
                return makeSum(depth - 1);
            case 2:
                return makeCast();
            default:
                return makeStringCall(kStringValued, false);
        }
    }

    // A sum of Strings and texts, `depth` levels of nested sums at most.
    Expression makeSum(unsigned depth) {
        Expression left = makeLeftOperand(depth);
        Expression right;
        switch (choices_.weighted(
            std::array<unsigned, 6>{hasString() ? 40U : 0U, 37, depth > 0 ? 15U : 0U, 8,
                                    callable(kStringValued) ? 8U : 0U, hasString() ? 3U : 0U})) {
            case 0:
                right = named(*anyString());
                break;
            case 1:
                right = converted(makeText());
                break;
            case 2:
                right = makeSum(depth - 1);
                right.source = "(" + right.source + ")";
                break;
            case 3:
                right = makeCast();
                break;
            case 4:
                right = makeStringCall(kStringValued, false);
                break;
            default:
                right = makeConditional();
                break;
        }
        if (left.isSum && right.isSum && choices_.chance(50)) {
            left.source = "(" + left.source + ")";
        }
        Expression sum;
        sum.source = left.source + around("+") + right.source;
        sum.chars = joined(left.chars, right.chars);
        sum.lines = left.lines + right.lines +
                    combiningLines(lengthOf(left.chars), lengthOf(right.chars)) + 1;
        sum.isSum = true;
        sum.writes = true;
        sum.prvalue = true;
        sum.simple = false;
        if (left.isSum) {
            add(Feature::kChain);
        }
        if (left.writes && right.writes) {
            add(Feature::kBothOperandsCall);
            orderMatters();
        }
        return sum;
    }

    // The trace of what runs depends on the order of evaluation.
    void orderMatters() {
        if (live()) {
            state_.traits.operandOrderMatters = true;
        }
    }

    // A String operand of = or +=: a name, a text, a sum, a cast, a call, a
    // choice between two, or the target itself. Calls that change Strings are
    // allowed: nothing else in the statement reads a String before they run.
    Expression makeOperand(const std::optional<Place>& self) {
        const bool named = hasString();
        switch (choices_.weighted(
            std::array<unsigned, 7>{named ? 30U : 0U, 26, named ? 18U : 0U, 7, self ? 11U : 0U,
                                    callable(kStringValued, true) ? 10U : 0U, named ? 4U : 0U})) {
            case 0:
                return this->named(*anyString());
            case 1:
                return converted(makeText());
            case 2:
                return makeSum(2);
            case 3:
                return makeCast();
            case 4:
                return this->named(*self);
            case 5:
                return makeStringCall(kStringValued, true);
            default:
                return makeConditional();
        }
    }

    // A String that makes a new one: a text, a sum, a cast, a call returning a
    // String, or a choice giving a new one.
    Expression makeNewString(bool mutating) {
        const bool named = hasString();
        switch (choices_.weighted(std::array<unsigned, 5>{
            30, named ? 30U : 0U, 15, callable(kByValue, mutating) ? 20U : 0U, named ? 5U : 0U})) {
            case 0:
                return converted(makeText());
            case 1:
                return makeSum(1);
            case 2:
                return makeCast();
            case 3:
                return makeStringCall(kByValue, mutating);
            default:
                return makeConditional(true);
        }
    }

    // `(condition ? x : y)`: `side(0)` makes x and `side(1)` y, each an
    // operand and its text, but only the one the condition chooses runs. The
    // result is that one, with the condition's lines and writes.
    template <typename Side>
    Expression conditional(const Expression& condition, Side side) {
        const bool first = condition.number != 0;
        Expression chosen;
        std::string sides[2];
        for (int k = 0; k < 2; ++k) {
            const bool runs = first == (k == 0);
            runIf(runs, [&] {
                auto [operand, text] = side(k);
                sides[k] = std::move(text);
                if (runs) {
                    chosen = std::move(operand);
                }
            });
        }
        Expression result = chosen;
        result.source = "(" + condition.source + " ? " + sides[0] + " : " + sides[1] + ")";
        result.lines += condition.lines;
        result.writes = result.writes || condition.writes;
        result.simple = true;
        add(Feature::kConditional);
        return result;
    }

    // `(condition ? x : y)` between two Strings: the String chosen, or, with a
    // text or a cast on one side, a new String. Only one of x and y runs.
    Expression makeConditional(bool mustBeNew = false) {
        const Expression condition = makeCondition(false);
        const std::size_t form =
            choices_.weighted(std::array<unsigned, 3>{mustBeNew ? 0U : 50U, 25, 25});
        const bool otherFirst = choices_.chance(50);
        bool anyConst = false;
        Expression result = conditional(condition, [&](int side) {
            const bool isOther = form != 0 && (side == 0) == otherFirst;
            Expression operand;
            if (!isOther) {
                const Place place = *anyString();
                operand = named(place);
                anyConst = anyConst || place.isConst;
            } else if (form == 1) {
                operand = converted(makeText());
            } else {
                operand = makeCast();
            }
            return std::make_pair(operand, operand.source);
        });
        result.isSum = false;
        if (form == 0) {
            result.isConst = anyConst;
        } else if (!result.prvalue) {
            // The String chosen, or the text converted, becomes the new String.
            result.lines = condition.lines + (result.isText ? 2 : 2 + lengthOf(result.chars));
            result.writes = true;
            result.prvalue = true;
            result.isText = false;
            result.object.reset();
        }
        return result;
    }

    // ---- scalar expressions

    static Expression number(long long value, std::string source) {
        Expression expression;
        expression.source = std::move(source);
        expression.number = value;
        return expression;
    }

    static std::string operand(const Expression& expression) {
        return expression.simple ? expression.source : "(" + expression.source + ")";
    }

    Expression scalarNamed(const Place& place) {
        return number(state_.scalars[place.object], place.source);
    }

    // `name[index]` read in an expression, for a char.
    Expression subscriptValue() {
        const Place place = *anyString();
        const Index index = makeIndex(lengthOf(state_.strings[place.object]));
        Expression read = number(valueOf(characterAt(place.object, index.value)),
                                 place.source + "[" + index.source + "]");
        read.lines = 1;
        read.writes = true;
        add(place.isConst ? Feature::kConstSubscript : Feature::kSubscriptRead);
        add(Feature::kSubscriptInExpression);
        return read;
    }

    // A char: a literal, a variable, a subscript, a call. `quiet` ones write nothing.
    Expression makeChar(bool quiet) {
        const std::vector<Place> places = scalarPlaces(false, Scalar::kChar);
        switch (choices_.weighted(
            std::array<unsigned, 4>{30, places.empty() ? 0U : 30U, !quiet && hasString() ? 30U : 0U,
                                    !quiet && callable(Scalar::kChar) ? 10U : 0U})) {
            case 0: {
                const Character& character = choices_.oneOf(kCharacters);
                return number(valueOf(character.value), std::string(character.source));
            }
            case 1:
                return scalarNamed(places[choices_.below(places.size())]);
            case 2:
                return subscriptValue();
            default:
                return makeScalarCall(Scalar::kChar);
        }
    }

    // An int: literals, int variables, lengths, chars and unsigned shorts,
    // arithmetic, calls, a choice between two. `quiet` ones write nothing.
    Expression makeInt(unsigned depth, bool quiet) {
        const std::vector<Place> ints = scalarPlaces(false, Scalar::kInt);
        const std::vector<Place> others = scalarPlaces(true, Scalar::kInt);
        switch (choices_.weighted(std::array<unsigned, 8>{
            25, ints.empty() ? 0U : 25U, hasString() ? 10U : 0U, others.empty() ? 0U : 6U,
            !quiet && hasString() ? 5U : 0U, depth > 0 ? 22U : 0U,
            !quiet && callable(Scalar::kInt) ? 8U : 0U, depth > 0 ? 3U : 0U})) {
            case 0: {
                const long long value =
                    choices_.chance(90) ? choices_.below(10) : choices_.below(200);
                return number(value, std::to_string(value));
            }
            case 1:
                return scalarNamed(ints[choices_.below(ints.size())]);
            case 2: {
                const Place place = *anyString();
                add(Feature::kGetLength);
                return number(static_cast<long long>(state_.strings[place.object].size()),
                              place.source + ".getLength()");
            }
            case 3: {
                // A scalar of another type, as an int: only a char that is ASCII.
                const Place& place = others[choices_.below(others.size())];
                const long long value = state_.scalars[place.object];
                if (place.scalar == Scalar::kChar && value < 0) {
                    return number(1, "1");
                }
                return scalarNamed(place);
            }
            case 4: {
                Expression read = subscriptValue();
                if (read.number < 0) {
                    // Not a byte of UTF-8 as a number: its sign depends on the platform.
                    read.source = "(" + read.source + " != 0)";
                    read.number = 1;
                }
                return read;
            }
            case 5:
                return makeArithmetic(depth, quiet);
            case 6:
                return makeScalarCall(Scalar::kInt);
            default:
                return makeScalarConditional(Scalar::kInt, depth, quiet);
        }
    }

    // `left op right`, or `-operand`, whose value is an int in range.
    Expression makeArithmetic(unsigned depth, bool quiet) {
        if (choices_.chance(8)) {
            const Expression negated = makeInt(depth - 1, quiet);
            Expression result = negated;
            result.source = "-" + operand(negated);
            result.number = -negated.number;
            result.simple = false;
            add(Feature::kArithmetic);
            return result;
        }
        static constexpr std::array<std::string_view, 5> kOperators{"+", "-", "*", "/", "%"};
        const Expression left = makeInt(depth - 1, quiet);
        // Operands that both write would make the trace depend on their order.
        const Expression right = makeInt(depth - 1, quiet || left.writes);
        std::size_t op = choices_.below(kOperators.size());
        long long value = 0;
        bool fits = false;
        for (int tries = 0; tries < 5 && !fits; ++tries) {
            if (tries > 0) {
                op = (op + 1) % kOperators.size();
            }
            if (op >= 3 && right.number == 0) {
                continue;
            }
            value = op == 0   ? left.number + right.number
                    : op == 1 ? left.number - right.number
                    : op == 2 ? left.number * right.number
                    : op == 3 ? left.number / right.number
                              : left.number % right.number;
            fits = value >= -kLargestNumber && value <= kLargestNumber;
        }
        require(fits);
        Expression result;
        result.source = operand(left) + " " + std::string(kOperators[op]) + " " + operand(right);
        result.number = value;
        result.lines = left.lines + right.lines;
        result.writes = left.writes || right.writes;
        result.simple = false;
        add(op >= 3 ? Feature::kDivision : Feature::kArithmetic);
        return result;
    }

    // `(condition ? x : y)` between two scalars of `type`: only one of them runs.
    Expression makeScalarConditional(Scalar type, unsigned depth, bool quiet) {
        const Expression condition = makeCondition(quiet);
        return conditional(condition, [&](int /*side*/) {
            const Expression operand =
                type == Scalar::kInt ? makeInt(depth - 1, quiet) : makeBool(depth - 1, quiet);
            return std::make_pair(operand, this->operand(operand));
        });
    }

    // A bool: literals, variables, comparisons, logic, calls.
    Expression makeBool(unsigned depth, bool quiet) {
        const std::vector<Place> bools = scalarPlaces(false, Scalar::kBool);
        switch (choices_.weighted(
            std::array<unsigned, 6>{8, bools.empty() ? 0U : 20U, 40, 10, depth > 0 ? 14U : 0U,
                                    !quiet && callable(Scalar::kBool) ? 8U : 0U})) {
            case 0:
                return choices_.chance(50) ? number(1, "true") : number(0, "false");
            case 1:
                return scalarNamed(bools[choices_.below(bools.size())]);
            case 2:
                return makeComparison(depth, quiet);
            case 3: {
                const Expression negated = makeBool(depth > 0 ? depth - 1 : 0, quiet);
                Expression result = negated;
                result.source = "!" + operand(negated);
                result.number = negated.number != 0 ? 0 : 1;
                result.simple = false;
                add(Feature::kLogic);
                return result;
            }
            case 4: {
                // && and || evaluate their right operand only where the left one does not decide.
                const bool both = choices_.chance(50);
                const Expression left = makeBool(depth - 1, quiet);
                const bool decided = both ? left.number == 0 : left.number != 0;
                Expression right;
                runIf(!decided, [&] { right = makeBool(depth - 1, quiet); });
                Expression result;
                result.source = operand(left) + (both ? " && " : " || ") + operand(right);
                result.number = both ? (left.number != 0 && right.number != 0)
                                     : (left.number != 0 || right.number != 0);
                if (decided) {
                    result.number = both ? 0 : 1;
                }
                result.lines = left.lines + (decided ? 0 : right.lines);
                result.writes = left.writes || (!decided && right.writes);
                result.simple = false;
                add(Feature::kLogic);
                return result;
            }
            default:
                return makeScalarCall(Scalar::kBool);
        }
    }

    // A comparison of two ints, or of a char with a character literal.
    Expression makeComparison(unsigned depth, bool quiet) {
        static constexpr std::array<std::string_view, 6> kOperators{"<",  "<=", ">",
                                                                    ">=", "==", "!="};
        Expression left;
        Expression right;
        std::size_t op = 0;
        if (choices_.chance(30)) {
            left = makeChar(quiet);
            const Character& character = choices_.oneOf(kCharacters);
            right = number(valueOf(character.value), std::string(character.source));
            // Only == and != where the char may be a byte of UTF-8.
            op = left.number < 0 ? 4 + choices_.below(2) : choices_.below(kOperators.size());
        } else {
            left = makeInt(depth > 0 ? depth - 1 : 0, quiet);
            right = makeInt(depth > 0 ? depth - 1 : 0, quiet || left.writes);
            op = choices_.below(kOperators.size());
        }
        const long long a = left.number;
        const long long b = right.number;
        const bool holds = op == 0   ? a < b
                           : op == 1 ? a <= b
                           : op == 2 ? a > b
                           : op == 3 ? a >= b
                           : op == 4 ? a == b
                                     : a != b;
        Expression result;
        result.source = operand(left) + " " + std::string(kOperators[op]) + " " + operand(right);
        result.number = holds ? 1 : 0;
        result.lines = left.lines + right.lines;
        result.writes = left.writes || right.writes;
        result.simple = false;
        add(Feature::kComparison);
        return result;
    }

    // A condition for an if or a loop: a bool, now and then an int.
    Expression makeCondition(bool quiet) {
        if (choices_.chance(10)) {
            return makeInt(1, quiet);
        }
        return makeBool(2, quiet);
    }

    Expression makeScalar(Scalar type, bool quiet) {
        switch (type) {
            case Scalar::kInt:
                return makeInt(2, quiet);
            case Scalar::kBool:
                return makeBool(2, quiet);
            case Scalar::kChar:
                return makeChar(quiet);
            default: {
                const std::vector<Place> places = scalarPlaces(false, Scalar::kUnsignedShort);
                switch (choices_.weighted(std::array<unsigned, 3>{30, places.empty() ? 0U : 35U,
                                                                  hasString() ? 35U : 0U})) {
                    case 0: {
                        const long long value = choices_.below(100);
                        return number(value, std::to_string(value));
                    }
                    case 1:
                        return scalarNamed(places[choices_.below(places.size())]);
                    default: {
                        const Place place = *anyString();
                        add(Feature::kGetLength);
                        return number(static_cast<long long>(state_.strings[place.object].size()),
                                      place.source + ".getLength()");
                    }
                }
            }
        }
    }

    // An expression that initialises or is assigned to a scalar of `type`, and
    // the value it gives it: one of the type, or an int that converts.
    Expression makeScalarFor(Scalar type, bool quiet) {
        if ((type == Scalar::kChar || type == Scalar::kUnsignedShort) && choices_.chance(30)) {
            // Quiet, as it may be dropped.
            Expression converted = makeInt(1, true);
            if (type == Scalar::kUnsignedShort ||
                (converted.number >= 0 && converted.number < 128)) {
                converted.number = convertedTo(type, converted.number);
                return converted;
            }
        }
        Expression expression = makeScalar(type, quiet);
        expression.number = convertedTo(type, expression.number);
        return expression;
    }

    // ---- calls

    // What a call is written for.
    enum Want { kAnything, kStringValued, kByValue, kWritable, kScalarValued };

    // The functions the code being written may call for `want`: main any, a
    // function only those before it (no function calls itself but the
    // recursive ones, in their fixed shapes); those that can change their
    // arguments only where `mutating`, as nothing else in the statement
    // reads a String before they run; and only those whose String&
    // parameters can be given a String.
    std::vector<std::size_t> callees(Want want, bool mutating, Scalar scalar = Scalar::kInt) {
        std::vector<std::size_t> found;
        const std::size_t end = frame().function ? *frame().function : functions_.size();
        const bool writable = hasString(true);
        for (std::size_t i = 0; i < end; ++i) {
            const Function& function = functions_[i];
            const bool wanted =
                want == kAnything ||
                (want == kStringValued &&
                 (function.result == Result::kString || function.result == Result::kReference ||
                  function.result == Result::kConstReference)) ||
                (want == kByValue && function.result == Result::kString) ||
                (want == kWritable && function.result == Result::kReference) ||
                (want == kScalarValued && function.result == Result::kScalar &&
                 function.scalar == scalar);
            if (wanted && (mutating || !function.mutates()) && (writable || !function.mutates())) {
                found.push_back(i);
            }
        }
        return found;
    }

    bool callable(Want want, bool mutating = false) { return !callees(want, mutating).empty(); }

    bool callable(Scalar type) { return !callees(kScalarValued, false, type).empty(); }

    Expression makeStringCall(Want want, bool mutating) {
        const std::vector<std::size_t> found = callees(want, mutating);
        return makeCall(found[choices_.below(found.size())]);
    }

    Expression makeScalarCall(Scalar type) {
        const std::vector<std::size_t> found = callees(kScalarValued, false, type);
        return makeCall(found[choices_.below(found.size())]);
    }

    // An argument for a String or const String& parameter: a String in scope,
    // a text, a new String, a call.
    Expression stringArgument() {
        const bool named = hasString();
        switch (choices_.weighted(
            std::array<unsigned, 4>{named ? 45U : 0U, 25, 22, callable(kStringValued) ? 8U : 0U})) {
            case 0:
                return this->named(*anyString());
            case 1:
                return converted(makeText());
            case 2:
                return makeNewString(false);
            default:
                return makeStringCall(kStringValued, false);
        }
    }

    // The int a recursive function counts down from: small, so that the
    // recursion and its trace stay short.
    Expression recursionCount(const Function& function) {
        const long long most = function.recursion == Recursion::kSum ? 8 : 4;
        add(Feature::kRecursion);
        if (choices_.chance(40)) {
            std::vector<Place> counts;
            for (const Place& place : scalarPlaces(false, Scalar::kInt, true)) {
                const long long value = state_.scalars[place.object];
                if (value >= 0 && value <= most) {
                    counts.push_back(place);
                }
            }
            if (!counts.empty()) {
                return scalarNamed(counts[choices_.below(counts.size())]);
            }
        }
        const long long value = choices_.below(static_cast<std::size_t>(most) + 1);
        return number(value, std::to_string(value));
    }

    // The String a named expression designates.
    static std::optional<Place> placeOfExpression(const Expression& expression) {
        return Place{expression.source, expression.object.value_or(0), expression.isConst};
    }

    // `std::move(place)`: the String as an rvalue, which String's copies take,
    // as it has no moves.
    Expression moved(const Place& place) {
        Expression expression = named(place);
        expression.source = "std::move(" + place.source + ")";
        add(Feature::kStringMoved);
        return expression;
    }

    // Binds `parameter`, left out of a call, to its default argument, made
    // at the call.
    void bindDefault(const Parameter& parameter, Variable& bound,
                     std::vector<std::size_t>& temporaries, unsigned& lines) {
        add(Feature::kDefaultArgument);
        if (parameter.passing == Passing::kScalar) {
            bound.kind = Kind::kScalar;
            bound.scalar = parameter.scalar;
            bound.objects = {newScalar(convertedTo(parameter.scalar, parameter.defaultNumber))};
            return;
        }
        bound.objects = {newString(parameter.defaultChars)};
        lines += 2;  // made and destroyed
        if (parameter.passing != Passing::kValue) {
            temporaries.push_back(bound.objects[0]);
            bound.isReference = true;
            bound.isConst = parameter.passing == Passing::kConstReference;
        }
    }

    // What a call returned.
    struct Outcome {
        std::string chars;
        long long number = 0;
        std::optional<std::size_t> object;
    };

    // How many arguments a call of `parameters` gives: now and then it leaves
    // out some of those with defaults.
    std::size_t argumentsGiven(const std::vector<Parameter>& parameters) {
        const std::size_t defaulted = defaultedCount(parameters);
        const std::size_t leftOut = defaulted > 0 && choices_.chance(60)
                                        ? choices_.between(1, static_cast<unsigned>(defaulted))
                                        : 0;
        return parameters.size() - leftOut;
    }

    // A call of function `index` with arguments for its parameters; it runs
    // where the code runs.
    Expression makeCall(std::size_t index) {
        Function& function = functions_[index];
        function.referenced = true;
        std::vector<Variable> parameters;
        std::vector<std::size_t> temporaries;  // Strings that die at the end of the statement
        Expression call;
        std::string arguments;
        unsigned writing = 0;  // arguments whose evaluation writes
        const std::size_t given = argumentsGiven(function.parameters);
        for (std::size_t p = 0; p < function.parameters.size(); ++p) {
            const Parameter& parameter = function.parameters[p];
            Variable bound;
            bound.name = parameter.name;
            if (p >= given) {
                bindDefault(parameter, bound, temporaries, call.lines);
                writing += parameter.passing == Passing::kScalar ? 0 : 1;
                parameters.push_back(std::move(bound));
                continue;
            }
            Expression argument;
            bool writes = false;
            switch (parameter.passing) {
                case Passing::kRvalue: {
                    // A String given by std::move, or a temporary, bound to the parameter.
                    const std::optional<Place> place =
                        choices_.chance(45) ? anyString(true) : std::nullopt;
                    if (place) {
                        argument = moved(*place);
                        bound.objects = {place->object};
                    } else {
                        // Not a choice between a const String and a text, whose
                        // result is a const String, which no String&& binds to.
                        switch (choices_.weighted(
                            std::array<unsigned, 4>{30, 30, 20, callable(kByValue) ? 20U : 0U})) {
                            case 0:
                                argument = converted(makeText());
                                break;
                            case 1:
                                argument = makeSum(1);
                                break;
                            case 2:
                                argument = makeCast();
                                break;
                            default:
                                argument = makeStringCall(kByValue, false);
                                break;
                        }
                        bound.objects = {newString(argument.chars)};
                        temporaries.push_back(bound.objects[0]);
                        call.lines += argument.lines;
                        writes = argument.writes;
                    }
                    bound.isReference = true;
                    add(Feature::kRvalueReferenceParameter);
                    break;
                }
                case Passing::kValue:
                    argument =
                        choices_.chance(12) && hasString() ? moved(*anyString()) : stringArgument();
                    bound.objects = {newString(argument.chars)};
                    // A String in scope is copied, a text converted, a new String built in place.
                    call.lines +=
                        argument.lines + (argument.object ? 2 + lengthOf(argument.chars) : 0);
                    writes = true;
                    add(Feature::kByValueParameter);
                    break;
                case Passing::kConstReference:
                    argument = stringArgument();
                    if (argument.object) {
                        bound.objects = {*argument.object};
                        if (argument.refersToTemporary) {
                            temporaries.push_back(*argument.object);
                        }
                    } else {
                        bound.objects = {newString(argument.chars)};
                        temporaries.push_back(bound.objects[0]);
                    }
                    bound.isConst = true;
                    bound.isReference = true;
                    call.lines += argument.lines;
                    writes = argument.writes;
                    add(Feature::kConstReferenceParameter);
                    break;
                case Passing::kReference: {
                    const std::optional<Place> place = anyString(true);
                    argument = named(*place);
                    bound.objects = {place->object};
                    bound.isReference = true;
                    add(Feature::kReferenceParameter);
                    break;
                }
                default:
                    argument = function.recursion != Recursion::kNone
                                   ? recursionCount(function)
                                   : makeScalarFor(parameter.scalar, false);
                    bound.kind = Kind::kScalar;
                    bound.scalar = parameter.scalar;
                    bound.objects = {newScalar(argument.number)};
                    call.lines += argument.lines;
                    writes = argument.writes;
                    add(Feature::kScalarParameter);
                    break;
            }
            arguments += (arguments.empty() ? "" : ", ") + argument.source;
            writing += writes ? 1 : 0;
            parameters.push_back(std::move(bound));
        }
        if (writing >= 2) {
            add(Feature::kTwoCallingArguments);
            orderMatters();
        }
        call.source = function.name + "(" + arguments + ")";
        call.writes = writing > 0;
        const unsigned long before = state_.written;
        const Outcome outcome =
            live() ? run(index, std::move(parameters)) : unreachedOutcome(function, parameters);
        call.writes = call.writes || state_.written != before;
        switch (function.result) {
            case Result::kString:
                call.chars = outcome.chars;
                call.lines += 1;  // the result's destruction
                call.writes = true;
                call.prvalue = true;
                break;
            case Result::kReference:
            case Result::kConstReference:
                call.object = outcome.object;
                call.chars = state_.strings[*outcome.object];
                call.isConst = function.result == Result::kConstReference;
                call.refersToTemporary = std::find(temporaries.begin(), temporaries.end(),
                                                   *outcome.object) != temporaries.end();
                break;
            case Result::kScalar:
                call.number = outcome.number;
                break;
            default:
                add(Feature::kVoidFunction);
                break;
        }
        return call;
    }

    // Runs function `index` with `parameters` bound, writing its body again
    // from its choices: the call fails unless the body comes out as before.
    Outcome run(std::size_t index, std::vector<Variable> parameters) {
        const Function& function = functions_[index];
        Outcome outcome;
        std::string definition;
        if (function.recursion != Recursion::kNone) {
            definition = recursiveDefinition(function);
            outcome = recursiveOutcome(function, parameters);
        } else {
            definition = definitionOf(index, std::move(parameters), &outcome);
        }
        std::optional<std::string>& recorded = state_.definitions[index];
        require(!recorded || *recorded == definition);
        recorded = definition;
        return outcome;
    }

    // What a call that does not run stands for: an empty String, 0, or the
    // String its first reference parameter is bound to.
    static Outcome unreachedOutcome(const Function& function,
                                    const std::vector<Variable>& parameters) {
        Outcome outcome;
        for (std::size_t i = 0; i < parameters.size(); ++i) {
            const Passing passing = function.parameters[i].passing;
            if (passing == Passing::kReference || (passing == Passing::kConstReference &&
                                                   function.result == Result::kConstReference)) {
                outcome.object = parameters[i].objects[0];
                break;
            }
        }
        return outcome;
    }

    // Parameters for a body that does not run.
    std::vector<Variable> unreachedParameters(std::size_t index) {
        std::vector<Variable> parameters;
        for (const Parameter& parameter : functions_[index].parameters) {
            Variable bound;
            bound.name = parameter.name;
            if (parameter.passing == Passing::kScalar) {
                bound.kind = Kind::kScalar;
                bound.scalar = parameter.scalar;
                bound.objects = {newScalar(0)};
            } else {
                bound.isConst = parameter.passing == Passing::kConstReference;
                bound.isReference = parameter.passing != Passing::kValue;
                bound.objects = {newString("")};
            }
            parameters.push_back(std::move(bound));
        }
        return parameters;
    }

    // The definition of function `index`, its body written for a call with
    // `parameters`; what the call returns goes to `outcome`.
    std::string definitionOf(std::size_t index, std::vector<Variable> parameters,
                             Outcome* outcome = nullptr) {
        const Function& function = functions_[index];
        if (function.recursion != Recursion::kNone) {
            return recursiveDefinition(function);
        }
        Frame callee;
        callee.function = index;
        callee.scopes.push_back(Scope{std::move(parameters), false});
        callee.scopes.push_back(Scope{{}, true});
        state_.frames.push_back(std::move(callee));
        std::string outer = std::exchange(text_, std::string());
        const unsigned outerIndent = std::exchange(indent_, 1U);
        const std::string outerDeclaring = std::exchange(declaring_, std::string());
        Choices outerChoices = std::exchange(choices_, Choices(function.seed));
        writeBody(function);
        std::string body = std::exchange(text_, std::move(outer));
        indent_ = outerIndent;
        declaring_ = outerDeclaring;
        choices_ = outerChoices;
        if (outcome != nullptr) {
            outcome->chars = frame().chars;
            outcome->number = frame().number;
            outcome->object = frame().object;
        }
        state_.frames.pop_back();
        // Declared before main, the function has its default arguments there.
        return function.signature(!prototypes_) + " {\n" + body + "}\n";
    }

    void writeBody(const Function& function) {
        if (function.result == Result::kString && function.ending == Ending::kNamedLocal) {
            writeNamedDeclaration("result");
        }
        if (function.result == Result::kString && function.ending == Ending::kTwoLocals) {
            writeNamedDeclaration("a");
            writeNamedDeclaration("b");
        }
        // Returning one of two locals takes a return of each.
        if (function.guarded ||
            (function.result == Result::kString && function.ending == Ending::kTwoLocals)) {
            writeGuard(function);
        }
        if (function.searches) {
            searching_ = true;
            attempt([this] { return writeFor(); });
            searching_ = false;
        }
        writeSequence(choices_.between(0, 3));
        if (function.result == Result::kVoid && !choices_.chance(25)) {
            return;
        }
        runIf(!frame().returned, [&] { writeReturn(function, false); });
    }

    // `if (condition) { return ...; }`.
    void writeGuard(const Function& function) {
        const Expression condition = makeCondition(false);
        pay(condition.lines);
        line("if (" + condition.source + ") {");
        ++indent_;
        runIf(condition.number != 0, [&] { writeReturn(function, true); });
        --indent_;
        line("}");
    }

    // The running function's String& parameters, and its const String& ones
    // if `constToo`, and its String ones if `valueToo`.
    std::vector<Place> stringParameters(const Function& function, bool constToo, bool valueToo) {
        std::vector<Place> found;
        for (const Parameter& parameter : function.parameters) {
            if (parameter.passing == Passing::kReference ||
                (constToo && parameter.passing == Passing::kConstReference) ||
                (valueToo &&
                 (parameter.passing == Passing::kValue || parameter.passing == Passing::kRvalue))) {
                found.push_back(placeOf(parameter.name));
            }
        }
        return found;
    }

    // The String variable `name` designates in the current scope.
    Place placeOf(std::string_view name) {
        const Variable& variable = lookUp(name);
        return {variable.name, variable.objects[0], variable.isConst};
    }

    // A return statement of the running function, `early` or the last one.
    void writeReturn(const Function& function, bool early) {
        Outcome result;
        switch (function.result) {
            case Result::kVoid:
                line("return;");
                break;
            case Result::kScalar: {
                const Expression value = makeScalarFor(function.scalar, false);
                pay(value.lines);
                line("return " + value.source + ";");
                result.number = value.number;
                add(Feature::kScalarReturn);
                break;
            }
            case Result::kString: {
                const Ending ending =
                    !early ? function.ending
                           : (function.ending == Ending::kTwoLocals ? Ending::kTwoLocals
                                                                    : Ending::kTemporary);
                if (ending == Ending::kTemporary) {
                    const Expression value = makeNewString(false);
                    // The new String is the result, which the caller destroys.
                    pay(value.isText ? 1 : value.lines - 1);
                    line("return " + value.source + ";");
                    result.chars = value.chars;
                    add(Feature::kReturnOfTemporary);
                    break;
                }
                Place returned;
                if (ending == Ending::kParameter) {
                    const std::vector<Place> found = stringParameters(function, true, true);
                    returned = found[choices_.below(found.size())];
                    add(Feature::kReturnOfParameter);
                } else if (ending == Ending::kTwoLocals) {
                    returned = placeOf(early ? "a" : "b");
                    add(Feature::kReturnOfTwoLocals);
                } else {
                    returned = placeOf("result");
                    if (!function.guarded) {
                        add(Feature::kNamedReturn);
                    }
                }
                result.chars = state_.strings[returned.object];
                // Only the one named local, returned by every return, is built
                // in the place of the result; the others are copied.
                const bool elided = ending == Ending::kNamedLocal && !function.guarded;
                pay(elided ? 0 : 1 + lengthOf(result.chars));
                line("return " + returned.source + ";");
                break;
            }
            default: {
                const bool isConst = function.result == Result::kConstReference;
                const std::vector<Place> found = stringParameters(function, isConst, false);
                const Place first = found[choices_.below(found.size())];
                result.object = first.object;
                std::string value = first.source;
                if (found.size() > 1 && choices_.chance(40)) {
                    const Place second = found[choices_.below(found.size())];
                    const Expression condition = makeCondition(false);
                    pay(condition.lines);
                    value = condition.source + " ? " + first.source + " : " + second.source;
                    if (condition.number == 0) {
                        result.object = second.object;
                    }
                    add(Feature::kConditional);
                }
                add(isConst ? Feature::kConstReferenceReturn : Feature::kReferenceReturn);
                line("return " + value + ";");
                break;
            }
        }
        if (live()) {
            Frame& current = frame();
            current.returned = true;
            current.chars = result.chars;
            current.number = result.number;
            current.object = result.object;
            if (early) {
                add(Feature::kEarlyReturn);
            }
        }
    }

    // The recursive functions' fixed texts.
    std::string recursiveDefinition(const Function& function) const {
        const std::string call =
            function.name + (function.recursion == Recursion::kSum ? "(n - 1)" : "(s, n - 1)");
        std::string body;
        switch (function.recursion) {
            case Recursion::kRepeat:
                body = "    if (n <= 0) {\n        return " +
                       std::string(function.variant ? "String()" : "\"\"") +
                       ";\n    }\n    return " +
                       (function.variant ? call + " + s" : "s + " + call) + ";\n";
                break;
            case Recursion::kSum:
                body = "    if (n <= 0) {\n        return 0;\n    }\n    return " +
                       (function.variant ? call + " + n" : "n + " + call) + ";\n";
                break;
            default:
                body = "    if (n <= 0) {\n        return;\n    }\n    " + cout_ +
                       " << s << n << " + (function.variant ? "' '" : "'\\n'") + ";\n    " + call +
                       ";\n";
                break;
        }
        return function.signature() + " {\n" + body + "}\n";
    }

    // What a recursive function does when called with `parameters`.
    Outcome recursiveOutcome(const Function& function, const std::vector<Variable>& parameters) {
        Outcome outcome;
        const long long n = state_.scalars[parameters.back().objects[0]];
        switch (function.recursion) {
            case Recursion::kRepeat: {
                const std::string& s = state_.strings[parameters.front().objects[0]];
                unsigned lines = 1;  // the empty String at the bottom
                for (long long level = 1; level <= n; ++level) {
                    const unsigned below = lengthOf(outcome.chars);
                    lines += (function.variant ? combiningLines(below, lengthOf(s))
                                               : combiningLines(lengthOf(s), below)) +
                             1;
                    outcome.chars =
                        function.variant ? joined(outcome.chars, s) : joined(s, outcome.chars);
                }
                pay(lines);
                break;
            }
            case Recursion::kSum:
                outcome.number = n > 0 ? n * (n + 1) / 2 : 0;
                break;
            default:
                if (n > 0) {
                    printed();
                }
                break;
        }
        return outcome;
    }

    // ---- statements

    using Writer = bool (ScriptWriter::*)();

    // A kind of statement and its share of the statements.
    struct StatementKind {
        unsigned weight;
        Writer write;
    };

    void writeStatement() {
        if (!hasString() && !frame().function) {
            if (attempt([this] { return writeDeclaration(); })) {
                return;
            }
        }
        const bool nests = frame().nesting < kMaxNesting;
        const bool calls = !callees(kAnything, true).empty();
        const bool structs = !types_.empty();
        // Loops are commoner in functions, whose bodies are short.
        const unsigned loops = !nests ? 0U : frame().function ? 2U : 1U;
        // The kinds of statement, each with its share of the statements.
        const bool classes = !classes_.empty();
        const std::array<StatementKind, 36> kinds{{
            {20, &ScriptWriter::writeDeclaration},
            {9, &ScriptWriter::writeAssignment},
            {9, &ScriptWriter::writeAppend},
            {3, &ScriptWriter::writeSumStatement},
            {4, &ScriptWriter::writeSubscriptRead},
            {6, &ScriptWriter::writeSubscriptWrite},
            {4, &ScriptWriter::writeSubscriptCopy},
            {2, &ScriptWriter::writeGetLength},
            {12, &ScriptWriter::writeOutput},
            {nests ? 3U : 0U, &ScriptWriter::writeBlock},
            {1, &ScriptWriter::writeEmptyStatement},
            {7, &ScriptWriter::writeScalarDeclaration},
            {5, &ScriptWriter::writeScalarUpdate},
            {nests ? 5U : 0U, &ScriptWriter::writeIf},
            {4 * loops, &ScriptWriter::writeFor},
            {2 * loops, &ScriptWriter::writeWhile},
            {2 * loops, &ScriptWriter::writeDoWhile},
            {loops, &ScriptWriter::writeGrowingWhile},
            {3, &ScriptWriter::writeReferenceDeclaration},
            {2, &ScriptWriter::writeChainedAssignment},
            {2, &ScriptWriter::writeTemporaryStatement},
            {3, &ScriptWriter::writeArrayDeclaration},
            {calls ? 16U : 0U, &ScriptWriter::writeCallStatement},
            {callable(kWritable, true) ? 8U : 0U, &ScriptWriter::writeAssignmentToCall},
            {structs ? 6U : 0U, &ScriptWriter::writeStructDeclaration},
            {structs ? 4U : 0U, &ScriptWriter::writeStructAssignment},
            {classes ? 28U : 0U, &ScriptWriter::writeObjectDeclaration},
            {classes ? 12U : 0U, &ScriptWriter::writeObjectAssignment},
            {classes ? 22U : 0U, &ScriptWriter::writeMemberCallStatement},
            {classes ? 2U : 0U, &ScriptWriter::writeObjectTemporaryStatement},
            {classes ? 3U : 0U, &ScriptWriter::writeObjectArrayDeclaration},
            {classes && !objectFunctions_.empty() ? 4U : 0U,
             &ScriptWriter::writeObjectFunctionCall},
            {nests ? 3U : 0U, &ScriptWriter::writeRangeFor},
            {4, &ScriptWriter::writeAutoDeclaration},
            {whole_ ? 2U : 0U, &ScriptWriter::writeStringSwap},
            {classes ? 3U : 0U, &ScriptWriter::writeObjectSwap},
        }};
        std::array<unsigned, kinds.size()> weights{};
        std::transform(kinds.begin(), kinds.end(), weights.begin(),
                       [](const StatementKind& kind) { return kind.weight; });
        for (int tries = 0; tries < 8; ++tries) {
            const Writer writer = kinds[choices_.weighted(weights)].write;
            if (attempt([this, writer] { return (this->*writer)(); })) {
                return;
            }
        }
        if (attempt([this] { return writeDeclaration(); })) {
            return;
        }
        // What can always be written.
        printed();
        line(cout_ + " << " + makeText().source + ";");
        add(Feature::kOutputChain);
    }

    // `count` statements; those after a return that ran do not run.
    void writeSequence(unsigned count) {
        for (unsigned i = 0; i < count; ++i) {
            if (live() && frame().returned) {
                unreached([&] {
                    for (; i < count; ++i) {
                        writeStatement();
                    }
                });
                return;
            }
            writeStatement();
        }
    }

    // A declaration of one to three Strings.
    bool writeDeclaration() {
        const bool isConst = choices_.chance(20);
        std::string statement = isConst ? "const String" : "String";
        const unsigned declarators = choices_.chance(25) ? choices_.between(2, 3) : 1;
        unsigned written = 0;
        for (; written < declarators; ++written) {
            const std::optional<std::string> name = freshName(kNames);
            if (!name) {
                break;
            }
            declaring_ = *name;
            const auto [declarator, chars] = makeDeclarator(*name);
            declaring_.clear();
            statement += (written == 0 ? gap() : ", ") + declarator;
            declareString(*name, isConst, chars);
        }
        if (written == 0) {
            return false;
        }
        if (written > 1) {
            add(Feature::kMultipleDeclarators);
        }
        if (isConst) {
            add(Feature::kConstString);
        }
        line(statement + ";");
        return true;
    }

    // `String name...;` for a local a function returns.
    void writeNamedDeclaration(const std::string& name) {
        declaring_ = name;
        const auto [declarator, chars] = makeDeclarator(name);
        declaring_.clear();
        line("String " + declarator + ";");
        declareString(name, false, chars);
    }

    // The declarator of `name` and the characters of the String it makes.
    std::pair<std::string, std::string> makeDeclarator(const std::string& name) {
        const unsigned copies = hasString() ? 10U : 0U;
        const unsigned calls = callable(kStringValued, true) ? 8U : 0U;
        const bool braced = choices_.chance(20);
        const std::size_t form = choices_.weighted(std::array<unsigned, 10>{
            8, 15, 15, 8, copies, copies, copies, copies / 2, calls, copies / 3});
        if (form >= 4) {
            Expression source = form == 6   ? makeSum(2)
                                : form == 7 ? makeCast()
                                : form == 8 ? makeStringCall(kStringValued, true)
                                : form == 9 ? makeConditional()
                                            : named(*anyString());
            // std::move of a String copies it all the same.
            if ((form == 4 || form == 5) && whole_ && choices_.chance(15)) {
                source = moved(*placeOfExpression(source));
            }
            // A new String is the declared String itself: no copy, no temporary.
            pay(source.prvalue ? source.lines - 1 : source.lines + 1 + lengthOf(source.chars));
            if (form == 4 || form == 5 || (!source.prvalue && form >= 8)) {
                add(Feature::kCopyDeclaration);
            } else if (form == 6) {
                add(Feature::kDeclarationFromSum);
            }
            // `String a(String(b));` would declare a function: a cast goes in braces.
            const bool direct =
                form == 4 || (form == 6 && choices_.chance(30)) || (form == 7 && braced);
            const std::string declarator = direct ? initialised(name, source.source, braced)
                                                  : name + around("=") + source.source;
            return {declarator, source.chars};
        }
        pay(1);
        switch (form) {
            case 0:
                return {braced ? initialised(name, "", true) : name, ""};
            case 3: {
                add(Feature::kLengthConstructor);
                // A count in a variable, now and then; a braced one must not narrow.
                std::vector<Place> counts;
                for (const Place& place : scalarPlaces(true, Scalar::kInt)) {
                    const long long value = state_.scalars[place.object];
                    if ((place.scalar == Scalar::kInt || place.scalar == Scalar::kUnsignedShort) &&
                        value >= 0 && value <= 30 &&
                        (!braced || place.scalar == Scalar::kUnsignedShort)) {
                        counts.push_back(place);
                    }
                }
                if (!counts.empty() && choices_.chance(40)) {
                    const Place& count = counts[choices_.below(counts.size())];
                    const auto length = static_cast<std::size_t>(state_.scalars[count.object]);
                    return {initialised(name, count.source, braced), std::string(length, '\0')};
                }
                const unsigned length = choices_.between(1, 30);
                return {initialised(name, std::to_string(length), braced),
                        std::string(length, '\0')};
            }
            default: {
                const Text text = makeText();
                const std::string declarator =
                    form == 1 ? initialised(name, text.source, braced) : name + " = " + text.source;
                return {declarator, text.chars()};
            }
        }
    }

    bool writeAssignment() {
        const std::optional<Place> target = anyString(true);
        if (!target) {
            return false;
        }
        Expression source = makeOperand(target);
        const bool self = source.object == target->object;
        // `a = std::move(b)` copies; never `a = std::move(a)`, which is warned of.
        if (!self && source.object && whole_ && source.source.find('(') == std::string::npos &&
            choices_.chance(12)) {
            source = moved(*placeOfExpression(source));
        }
        pay(source.lines + 1 + (self ? 0 : lengthOf(source.chars)));
        add(self ? Feature::kSelfAssignment : Feature::kAssignment);
        line(target->source + around("=") + source.source + ";");
        state_.strings[target->object] = source.chars;
        return true;
    }

    bool writeAppend() {
        const std::optional<Place> target = anyString(true);
        if (!target) {
            return false;
        }
        const Expression source = makeOperand(target);
        std::string& chars = state_.strings[target->object];
        pay(source.lines + combiningLines(lengthOf(chars), lengthOf(source.chars)));
        add(source.object == target->object ? Feature::kSelfAppend : Feature::kAppend);
        line(target->source + around("+=") + source.source + ";");
        state_.strings[target->object] = joined(state_.strings[target->object], source.chars);
        return true;
    }

    // `call(...) = x;` or `call(...) += x;` for a call returning String&. The
    // right side runs first, and is a new String, so that the call cannot
    // change what it reads.
    bool writeAssignmentToCall() {
        if (!callable(kWritable, true)) {
            return false;
        }
        Expression source = choices_.chance(50) ? converted(makeText()) : makeNewString(false);
        if (!source.isText && !source.prvalue) {
            return false;
        }
        const Expression target = makeStringCall(kWritable, true);
        const bool append = choices_.chance(50);
        const std::string& chars = state_.strings[*target.object];
        pay(source.lines + target.lines +
            (append ? combiningLines(lengthOf(chars), lengthOf(source.chars))
                    : 1 + lengthOf(source.chars)));
        line(target.source + (append ? " += " : " = ") + source.source + ";");
        state_.strings[*target.object] =
            append ? joined(state_.strings[*target.object], source.chars) : source.chars;
        add(Feature::kAssignmentToCall);
        add(append ? Feature::kAppend : Feature::kAssignment);
        return true;
    }

    // `a = b = x;`, or longer: from right to left, each assignment copying
    // from the String the one to its right returns.
    bool writeChainedAssignment() {
        std::vector<Place> targets;
        const unsigned count = choices_.chance(20) ? 3 : 2;
        for (unsigned i = 0; i < count; ++i) {
            const std::optional<Place> target = anyString(true);
            if (!target) {
                return false;
            }
            targets.push_back(*target);
        }
        const Expression source = makeOperand(std::nullopt);
        std::string statement;
        for (const Place& target : targets) {
            statement += target.source + " = ";
        }
        line(statement + source.source + ";");
        unsigned lines = source.lines;
        std::string chars = source.chars;
        std::optional<std::size_t> from = source.object;
        for (auto target = targets.rbegin(); target != targets.rend(); ++target) {
            lines += 1 + (from == target->object ? 0 : lengthOf(chars));
            state_.strings[target->object] = chars;
            from = target->object;
        }
        pay(lines);
        add(Feature::kChainedAssignment);
        return true;
    }

    // A sum on its own; not one starting with a cast, which C++ would read as
    // the start of a declaration where it can.
    bool writeSumStatement() {
        const Expression sum = makeSum(2);
        if (sum.source.rfind("String", 0) == 0) {
            return false;
        }
        pay(sum.lines);
        add(Feature::kSumStatement);
        line(sum.source + ";");
        return true;
    }

    // `String("x");`, a temporary made and destroyed by a statement of its
    // own; never `String(b);`, which declares b.
    bool writeTemporaryStatement() {
        std::string source;
        unsigned lines = 2;
        switch (choices_.below(4)) {
            case 0: {
                const Text text = makeText();
                source = initialised("String", text.source, choices_.chance(40));
                break;
            }
            case 1: {
                const unsigned length = choices_.between(1, 9);
                source = initialised("String", std::to_string(length), choices_.chance(40));
                break;
            }
            case 2:
                source = "String{}";
                break;
            default: {
                const std::optional<Place> copied = anyString();
                if (!copied) {
                    return false;
                }
                source = "String{" + copied->source + "}";
                lines += lengthOf(state_.strings[copied->object]);
                break;
            }
        }
        pay(lines);
        line(source + ";");
        add(Feature::kTemporaryStatement);
        add(Feature::kCast);
        return true;
    }

    // `name[index]` for a String in scope, read through the subscript its constness picks.
    std::string subscript(const Place& place) {
        const Index index = makeIndex(lengthOf(state_.strings[place.object]));
        add(Feature::kSubscriptRead);
        if (place.isConst) {
            add(Feature::kConstSubscript);
        }
        return place.source + "[" + index.source + "]";
    }

    bool writeSubscriptRead() {
        const std::optional<Place> place = anyString();
        if (!place) {
            return false;
        }
        pay(1);
        line(subscript(*place) + ";");
        return true;
    }

    bool writeSubscriptWrite() {
        const std::optional<Place> target = anyString(true);
        if (!target) {
            return false;
        }
        pay(1);
        const Index index = makeIndex(lengthOf(state_.strings[target->object]));
        const Character& character = choices_.oneOf(kCharacters);
        const std::string source =
            index.isTerminator ? std::string("'\\0'") : std::string(character.source);
        add(Feature::kSubscriptWrite);
        line(target->source + "[" + index.source + "]" + around("=") + source + ";");
        store(target->object, index.value, index.isTerminator ? '\0' : character.value);
        return true;
    }

    // `a[i] = b[j]`, with `a[i]` a character of `a`: `b[j]` may be 0. The
    // right side runs first.
    bool writeSubscriptCopy() {
        const std::optional<Place> target = anyString(true);
        if (!target || state_.strings[target->object].empty()) {
            return false;
        }
        pay(2);
        const unsigned length = lengthOf(state_.strings[target->object]);
        Index index = makeIndex(length);
        if (index.isTerminator) {
            index.value = choices_.below(length);
            index.source = std::to_string(index.value);
        }
        const Place source = *anyString();
        const Index from = makeIndex(lengthOf(state_.strings[source.object]));
        add(Feature::kSubscriptRead);
        if (source.isConst) {
            add(Feature::kConstSubscript);
        }
        add(Feature::kSubscriptCopy);
        line(target->source + "[" + index.source + "] = " + source.source + "[" + from.source +
             "];");
        store(target->object, index.value, characterAt(source.object, from.value));
        return true;
    }

    bool writeGetLength() {
        const std::optional<Place> place = anyString();
        if (!place) {
            return false;
        }
        add(Feature::kGetLength);
        line(place->source + ".getLength();");
        return true;
    }

    // `std::cout << ...` with one to four items and, often, an end of line.
    // The items run from left to right.
    bool writeOutput() {
        std::string statement = cout_;
        const unsigned items = choices_.between(1, 4);
        unsigned lines = 0;
        for (unsigned i = 0; i < items; ++i) {
            statement += around("<<");
            statement += makeOutputItem(lines);
        }
        if (choices_.chance(60)) {
            statement += choices_.chance(50) ? " << " + endl_ : " << '\\n'";
        }
        pay(lines);
        printed();
        add(Feature::kOutputChain);
        line(statement + ";");
        return true;
    }

    std::string makeOutputItem(unsigned& lines) {
        const bool named = hasString();
        switch (choices_.weighted(std::array<unsigned, 13>{
            named ? 25U : 0U, named ? 15U : 0U, 20, 10, 8, named ? 8U : 0U, named ? 8U : 0U, 6, 4,
            10, callable(kStringValued, true) ? 6U : 0U, named ? 2U : 0U,
            classes_.empty() ? 0U : 12U})) {
            case 0:
                return anyString()->source;
            case 1: {
                const Expression sum = makeSum(1);
                lines += sum.lines;
                return choices_.chance(50) ? "(" + sum.source + ")" : sum.source;
            }
            case 2:
                return makeText().source;
            case 3:
                return std::string(choices_.oneOf(kCharacters).source);
            case 4:
                return std::to_string(choices_.chance(80) ? choices_.below(100) : kMaxLength);
            case 5:
                add(Feature::kGetLength);
                return anyString()->source + ".getLength()";
            case 6:
                lines += 1;
                return subscript(*anyString());
            case 7:
                return choices_.chance(50) ? endl_ : "'\\n'";
            case 8: {
                const Expression cast = makeCast();
                lines += cast.lines;
                return cast.source;
            }
            case 9: {
                static constexpr std::array<Scalar, 4> kTypes{
                    Scalar::kInt, Scalar::kBool, Scalar::kChar, Scalar::kUnsignedShort};
                const Expression value = makeScalar(choices_.oneOf(kTypes), false);
                lines += value.lines;
                add(Feature::kScalarOutput);
                return value.simple ? value.source : "(" + value.source + ")";
            }
            case 10: {
                const Expression call = makeStringCall(kStringValued, true);
                lines += call.lines;
                return call.source;
            }
            case 11: {
                const Expression choice = makeConditional();
                lines += choice.lines;
                return choice.source;
            }
            default:
                return objectOutputItem(lines);
        }
    }

    bool writeEmptyStatement() {
        add(Feature::kEmptyStatement);
        line(";");
        return true;
    }

    // A block of `least` to `most` statements, declaring first `chance` times
    // in 100: the two drawn in that order.
    void writeDrawnBlock(unsigned least, unsigned most, unsigned chance) {
        const unsigned statements = choices_.between(least, most);
        writeBlockOf(statements, choices_.chance(chance));
    }

    // `{ ... }`: its own scope, its Strings destroyed at its end.
    void writeBlockOf(unsigned statements, bool declareFirst) {
        Frame& current = frame();
        current.scopes.emplace_back();
        ++current.nesting;
        ++indent_;
        if (declareFirst && attempt([this] { return writeDeclaration(); })) {
            add(Feature::kBlockDeclaration);
        }
        writeSequence(statements);
        --indent_;
        --frame().nesting;
        frame().scopes.pop_back();
    }

    bool writeBlock() {
        line("{");
        writeDrawnBlock(1, 4, 75);
        line("}");
        return true;
    }

    bool writeCallStatement() {
        std::vector<std::size_t> found = callees(kAnything, true);
        if (found.empty()) {
            return false;
        }
        // Mostly one not called yet, so that every function runs.
        std::vector<std::size_t> fresh;
        std::copy_if(found.begin(), found.end(), std::back_inserter(fresh),
                     [this](std::size_t i) { return !state_.definitions[i]; });
        if (!fresh.empty() && choices_.chance(70)) {
            found = fresh;
        }
        const Expression call = makeCall(found[choices_.below(found.size())]);
        pay(call.lines);
        line(call.source + ";");
        return true;
    }

    // ---- scalars

    bool writeScalarDeclaration() {
        static constexpr std::array<Scalar, 4> kTypes{Scalar::kInt, Scalar::kBool, Scalar::kChar,
                                                      Scalar::kUnsignedShort};
        const Scalar type = kTypes[choices_.weighted(std::array<unsigned, 4>{45, 20, 20, 15})];
        const std::optional<std::string> name = freshName(kScalarNames);
        if (!name) {
            return false;
        }
        declaring_ = *name;
        const Expression value = makeScalarFor(type, false);
        declaring_.clear();
        pay(value.lines);
        line(spelling(type) + " " + *name + " = " + value.source + ";");
        declareScalar(*name, type, value.number);
        add(featureOf(type));
        return true;
    }

    // An assignment, compound assignment, ++ or -- of a scalar in scope.
    bool writeScalarUpdate() {
        const std::vector<Place> places = scalarPlaces(true, Scalar::kInt, false, true);
        if (places.empty()) {
            return false;
        }
        const Place& target = places[choices_.below(places.size())];
        const long long now = state_.scalars[target.object];
        const bool arithmetic =
            target.scalar != Scalar::kBool && (target.scalar != Scalar::kChar || now >= 0);
        const std::size_t form = choices_.weighted(
            std::array<unsigned, 3>{35, arithmetic ? 35U : 0U, arithmetic ? 30U : 0U});
        long long value = now;
        std::string statement;
        unsigned lines = 0;
        if (form == 0) {
            const Expression source = makeScalarFor(target.scalar, false);
            statement = target.source + " = " + source.source;
            value = source.number;
            lines = source.lines;
        } else if (form == 1) {
            static constexpr std::array<std::string_view, 5> kOperators{
                "+=", "-=", "*=", "/=", "%="};
            const std::size_t op = choices_.below(kOperators.size());
            const Expression source = makeInt(1, false);
            if (op >= 3 && source.number == 0) {
                return false;
            }
            const long long b = source.number;
            value = op == 0   ? now + b
                    : op == 1 ? now - b
                    : op == 2 ? now * b
                    : op == 3 ? now / b
                              : now % b;
            statement = target.source + " " + std::string(kOperators[op]) + " " + source.source;
            lines = source.lines;
            add(op >= 3 ? Feature::kDivision : Feature::kArithmetic);
            add(Feature::kCompoundAssignment);
        } else {
            const bool up = choices_.chance(50);
            const std::string op = up ? "++" : "--";
            value = up ? now + 1 : now - 1;
            statement = choices_.chance(50) ? op + target.source : target.source + op;
            add(Feature::kIncrement);
        }
        if (form != 0) {
            if (target.scalar == Scalar::kChar && (value < 0 || value > 127)) {
                return false;
            }
            if (value < -kLargestNumber || value > kLargestNumber) {
                return false;
            }
            value = convertedTo(target.scalar, value);
        }
        pay(lines);
        line(statement + ";");
        state_.scalars[target.object] = value;
        add(featureOf(target.scalar));
        return true;
    }

    // ---- if and loops

    bool writeIf() {
        const Expression condition = makeCondition(false);
        pay(condition.lines);
        const bool taken = condition.number != 0;
        line("if (" + condition.source + ") {");
        runIf(taken, [&] { writeDrawnBlock(1, 3, 40); });
        add(Feature::kIfElse);
        switch (choices_.weighted(std::array<unsigned, 3>{35, 45, 20})) {
            case 1:
                line("} else {");
                runIf(!taken, [&] { writeDrawnBlock(1, 3, 40); });
                break;
            case 2: {
                // The second condition is evaluated only where the first does not hold.
                Expression second;
                runIf(!taken, [&] {
                    second = makeCondition(false);
                    pay(second.lines);
                });
                const bool secondTaken = !taken && second.number != 0;
                line("} else if (" + second.source + ") {");
                runIf(secondTaken, [&] { writeDrawnBlock(1, 3, 40); });
                if (choices_.chance(50)) {
                    line("} else {");
                    runIf(!taken && !secondTaken, [&] { writeDrawnBlock(1, 3, 40); });
                }
                add(Feature::kElseIf);
                break;
            }
            default:
                break;
        }
        line("}");
        return true;
    }

    enum class Jump { kNone, kBreak, kContinue, kReturn };

    // What a loop's body does besides its statements.
    struct Loop {
        Jump jump = Jump::kNone;  // `if (...) { break; }` or the like, between the statements
        unsigned before = 0;      // statements before it
        unsigned after = 0;       // and after it
        // The statement that ends each pass, `++k;`, and what it adds to its int.
        std::string step;
        std::size_t counter = 0;
        long long stepBy = 0;
        // The String each pass first appends `growth` to.
        std::optional<Place> grown;
        Text growth;
        bool joinsOuter = false;  // the body must not declare the loop's variable again
        // What each pass does first, in the pass's scope: a range-based for
        // declares its variable and uses it.
        std::function<void()> first;
    };

    Loop planLoop(bool continues) {
        Loop loop;
        const Frame& current = frame();
        const bool returns =
            current.function && (functions_[*current.function].result == Result::kVoid ||
                                 functions_[*current.function].result == Result::kScalar);
        loop.jump = static_cast<Jump>(choices_.weighted(
            std::array<unsigned, 4>{50, 20, continues ? 35U : 0U, returns ? 40U : 0U}));
        if (searching_ && returns) {
            loop.jump = Jump::kReturn;
        }
        searching_ = false;
        loop.before = choices_.between(0, 2);
        loop.after = choices_.between(loop.jump == Jump::kNone ? 1 : 0, 2);
        return loop;
    }

    // A String whose source names it whatever values the scalars take: no
    // element is chosen by a variable.
    static bool fixed(const Place& place) {
        for (std::size_t i = place.source.find('['); i != std::string::npos;
             i = place.source.find('[', i + 1)) {
            if (i + 1 >= place.source.size() || place.source[i + 1] < '0' ||
                place.source[i + 1] > '9') {
                return false;
            }
        }
        return true;
    }

    std::optional<Place> anyFixedString(bool writableOnly) {
        for (int tries = 0; tries < 4; ++tries) {
            const std::optional<Place> place = anyString(writableOnly);
            if (!place || fixed(*place)) {
                return place;
            }
        }
        return std::nullopt;
    }

    // One pass of `loop`'s body; returns the jump that ran, if any.
    Jump writePass(const Loop& loop) {
        frame().scopes.push_back(Scope{{}, loop.joinsOuter});
        ++frame().nesting;
        ++indent_;
        if (loop.grown) {
            const std::string& chars = state_.strings[loop.grown->object];
            pay(2 + combiningLines(lengthOf(chars), lengthOf(loop.growth.chars())));
            line(loop.grown->source + " += " + loop.growth.source + ";");
            state_.strings[loop.grown->object] =
                joined(state_.strings[loop.grown->object], loop.growth.chars());
            add(Feature::kAppend);
        }
        if (loop.first) {
            loop.first();
        }
        writeSequence(loop.before);
        bool stopped = live() && frame().returned;
        Jump ran = Jump::kNone;
        if (loop.jump != Jump::kNone) {
            runIf(!stopped, [&] {
                const Expression condition = makeCondition(false);
                pay(condition.lines);
                line("if (" + condition.source + ") {");
                ++indent_;
                const bool jumps = live() && condition.number != 0;
                runIf(jumps, [&] {
                    if (loop.jump == Jump::kReturn) {
                        writeReturn(functions_[*frame().function], true);
                        add(Feature::kReturnFromLoop);
                    } else {
                        line(loop.jump == Jump::kBreak ? "break;" : "continue;");
                        add(loop.jump == Jump::kBreak ? Feature::kBreak : Feature::kContinue);
                    }
                });
                --indent_;
                line("}");
                if (jumps) {
                    ran = loop.jump;
                }
            });
        }
        stopped = stopped || ran != Jump::kNone || (live() && frame().returned);
        runIf(!stopped, [&] {
            writeSequence(loop.after);
            if (!loop.step.empty()) {
                runIf(!(live() && frame().returned), [&] {
                    line(loop.step);
                    if (live()) {
                        state_.scalars[loop.counter] += loop.stepBy;
                    }
                });
            }
        });
        --indent_;
        --frame().nesting;
        frame().scopes.pop_back();
        return ran;
    }

    // Runs `loop`'s passes while `holds()`, checked before each pass (from the
    // second on unless `checkFirst`), writing the body again for each from the
    // same choices: the loop is given up unless every pass writes the same
    // text. `advance()` runs after each pass that does not leave the loop.
    template <typename Holds, typename Advance>
    void runPasses(const Loop& loop, bool checkFirst, Holds holds, Advance advance) {
        const Choices start = choices_;
        std::optional<std::string> body;
        unsigned passes = 0;
        while (live() && ((passes == 0 && !checkFirst) || holds())) {
            require(++passes <= kMostPasses);
            choices_ = start;
            std::string pass;
            std::swap(text_, pass);
            const Jump ran = writePass(loop);
            std::swap(text_, pass);
            require(!body || *body == pass);
            body = std::move(pass);
            if (ran == Jump::kBreak || ran == Jump::kReturn || frame().returned) {
                break;
            }
            advance();
        }
        if (!body) {
            if (live()) {
                add(Feature::kLoopNeverRuns);
            }
            choices_ = start;
            unreached([&] {
                std::string pass;
                std::swap(text_, pass);
                writePass(loop);
                std::swap(text_, pass);
                body = std::move(pass);
            });
        }
        text_ += *body;
    }

    // `for (int i = ...; ...; ...) { ... }` counting up to a number or a
    // String's length, or down to 0.
    bool writeFor() {
        const std::optional<std::string> name = freshName(kLoopNames);
        if (!name) {
            return false;
        }
        std::size_t form = choices_.weighted(std::array<unsigned, 3>{50, 25, 25});
        const std::optional<Place> measured = form == 2 ? anyFixedString(false) : std::nullopt;
        if (form == 2 && !measured) {
            form = 0;
        }
        const long long bound = choices_.below(5);
        const std::string& i = *name;
        std::string header =
            "for (int " + i + " = " + (form == 1 ? std::to_string(bound) : "0") + "; ";
        const bool unequal = form == 0 && choices_.chance(20);  // `i != n` rather than `i < n`
        if (form == 0) {
            header += i + (unequal ? " != " : " < ") + std::to_string(bound);
        } else if (form == 1) {
            header += i + " > 0";
        } else {
            header += i + " < " + measured->source + ".getLength()";
            add(Feature::kGetLength);
        }
        header += "; " + std::string(form == 1 ? (choices_.chance(50) ? "--" + i : i + "--")
                                               : (choices_.chance(50) ? "++" + i : i + "++"));
        line(header + ") {");
        frame().scopes.emplace_back();
        declareScalar(i, Scalar::kInt, form == 1 ? bound : 0);
        const std::size_t counter = lookUp(i).objects[0];
        Loop loop = planLoop(true);
        loop.joinsOuter = true;
        runPasses(
            loop, true,
            [&] {
                const long long value = state_.scalars[counter];
                return form == 0 ? (unequal ? value != bound : value < bound)
                       : form == 1
                           ? value > 0
                           : value <
                                 static_cast<long long>(state_.strings[measured->object].size());
            },
            [&] { state_.scalars[counter] += form == 1 ? -1 : 1; });
        frame().scopes.pop_back();
        line("}");
        add(Feature::kForLoop);
        add(Feature::kIntVariable);
        return true;
    }

    // The loop of a `while` or a `do` whose passes end by adding `by` (1 or
    // -1) to the int `counter`: `++k;`, `k++;` or `k += 1;`, or the same with
    // -- and -=.
    Loop steppedLoop(const std::string& counter, int by) {
        Loop loop = planLoop(false);
        loop.joinsOuter = true;  // so that the body cannot hide the counter from its step
        static constexpr std::array<std::string_view, 3> kUp{"++", "++", " += 1"};
        static constexpr std::array<std::string_view, 3> kDown{"--", "--", " -= 1"};
        const std::array<std::string_view, 3>& steps = by > 0 ? kUp : kDown;
        const std::string_view step = choices_.oneOf(steps);
        loop.step = step == steps[0] && choices_.chance(50) ? std::string(step) + counter + ";"
                                                            : counter + std::string(step) + ";";
        loop.counter = lookUp(counter).objects[0];
        loop.stepBy = by;
        return loop;
    }

    // `int k = 0; while (k < n) { ...; ++k; }`.
    bool writeWhile() {
        const std::optional<std::string> name = freshName(kScalarNames);
        if (!name) {
            return false;
        }
        const long long bound = choices_.below(5);
        line("int " + *name + " = 0;");
        declareScalar(*name, Scalar::kInt, 0);
        line("while (" + *name + " < " + std::to_string(bound) + ") {");
        const Loop loop = steppedLoop(*name, 1);
        const std::size_t counter = loop.counter;
        runPasses(
            loop, true, [&] { return state_.scalars[counter] < bound; }, [] {});
        line("}");
        add(Feature::kWhileLoop);
        add(Feature::kIntVariable);
        return true;
    }

    // `int k = n; do { ...; --k; } while (k > 0);`: at least one pass.
    bool writeDoWhile() {
        const std::optional<std::string> name = freshName(kScalarNames);
        if (!name) {
            return false;
        }
        const long long start = choices_.between(1, 4);
        line("int " + *name + " = " + std::to_string(start) + ";");
        declareScalar(*name, Scalar::kInt, start);
        line("do {");
        const Loop loop = steppedLoop(*name, -1);
        const std::size_t counter = loop.counter;
        runPasses(
            loop, false, [&] { return state_.scalars[counter] > 0; }, [] {});
        line("} while (" + *name + " > 0);");
        add(Feature::kDoWhileLoop);
        add(Feature::kIntVariable);
        return true;
    }

    // `while (s.getLength() < n) { s += "..."; ... }`: it ends as s grows.
    bool writeGrowingWhile() {
        const std::optional<Place> grown = anyFixedString(true);
        if (!grown) {
            return false;
        }
        const unsigned bound = lengthOf(state_.strings[grown->object]) + choices_.between(0, 6);
        line("while (" + grown->source + ".getLength() < " + std::to_string(bound) + ") {");
        Loop loop = planLoop(false);
        loop.grown = grown;
        loop.growth = makeNonEmptyText();
        runPasses(
            loop, true, [&] { return state_.strings[grown->object].size() < bound; }, [] {});
        line("}");
        add(Feature::kWhileLoop);
        add(Feature::kGetLength);
        return true;
    }

    // `for (String w : words) {...}`, and the like over an array of Strings
    // or of objects: by value (each element copied into the variable, which
    // dies at the end of each pass), by reference or by const reference, the
    // type named or `auto`. Each pass first uses the variable.
    bool writeRangeFor() {
        std::vector<const Variable*> arrays;
        for (const Variable* variable : visible()) {
            if (variable->kind == Kind::kStringArray || variable->kind == Kind::kObjectArray) {
                arrays.push_back(variable);
            }
        }
        if (arrays.empty()) {
            return false;
        }
        const Variable array = *arrays[choices_.below(arrays.size())];
        const bool objects = array.kind == Kind::kObjectArray;
        const std::size_t t = array.type;
        const bool copies = !objects || classes_[t].copyable;
        // By value, by reference, by const reference.
        const std::size_t how =
            choices_.weighted(std::array<unsigned, 3>{copies ? 35U : 0U, 35, 30});
        const bool deduced = choices_.chance(40);
        static constexpr std::array<std::string_view, 4> kStringNames{"w", "x", "piece", "each"};
        static constexpr std::array<std::string_view, 4> kElementNames{"o", "thing", "it", "each"};
        const std::optional<std::string> name = unusedName(objects ? kElementNames : kStringNames);
        if (!name) {
            return false;
        }
        const std::string type = deduced   ? std::string("auto")
                                 : objects ? classes_[t].name
                                           : std::string("String");
        line("for (" + std::string(how == 2 ? "const " : "") + type + (how == 0 ? " " : "& ") +
             *name + " : " + array.name + ") {");
        Loop loop = planLoop(true);
        unsigned k = 0;
        loop.first = [&] { declareElement(array, live() ? k : 0, how, *name); };
        runPasses(
            loop, true, [&] { return k < array.count; }, [&] { ++k; });
        line("}");
        add(Feature::kRangeFor);
        if (how != 0) {
            add(Feature::kRangeForReference);
        }
        if (deduced) {
            add(Feature::kRangeForAuto);
        }
        if (objects) {
            add(Feature::kRangeForOverObjects);
        }
        return true;
    }

    // A name from `pool` that names nothing in scope, or none.
    template <std::size_t count>
    std::optional<std::string> unusedName(const std::array<std::string_view, count>& pool) {
        const unsigned start = choices_.below(count);
        for (std::size_t i = 0; i < count; ++i) {
            const std::string_view name = pool.at((start + i) % count);
            if (!inScope(name)) {
                return std::string(name);
            }
        }
        return std::nullopt;
    }

    // Declares a range-based for's variable `name` for element `element` of
    // `array`, by value (`how` 0), by reference (1) or by const reference
    // (2), and uses it.
    void declareElement(const Variable& array, unsigned element, std::size_t how,
                        const std::string& name) {
        const std::size_t t = array.type;
        if (array.kind == Kind::kStringArray) {
            const std::size_t object = array.objects[element];
            if (how == 0) {
                pay(1 + lengthOf(state_.strings[object]));
                declareString(name, false, state_.strings[object]);
            } else {
                Variable reference;
                reference.name = name;
                reference.isReference = true;
                reference.isConst = how == 2;
                reference.objects = {object};
                declare(std::move(reference));
            }
            useString(placeOf(name));
            return;
        }
        const std::size_t width = classes_[t].leaves.size();
        const auto first = static_cast<std::ptrdiff_t>(element * width);
        const std::vector<std::size_t> leaves(
            array.objects.begin() + first,
            array.objects.begin() + first + static_cast<std::ptrdiff_t>(width));
        ObjectValue value;
        value.source = name;
        value.type = t;
        value.isConst = how == 2;
        value.throughReference = how != 0;
        value.leaves = leaves;
        if (how == 0) {
            value.leaves = newObject(t);
            copyConstruct(t, value.leaves, leaves);
        }
        declareObject(name, t, value.leaves, how == 2, how != 0);
        line(chainOn(value, false).source + ";");
    }

    // A statement that uses the String at `place`: prints it, or, if it can,
    // appends to it.
    void useString(const Place& place) {
        if (place.isConst || choices_.chance(55)) {
            printed();
            line(cout_ + " << " + place.source + " << " + (choices_.chance(50) ? endl_ : "'\\n'") +
                 ";");
            add(Feature::kOutputChain);
            return;
        }
        const Text text = makeText();
        pay(2 + combiningLines(lengthOf(state_.strings[place.object]), lengthOf(text.chars())));
        line(place.source + " += " + text.source + ";");
        state_.strings[place.object] = joined(state_.strings[place.object], text.chars());
        add(Feature::kAppend);
    }

    // `auto x = ...;`, `auto& r = ...;`, `const auto& r = ...;`, deduced as C++
    // deduces them: a copy of a String or an object, a new String or object
    // made in place, a reference (const where what it refers to is), a scalar
    // of its initialiser's type (never a text, which would make a pointer).
    bool writeAutoDeclaration() {
        const bool named = hasString();
        const bool objects = !classes_.empty();
        const std::size_t form = choices_.weighted(std::array<unsigned, 9>{
            named ? 20U : 0U, 15, named ? 12U : 0U, 12, 18, objects ? 10U : 0U, objects ? 10U : 0U,
            objects ? 10U : 0U, objects ? 8U : 0U});
        if (form >= 5) {
            return writeAutoObject(form - 5);
        }
        const std::optional<std::string> name =
            form == 4 ? freshName(kScalarNames) : freshName(kNames);
        if (!name) {
            return false;
        }
        declaring_ = *name;
        // The name declared hides any String of its name in its own initialiser.
        if ((form == 0 || form == 2) && !hasString()) {
            return false;
        }
        std::string statement;
        switch (form) {
            case 0:
            case 1: {
                Expression source;
                if (form == 0) {
                    source = this->named(*anyString());
                } else {
                    const std::size_t made = choices_.weighted(
                        std::array<unsigned, 3>{50, 25, callable(kByValue, true) ? 25U : 0U});
                    source = made == 0   ? makeSum(1)
                             : made == 1 ? makeCast()
                                         : makeStringCall(kByValue, true);
                }
                pay(source.prvalue ? source.lines - 1 : source.lines + 1 + lengthOf(source.chars));
                statement = "auto " + *name + " = " + source.source;
                declaring_.clear();
                declareString(*name, false, source.chars);
                break;
            }
            case 2:
            case 3: {
                Variable reference;
                reference.name = *name;
                reference.isReference = true;
                if (form == 2 || (hasString() && choices_.chance(50))) {
                    const Place place = *anyString();
                    statement = "auto& ";
                    if (form == 3) {
                        statement = "const auto& ";
                    }
                    statement += *name + " = " + place.source;
                    reference.objects = {place.object};
                    reference.isConst = form == 3 || place.isConst;
                } else {
                    const Expression made = choices_.chance(60) ? makeSum(1) : makeCast();
                    pay(made.lines);
                    statement = "const auto& " + *name + " = " + made.source;
                    reference.objects = {newString(made.chars)};
                    reference.isConst = true;
                    add(Feature::kLifetimeExtension);
                }
                declaring_.clear();
                declare(std::move(reference));
                add(Feature::kAutoReference);
                break;
            }
            default: {
                const auto [type, value, number] = autoScalar();
                statement = "auto " + *name + " = " + value;
                declaring_.clear();
                declareScalar(*name, type, number);
                add(featureOf(type));
                break;
            }
        }
        line(statement + ";");
        add(Feature::kAutoVariable);
        return true;
    }

    // A scalar initialiser whose type auto deduces as the generator knows it:
    // a literal, a length (unsigned short) or a scalar in scope.
    std::tuple<Scalar, std::string, long long> autoScalar() {
        Scalar type = Scalar::kInt;
        std::string value;
        long long number = 0;
        const bool named = hasString();
        const std::vector<Place> scalars = scalarPlaces(true, Scalar::kInt);
        switch (choices_.weighted(
            std::array<unsigned, 5>{30, 20, 15, named ? 15U : 0U, scalars.empty() ? 0U : 25U})) {
            case 0:
                number = choices_.below(10);
                value = std::to_string(number);
                break;
            case 1: {
                const Character& character = kCharacters[choices_.below(kCharacters.size())];
                type = Scalar::kChar;
                number = valueOf(character.value);
                value = std::string(character.source);
                break;
            }
            case 2:
                type = Scalar::kBool;
                number = choices_.chance(50) ? 1 : 0;
                value = number != 0 ? "true" : "false";
                break;
            case 3: {
                const Place place = *anyString();
                type = Scalar::kUnsignedShort;
                number = static_cast<long long>(state_.strings[place.object].size());
                value = place.source + ".getLength()";
                add(Feature::kGetLength);
                break;
            }
            default: {
                const Place& place = scalars[choices_.below(scalars.size())];
                type = place.scalar;
                number = state_.scalars[place.object];
                value = place.source;
                break;
            }
        }
        return {type, value, number};
    }

    // `auto o = p;`, `auto o = T(...);`, `auto& r = p;` or `const auto& r = p;`,
    // `auto o = std::move(p);` of an object.
    bool writeAutoObject(std::size_t form) {
        const std::size_t t = anyClass();
        const ClassType& type = classes_[t];
        const std::optional<std::string> name = freshName(kObjectNames);
        if (!name) {
            return false;
        }
        declaring_ = *name;
        std::string statement;
        std::vector<std::size_t> leaves;
        bool isConst = false;
        bool isReference = false;
        switch (form) {
            case 0: {
                const std::vector<ObjectValue> sources = objectPlaces(false, t, false);
                if (!type.copyable || sources.empty()) {
                    return false;
                }
                const ObjectValue& source = sources[choices_.below(sources.size())];
                leaves = newObject(t);
                copyConstruct(t, leaves, source.leaves);
                statement = "auto " + *name + " = " + source.source;
                add(Feature::kObjectCopied);
                break;
            }
            case 1: {
                const std::optional<ObjectValue> temporary = makeTemporary(t);
                if (!temporary) {
                    return false;
                }
                leaves = temporary->leaves;
                statement = "auto " + *name + " = " + temporary->source;
                add(Feature::kObjectDeclaredFromTemporary);
                break;
            }
            case 2: {
                const std::vector<ObjectValue> places = objectPlaces(false, t, false);
                if (places.empty()) {
                    return false;
                }
                const ObjectValue& place = places[choices_.below(places.size())];
                const bool constant = choices_.chance(50);
                leaves = place.leaves;
                isConst = constant || place.isConst;
                isReference = true;
                statement = std::string(constant ? "const auto& " : "auto& ") + *name + " = " +
                            place.source;
                add(Feature::kAutoReference);
                break;
            }
            default: {
                const std::vector<ObjectValue> movable = objectPlaces(false, t, true);
                if (type.fromRvalue == Rvalue::kNone || movable.empty()) {
                    return false;
                }
                const ObjectValue& source = movable[choices_.below(movable.size())];
                leaves = newObject(t);
                rvalueConstruct(t, leaves, source.leaves);
                statement = "auto " + *name + " = std::move(" + source.source + ")";
                add(Feature::kObjectMoved);
                break;
            }
        }
        declaring_.clear();
        line(statement + ";");
        declareObject(*name, t, leaves, isConst, isReference);
        add(Feature::kAutoVariable);
        add(Feature::kClass);
        return true;
    }

    // ---- references

    // `String& r = a;`, `const String& r = a;`, `const String& r = a + b;`
    // (which keeps the sum alive as long as r), or a reference to what a call
    // returns, if it is not a temporary.
    bool writeReferenceDeclaration() {
        const std::optional<std::string> name = freshName(kNames);
        if (!name) {
            return false;
        }
        declaring_ = *name;
        const bool calls = callable(kStringValued, true);
        const std::size_t form =
            choices_.weighted(std::array<unsigned, 4>{30, 25, 30, calls ? 15U : 0U});
        Variable reference;
        reference.name = *name;
        reference.isReference = true;
        std::string source;
        switch (form) {
            case 0:
            case 1: {
                const std::optional<Place> place = anyString(form == 0);
                if (!place) {
                    return false;
                }
                source = place->source;
                reference.objects = {place->object};
                reference.isConst = form == 1 || place->isConst;
                add(form == 0 ? Feature::kReferenceVariable : Feature::kConstReferenceVariable);
                break;
            }
            case 2: {
                const Expression made = makeNewString(true);
                pay(made.isText ? 2 : made.lines);
                source = made.source;
                reference.objects = {newString(made.chars)};
                reference.isConst = true;
                add(Feature::kLifetimeExtension);
                break;
            }
            default: {
                const Expression call = makeStringCall(kStringValued, true);
                pay(call.lines);
                source = call.source;
                if (call.prvalue) {
                    reference.objects = {newString(call.chars)};
                    reference.isConst = true;
                    add(Feature::kLifetimeExtension);
                } else {
                    // A reference to a temporary of the call would outlive it.
                    require(!call.refersToTemporary);
                    reference.objects = {call.object.value_or(0)};
                    reference.isConst = call.isConst || choices_.chance(30);
                    add(reference.isConst ? Feature::kConstReferenceVariable
                                          : Feature::kReferenceVariable);
                }
                break;
            }
        }
        declaring_.clear();
        line(std::string(reference.isConst ? "const String& " : "String& ") + *name + " = " +
             source + ";");
        declare(std::move(reference));
        return true;
    }

    // ---- arrays and structs

    // The initialiser of a String copy-initialised from it, an element or a
    // member: a text, a copy of a String in scope, or a new String.
    std::string stringInitialiser(std::string& chars, unsigned& lines) {
        switch (choices_.weighted(std::array<unsigned, 3>{40, hasString() ? 30U : 0U, 30})) {
            case 0: {
                const Text text = makeText();
                chars = text.chars();
                lines += 1;
                return text.source;
            }
            case 1: {
                const Expression copied = named(*anyString());
                chars = copied.chars;
                lines += 1 + lengthOf(chars);
                return copied.source;
            }
            default: {
                const Expression made = makeNewString(false);
                chars = made.chars;
                lines += made.isText ? 1 : made.lines - 1;
                return made.source;
            }
        }
    }

    // The braces initialising a struct of `type`, all of its members or the
    // first of them, the others empty and zero; the members' objects go to
    // `objects`.
    std::string memberInitialisers(const StructType& type, std::vector<std::size_t>& objects,
                                   unsigned& lines) {
        const std::size_t members = type.members.size();
        const std::size_t given = choices_.chance(75) ? members : choices_.below(members + 1);
        std::string text = "{";
        for (std::size_t m = 0; m < members; ++m) {
            const Member& member = type.members[m];
            if (m >= given) {
                if (member.isString) {
                    lines += 1;
                    objects.push_back(newString(""));
                } else {
                    objects.push_back(newScalar(0));
                }
                continue;
            }
            text += m == 0 ? "" : ", ";
            if (member.isString) {
                std::string chars;
                text += stringInitialiser(chars, lines);
                objects.push_back(newString(chars));
            } else {
                // Of the member's own type: braces allow no narrowing.
                const Expression value = member.scalar == Scalar::kInt    ? makeInt(1, false)
                                         : member.scalar == Scalar::kBool ? makeBool(1, false)
                                                                          : makeChar(false);
                lines += value.lines;
                text += value.source;
                objects.push_back(newScalar(value.number));
            }
        }
        return text + "}";
    }

    // Copies of the members `from` designates, for a struct of `type`.
    std::vector<std::size_t> copiesOf(const StructType& type, const std::vector<std::size_t>& from,
                                      unsigned& lines) {
        std::vector<std::size_t> objects;
        for (std::size_t m = 0; m < type.members.size(); ++m) {
            if (type.members[m].isString) {
                const std::string chars = state_.strings[from[m]];
                lines += 1 + lengthOf(chars);
                objects.push_back(newString(chars));
            } else {
                objects.push_back(newScalar(state_.scalars[from[m]]));
            }
        }
        return objects;
    }

    bool writeStructDeclaration() {
        const std::size_t type = choices_.below(types_.size());
        const StructType& structType = types_[type];
        const std::optional<std::string> name = freshName(kAggregateNames);
        if (!name) {
            return false;
        }
        declaring_ = *name;
        const std::vector<StructPlace> sources = structPlaces(false, type);
        const bool allStrings = structType.strings() == structType.members.size();
        const std::size_t form = choices_.weighted(
            std::array<unsigned, 5>{30, 20, 10, sources.empty() ? 0U : 80U, allStrings ? 10U : 0U});
        Variable variable;
        variable.name = *name;
        variable.kind = Kind::kStruct;
        variable.type = type;
        unsigned lines = 0;
        std::string declarator = *name;
        switch (form) {
            case 0:
                declarator += memberInitialisers(structType, variable.objects, lines);
                break;
            case 1:
                declarator += " = " + memberInitialisers(structType, variable.objects, lines);
                break;
            case 2:
                for (const Member& member : structType.members) {
                    variable.objects.push_back(member.isString ? newString("") : newScalar(0));
                }
                lines += structType.strings();
                declarator += "{}";
                break;
            case 3: {
                const StructPlace& source = sources[choices_.below(sources.size())];
                variable.objects = copiesOf(structType, source.objects, lines);
                declarator = choices_.chance(60)
                                 ? declarator + " = " + source.source
                                 : initialised(declarator, source.source, choices_.chance(40));
                add(Feature::kStructCopy);
                break;
            }
            default:
                for (std::size_t m = 0; m < structType.members.size(); ++m) {
                    variable.objects.push_back(newString(""));
                }
                lines += structType.strings();
                break;
        }
        declaring_.clear();
        pay(lines);
        line(structType.name + " " + declarator + ";");
        declare(std::move(variable));
        add(Feature::kStruct);
        return true;
    }

    // `a = b;` between two structs of one type: each member assigned in turn.
    bool writeStructAssignment() {
        const std::vector<StructPlace> targets = structPlaces(true, 0);
        if (targets.empty()) {
            return false;
        }
        const StructPlace target = targets[choices_.below(targets.size())];
        const std::vector<StructPlace> sources = structPlaces(false, target.type);
        const StructPlace source = sources[choices_.below(sources.size())];
        const StructType& type = types_[target.type];
        unsigned lines = 0;
        for (std::size_t m = 0; m < type.members.size(); ++m) {
            if (type.members[m].isString) {
                lines += 1 + (target.objects[m] == source.objects[m]
                                  ? 0
                                  : lengthOf(state_.strings[source.objects[m]]));
                state_.strings[target.objects[m]] = state_.strings[source.objects[m]];
            } else {
                state_.scalars[target.objects[m]] = state_.scalars[source.objects[m]];
            }
        }
        pay(lines);
        line(target.source + " = " + source.source + ";");
        add(Feature::kStructAssignment);
        return true;
    }

    bool writeArrayDeclaration() {
        const bool ofStructs = !types_.empty() && choices_.chance(55);
        const std::optional<std::string> name = freshName(kAggregateNames);
        if (!name) {
            return false;
        }
        declaring_ = *name;
        Variable variable;
        variable.name = *name;
        variable.count = choices_.between(1, 3);
        const std::string count = std::to_string(variable.count);
        unsigned lines = 0;
        std::string statement;
        if (!ofStructs) {
            variable.kind = Kind::kStringArray;
            const std::size_t form = choices_.weighted(std::array<unsigned, 4>{25, 45, 20, 10});
            const unsigned given = form == 1   ? choices_.between(1, variable.count)
                                   : form == 2 ? variable.count
                                               : 0;
            std::string list;
            for (unsigned k = 0; k < variable.count; ++k) {
                std::string chars;
                if (k < given) {
                    list += (k == 0 ? "" : ", ") + stringInitialiser(chars, lines);
                } else {
                    lines += 1;
                }
                variable.objects.push_back(newString(chars));
            }
            statement = "String " + *name + "[" + (form == 2 ? "" : count) + "]" +
                        (form == 0   ? ""
                         : form == 3 ? "{}"
                                     : " = {" + list + "}");
            add(Feature::kArrayOfStrings);
        } else {
            variable.kind = Kind::kStructArray;
            variable.type = choices_.below(types_.size());
            const StructType& type = types_[variable.type];
            const bool allStrings = type.strings() == type.members.size();
            const std::size_t form =
                choices_.weighted(std::array<unsigned, 3>{55, 25, allStrings ? 20U : 0U});
            std::string list;
            for (unsigned k = 0; k < variable.count; ++k) {
                if (form == 0) {
                    list +=
                        (k == 0 ? "" : ", ") + memberInitialisers(type, variable.objects, lines);
                    continue;
                }
                for (const Member& member : type.members) {
                    variable.objects.push_back(member.isString ? newString("") : newScalar(0));
                }
                lines += type.strings();
            }
            statement = type.name + " " + *name + "[" + count + "]" +
                        (form == 0   ? " = {" + list + "}"
                         : form == 1 ? "{}"
                                     : "");
            add(Feature::kArrayOfStructs);
            add(Feature::kStruct);
        }
        declaring_.clear();
        pay(lines);
        line(statement + ";");
        declare(std::move(variable));
        return true;
    }

    // ---- the program's own classes: their design

    // The classes of a whole program, each perhaps holding objects of those before it.
    void makeClasses() {
        static constexpr std::array<std::string_view, 4> kClassNames{"Box", "Cell", "Token",
                                                                     "Badge"};
        const unsigned count = choices_.between(1, 3);
        const unsigned start = choices_.below(kClassNames.size());
        for (unsigned i = 0; i < count; ++i) {
            classes_.push_back(
                makeClassType(std::string(kClassNames[(start + i) % kClassNames.size()])));
            classes_.back().text = classText(classes_.size() - 1);
        }
        for (std::size_t t = 0; t < classes_.size(); ++t) {
            makeObjectFunctions(t);
        }
    }

    // A literal of `parameter`'s type, for the class's own text.
    Argument literalFor(Passing passing, Scalar scalar) {
        Argument argument;
        if (passing != Passing::kScalar) {
            const Text text = makeText();
            argument.source = text.source;
            argument.chars = text.chars();
            return argument;
        }
        switch (scalar) {
            case Scalar::kBool:
                argument.number = choices_.chance(50) ? 1 : 0;
                argument.source = argument.number != 0 ? "true" : "false";
                break;
            case Scalar::kChar: {
                const Character& character = kCharacters[choices_.below(kCharacters.size() - 1)];
                argument.number = valueOf(character.value);
                argument.source = std::string(character.source);
                break;
            }
            default:
                argument.number = choices_.below(10);
                argument.source = std::to_string(argument.number);
                break;
        }
        return argument;
    }

    std::vector<Argument> literalsFor(const Constructor& constructor) {
        std::vector<Argument> arguments;
        for (const Parameter& parameter : constructor.parameters) {
            arguments.push_back(literalFor(parameter.passing, parameter.scalar));
        }
        return arguments;
    }

    static std::string joinedSources(const std::vector<Argument>& arguments) {
        std::string text;
        for (const Argument& argument : arguments) {
            text += (text.empty() ? "" : ", ") + argument.source;
        }
        return text;
    }

    // The constructors of class `type` a call with arguments may name: not
    // deleted, not defaulted, with `arity` parameters (any number but 0 if none).
    static std::vector<std::size_t> constructorsOf(const ClassType& type,
                                                   std::optional<std::size_t> arity) {
        std::vector<std::size_t> found;
        for (std::size_t c = 0; c < type.constructors.size(); ++c) {
            const Constructor& constructor = type.constructors[c];
            if (constructor.declared == Declared::kWritten &&
                (arity ? constructor.parameters.size() == *arity
                       : !constructor.parameters.empty())) {
                found.push_back(c);
            }
        }
        return found;
    }

    ClassType makeClassType(std::string name) {
        static constexpr std::array<std::string_view, 5> kStringFields{"label", "title", "tag",
                                                                       "note", "code"};
        static constexpr std::array<std::string_view, 4> kScalarFields{"count", "level", "mark",
                                                                       "depth"};
        static constexpr std::array<std::string_view, 2> kObjectFields{"inner", "part"};
        static constexpr std::array<Scalar, 4> kScalars{Scalar::kInt, Scalar::kBool, Scalar::kChar,
                                                        Scalar::kUnsignedShort};
        ClassType type;
        type.name = std::move(name);
        type.isStruct = choices_.chance(35);
        // The earlier classes an object member may be of: default-constructible ones.
        std::vector<std::size_t> members;
        for (std::size_t t = 0; t < classes_.size(); ++t) {
            if (classes_[t].defaultConstructible()) {
                members.push_back(t);
            }
        }
        const unsigned count = choices_.between(1, 4);
        const unsigned stringAt = choices_.below(count);
        unsigned strings = 0;
        unsigned scalars = 0;
        unsigned objects = 0;
        for (unsigned i = 0; i < count; ++i) {
            Field field;
            const std::size_t kind =
                i == stringAt
                    ? 0
                    : choices_.weighted(std::array<unsigned, 3>{
                          40, 40, !members.empty() && objects < kObjectFields.size() ? 25U : 0U});
            field.isPublic = choices_.chance(type.isStruct ? 70 : 35);
            if (kind == 0) {
                field.name = std::string(kStringFields[strings++ % kStringFields.size()]);
                if (choices_.chance(30)) {
                    const Text text = makeText();
                    const bool braced = choices_.chance(40);
                    field.initialiser = braced ? "{" + text.source + "}" : " = " + text.source;
                    field.chars = text.chars();
                }
            } else if (kind == 1) {
                field.kind = FieldKind::kScalar;
                field.name = std::string(kScalarFields[scalars++ % kScalarFields.size()]);
                field.scalar = choices_.oneOf(kScalars);
                if (choices_.chance(55)) {
                    const Argument value = literalFor(Passing::kScalar, field.scalar);
                    field.initialiser =
                        choices_.chance(40) ? "{" + value.source + "}" : " = " + value.source;
                    field.value = value.number;
                }
            } else {
                field.kind = FieldKind::kObject;
                field.name = std::string(kObjectFields[objects++]);
                field.type = members[choices_.below(members.size())];
            }
            type.fields.push_back(std::move(field));
        }
        type.printed = stringAt;
        layOut(type);

        // The constructors with parameters, each of its own number of them.
        const unsigned withParameters =
            static_cast<unsigned>(choices_.weighted(std::array<unsigned, 3>{25, 45, 30}));
        const unsigned shift = choices_.below(3);
        for (unsigned i = 0; i < withParameters; ++i) {
            type.constructors.push_back(makeConstructor(type, (shift + i) % 3 + 1));
        }
        // Default arguments for the last parameters of the constructor with
        // the most, as many as leave no call that another constructor could
        // take too (nor a default constructor).
        if (!type.constructors.empty() && choices_.chance(35)) {
            std::size_t widest = 0;
            for (std::size_t c = 1; c < type.constructors.size(); ++c) {
                if (type.constructors[c].parameters.size() >
                    type.constructors[widest].parameters.size()) {
                    widest = c;
                }
            }
            const std::size_t arity = type.constructors[widest].parameters.size();
            std::size_t most = 0;
            for (std::size_t left = 1; left < arity && constructorsOf(type, arity - left).empty();
                 ++left) {
                most = left;
            }
            if (most > 0) {
                giveDefaults(type.constructors[widest].parameters, most);
            }
        }
        // The default constructor: none, written, delegating, defaulted, deleted.
        const std::size_t byDefault = choices_.weighted(
            std::array<unsigned, 5>{30, 35, type.constructors.empty() ? 0U : 15U, 15, 5});
        if (byDefault != 0) {
            Constructor constructor;
            constructor.declared = byDefault == 3   ? Declared::kDefaulted
                                   : byDefault == 4 ? Declared::kDeleted
                                                    : Declared::kWritten;
            constructor.outside = byDefault != 4 && choices_.chance(byDefault == 3 ? 20 : 25);
            if (byDefault == 2) {
                constructor.target = choices_.below(type.constructors.size());
                constructor.targetArguments = literalsFor(type.constructors[*constructor.target]);
                constructor.body.push_back(printStep(type, type.name + "() "));
            } else if (byDefault == 1) {
                fillConstructor(type, constructor);
            }
            type.defaultConstructor = type.constructors.size();
            type.constructors.push_back(std::move(constructor));
        }

        static constexpr std::array<unsigned, 4> kSpecials{45, 35, 10, 10};
        type.copy = static_cast<Declared>(choices_.weighted(kSpecials));
        type.assign = static_cast<Declared>(choices_.weighted(kSpecials));
        type.destructor =
            static_cast<Declared>(choices_.weighted(std::array<unsigned, 3>{50, 40, 10}));
        bool membersCopyable = true;
        bool membersAssignable = true;
        for (const Field& field : type.fields) {
            if (field.kind == FieldKind::kObject) {
                membersCopyable = membersCopyable && classes_[field.type].copyable;
                membersAssignable = membersAssignable && classes_[field.type].assignable;
            }
        }
        if (type.copy == Declared::kWritten) {
            type.copyOutside = choices_.chance(25);
            type.copied = takenMembers(type, [](const ClassType& c) { return c.copyable; });
            if (!anyTaken(type.copied)) {
                type.copied[type.printed] = true;  // the copy reads `other`
            }
            type.copyBody.push_back(printStep(type, type.name + "(const " + type.name + "&) "));
            if (choices_.chance(30)) {
                type.copyBody.push_back(appendStep(type));
            }
        }
        if (type.assign == Declared::kWritten) {
            type.assignOutside = choices_.chance(25);
            type.assigned = takenMembers(type, [](const ClassType& c) { return c.assignable; });
        }
        if (type.destructor == Declared::kWritten) {
            type.destructorOutside = choices_.chance(25);
        }
        makeMoves(type);
        // A class that no constructor can make gets a default constructor.
        if (type.constructors.empty() &&
            (type.copy != Declared::kImplicit || type.move != Declared::kImplicit)) {
            Constructor constructor;
            fillConstructor(type, constructor);
            type.defaultConstructor = 0;
            type.constructors.push_back(std::move(constructor));
        } else if (constructorsOf(type, std::nullopt).empty() && type.defaultConstructor &&
                   type.constructors[*type.defaultConstructor].declared == Declared::kDeleted) {
            type.constructors[*type.defaultConstructor].declared = Declared::kWritten;
            fillConstructor(type, type.constructors[*type.defaultConstructor]);
        }
        type.implicitDefault = type.constructors.empty() && type.copy == Declared::kImplicit &&
                               type.move == Declared::kImplicit;
        if (type.defaultConstructor) {
            const Constructor& constructor = type.constructors[*type.defaultConstructor];
            type.providedDefault =
                constructor.declared == Declared::kWritten ||
                (constructor.declared == Declared::kDefaulted && constructor.outside);
        }
        // A defaulted copy of members that cannot be copied would be deleted, which
        // the compilers warn of: C++ declares it instead.
        if (!membersCopyable && type.copy == Declared::kDefaulted) {
            type.copy = Declared::kImplicit;
        }
        if (!membersAssignable && type.assign == Declared::kDefaulted) {
            type.assign = Declared::kImplicit;
        }
        // An implicit copy beside a declared copy assignment (or the other way)
        // is deprecated, and warned of: it is never used. Beside a declared
        // move, C++ deletes it.
        const bool declaresMove =
            type.move != Declared::kImplicit || type.moveAssign != Declared::kImplicit;
        type.copyable =
            type.copy == Declared::kWritten ||
            (membersCopyable && (type.copy == Declared::kDefaulted ||
                                 (type.copy == Declared::kImplicit &&
                                  type.assign == Declared::kImplicit && !declaresMove)));
        type.assignable =
            type.assign == Declared::kWritten ||
            (membersAssignable && (type.assign == Declared::kDefaulted ||
                                   (type.assign == Declared::kImplicit &&
                                    type.copy == Declared::kImplicit && !declaresMove)));
        settleRvalues(type);
        makeMethods(type);
        // A private scalar that no member function names is warned of.
        for (std::size_t f = 0; f < type.fields.size(); ++f) {
            if (type.fields[f].kind != FieldKind::kScalar) {
                continue;
            }
            const bool named =
                std::any_of(type.methods.begin(), type.methods.end(), [f](const Method& m) {
                    return (m.field == f &&
                            (m.kind == MethodKind::kGet || m.kind == MethodKind::kBump)) ||
                           m.second == f;
                });
            if (!named) {
                type.fields[f].isPublic = true;
            }
        }
        // No aggregate: C++17 would initialise one from braces member by member.
        const bool provided = std::any_of(
            type.constructors.begin(), type.constructors.end(), [](const Constructor& c) {
                return c.declared == Declared::kWritten || c.isExplicit ||
                       (c.declared == Declared::kDefaulted && c.outside);
            });
        const bool allPublic = std::all_of(type.fields.begin(), type.fields.end(),
                                           [](const Field& f) { return f.isPublic; });
        if (!provided && allPublic) {
            type.fields[type.printed].isPublic = false;
        }
        layOut(type);
        return type;
    }

    // The members of `type` a written copy or move takes from `other`: each
    // most of the time, an object member only if its class `takes` one.
    template <typename Takes>
    std::vector<bool> takenMembers(const ClassType& type, Takes takes) {
        std::vector<bool> taken;
        for (const Field& field : type.fields) {
            taken.push_back(choices_.chance(85) &&
                            (field.kind != FieldKind::kObject || takes(classes_[field.type])));
        }
        return taken;
    }

    // Whether the written copy or move that takes `members` takes any.
    static bool anyTaken(const std::vector<bool>& members) {
        return std::find(members.begin(), members.end(), true) != members.end();
    }

    // Whether every object member of `type` can be made from an rvalue, and
    // assigned one, by its own class.
    std::pair<bool, bool> membersMove(const ClassType& type) const {
        bool constructs = true;
        bool assigns = true;
        for (const Field& field : type.fields) {
            if (field.kind == FieldKind::kObject) {
                constructs = constructs && classes_[field.type].fromRvalue != Rvalue::kNone;
                assigns = assigns && classes_[field.type].assignRvalue != Rvalue::kNone;
            }
        }
        return {constructs, assigns};
    }

    // The move constructor and move assignment of `type`: mostly left to C++,
    // otherwise each written, defaulted, deleted or left to C++.
    void makeMoves(ClassType& type) {
        if (choices_.chance(50)) {
            static constexpr std::array<unsigned, 4> kMoves{25, 45, 20, 10};
            type.move = static_cast<Declared>(choices_.weighted(kMoves));
            type.moveAssign = static_cast<Declared>(choices_.weighted(kMoves));
        }
        const auto [constructs, assigns] = membersMove(type);
        // A defaulted move of members that cannot be moved would be deleted,
        // which clang warns of: the class writes its own instead.
        if (!constructs && type.move == Declared::kDefaulted) {
            type.move = Declared::kWritten;
        }
        if (!assigns && type.moveAssign == Declared::kDefaulted) {
            type.moveAssign = Declared::kWritten;
        }
        for (std::size_t f = 0; f < type.fields.size(); ++f) {
            type.movedByName.push_back(choices_.chance(50));
        }
        if (type.move == Declared::kWritten) {
            type.moveOutside = choices_.chance(20);
            type.moved = takenMembers(
                type, [](const ClassType& c) { return c.fromRvalue != Rvalue::kNone; });
            // It empties the String it took, or at least reads `other`.
            type.moveClears = !anyTaken(type.moved) || choices_.chance(75);
            type.moveBody.push_back(printStep(type, type.name + "(" + type.name + "&&) "));
        }
        if (type.moveAssign == Declared::kWritten) {
            type.moveAssigned = takenMembers(
                type, [](const ClassType& c) { return c.assignRvalue != Rvalue::kNone; });
            type.moveAssignClears = choices_.chance(70);
        }
        // A move the class writes is `noexcept` more often than one it defaults.
        const auto marksNoexcept = [this](Declared declared) {
            return (declared == Declared::kWritten || declared == Declared::kDefaulted) &&
                   choices_.chance(declared == Declared::kWritten ? 60 : 30);
        };
        type.moveNoexcept = marksNoexcept(type.move);
        type.moveAssignNoexcept = marksNoexcept(type.moveAssign);
    }

    // What C++ runs for `T x = std::move(y);` and `x = std::move(y);` of
    // `type`: its move where it has one (C++ declares the moves only where the
    // class declares no copy, no destructor and no other move), its copy where
    // it has none; nothing where the move is deleted, or is C++'s own of a
    // member that cannot be moved (deleted, or a copy the generator never
    // uses).
    void settleRvalues(ClassType& type) const {
        const auto [constructs, assigns] = membersMove(type);
        const bool declaresNothing = type.copy == Declared::kImplicit &&
                                     type.assign == Declared::kImplicit &&
                                     type.destructor == Declared::kImplicit;
        const auto settle = [&](Declared own, Declared other, bool members, bool copies) {
            if (own == Declared::kDeleted) {
                return Rvalue::kNone;
            }
            if (own == Declared::kWritten) {
                return Rvalue::kMove;
            }
            if (own == Declared::kDefaulted || (declaresNothing && other == Declared::kImplicit)) {
                return members ? Rvalue::kMove : Rvalue::kNone;
            }
            return copies ? Rvalue::kCopy : Rvalue::kNone;
        };
        type.fromRvalue = settle(type.move, type.moveAssign, constructs, type.copyable);
        type.assignRvalue = settle(type.moveAssign, type.move, assigns, type.assignable);
    }

    // The leaves of `type`, from its members'.
    void layOut(ClassType& type) {
        type.leaves.clear();
        type.offsets.clear();
        type.widths.clear();
        for (const Field& field : type.fields) {
            type.offsets.push_back(type.leaves.size());
            if (field.kind == FieldKind::kObject) {
                for (const Leaf& leaf : classes_[field.type].leaves) {
                    type.leaves.push_back({leaf.isString, leaf.scalar, field.name + "." + leaf.path,
                                           leaf.isPublic && field.isPublic});
                }
            } else {
                type.leaves.push_back(
                    {field.kind == FieldKind::kString, field.scalar, field.name, field.isPublic});
            }
            type.widths.push_back(type.leaves.size() - type.offsets.back());
        }
    }

    Step printStep(const ClassType& type, std::string label) {
        Step step;
        step.label = std::move(label);
        step.field = type.printed;
        step.viaThis = choices_.chance(25);
        return step;
    }

    Step appendStep(const ClassType& type) {
        static constexpr std::array<std::string_view, 4> kMarks{"'", "!", "+", "*"};
        Step step;
        step.kind = StepKind::kAppend;
        step.field = type.printed;
        const std::string_view mark = choices_.oneOf(kMarks);
        step.chars = std::string(mark);
        step.source = "\"" + std::string(mark) + "\"";
        step.viaThis = choices_.chance(25);
        return step;
    }

    Constructor makeConstructor(const ClassType& type, unsigned arity) {
        Constructor constructor;
        std::vector<std::string_view> taken;
        for (unsigned i = 0; i < arity; ++i) {
            Parameter parameter;
            parameter.passing =
                static_cast<Passing>(choices_.weighted(std::array<unsigned, 4>{30, 40, 0, 30}));
            static constexpr std::array<Scalar, 4> kScalars{Scalar::kInt, Scalar::kBool,
                                                            Scalar::kChar, Scalar::kUnsignedShort};
            parameter.scalar = choices_.oneOf(kScalars);
            constructor.parameters.push_back(parameter);
        }
        for (Parameter& parameter : constructor.parameters) {
            parameter.name = parameterName(parameter, taken);
            taken.push_back(parameter.name);
        }
        constructor.isExplicit = choices_.chance(arity == 1 ? 40 : 15);
        constructor.outside = choices_.chance(25);
        fillConstructor(type, constructor);
        return constructor;
    }

    // A written constructor's member initialisers, in the members' order, and body.
    void fillConstructor(const ClassType& type, Constructor& constructor) {
        std::vector<bool> used(constructor.parameters.size(), false);
        for (std::size_t f = 0; f < type.fields.size(); ++f) {
            const Field& field = type.fields[f];
            if (!choices_.chance(75)) {
                continue;
            }
            Initialiser initialiser;
            initialiser.field = f;
            initialiser.braced = choices_.chance(30);
            std::vector<std::size_t> fitting;
            for (std::size_t p = 0; p < constructor.parameters.size(); ++p) {
                const Parameter& parameter = constructor.parameters[p];
                if ((field.kind == FieldKind::kString && parameter.passing != Passing::kScalar) ||
                    (field.kind == FieldKind::kScalar && parameter.passing == Passing::kScalar &&
                     parameter.scalar == field.scalar)) {
                    fitting.push_back(p);
                }
            }
            std::vector<std::size_t> earlier;
            for (std::size_t e = 0; e < f; ++e) {
                if (type.fields[e].kind == FieldKind::kString) {
                    earlier.push_back(e);
                }
            }
            if (field.kind == FieldKind::kObject) {
                const ClassType& inner = classes_[field.type];
                const std::vector<std::size_t> made = constructorsOf(inner, std::nullopt);
                if (!made.empty() && choices_.chance(60)) {
                    initialiser.from = From::kArguments;
                    initialiser.index = made[choices_.below(made.size())];
                    initialiser.arguments = literalsFor(inner.constructors[initialiser.index]);
                } else {
                    initialiser.from = From::kEmpty;
                }
            } else {
                const std::size_t from = choices_.weighted(std::array<unsigned, 4>{
                    fitting.empty() ? 0U : 50U, 25, 10,
                    earlier.empty() || field.kind != FieldKind::kString ? 0U : 15U});
                if (from == 0) {
                    initialiser.from = From::kParameter;
                    initialiser.index = fitting[choices_.below(fitting.size())];
                    used[initialiser.index] = true;
                } else if (from == 1) {
                    const Argument value = literalFor(
                        field.kind == FieldKind::kString ? Passing::kValue : Passing::kScalar,
                        field.scalar);
                    initialiser.from =
                        field.kind == FieldKind::kString ? From::kText : From::kNumber;
                    initialiser.arguments = {value};
                    initialiser.chars = value.chars;
                    initialiser.number = value.number;
                } else if (from == 2) {
                    initialiser.from = From::kEmpty;
                } else {
                    initialiser.from = From::kEarlier;
                    initialiser.index = earlier[choices_.below(earlier.size())];
                }
            }
            constructor.initialisers.push_back(std::move(initialiser));
        }
        const std::string label = type.name + "(" + parameterTypes(constructor) + ") ";
        Step print = printStep(type, label);
        for (std::size_t p = 0; p < used.size(); ++p) {
            if (!used[p] && choices_.chance(50)) {
                // A scalar member left without a value may take the parameter's.
                for (std::size_t f = 0; f < type.fields.size(); ++f) {
                    const Field& field = type.fields[f];
                    if (field.kind == FieldKind::kScalar && field.initialiser.empty() &&
                        constructor.parameters[p].passing == Passing::kScalar &&
                        constructor.parameters[p].scalar == field.scalar &&
                        !initialises(constructor, f)) {
                        Step set;
                        set.kind = StepKind::kSet;
                        set.field = f;
                        set.parameter = p;
                        set.viaThis = choices_.chance(30);
                        constructor.body.push_back(set);
                        used[p] = true;
                        break;
                    }
                }
            }
        }
        bool prints = choices_.chance(75);
        for (std::size_t p = 0; p < used.size(); ++p) {
            if (!used[p]) {
                print.parameters.push_back(p);
                prints = true;
            }
        }
        if (prints) {
            constructor.body.insert(constructor.body.begin(), print);
        }
        if (choices_.chance(15)) {
            constructor.body.push_back(appendStep(type));
        }
    }

    static bool initialises(const Constructor& constructor, std::size_t field) {
        return std::any_of(constructor.initialisers.begin(), constructor.initialisers.end(),
                           [field](const Initialiser& i) { return i.field == field; });
    }

    static std::string parameterTypes(const Constructor& constructor) {
        std::string text;
        for (const Parameter& parameter : constructor.parameters) {
            const std::string declaration = parameter.declaration();
            text += (text.empty() ? "" : ", ") +
                    declaration.substr(0, declaration.size() - parameter.name.size() - 1);
        }
        return text;
    }

    void makeMethods(ClassType& type) {
        std::vector<std::size_t> strings;
        std::vector<std::size_t> scalars;
        std::vector<std::size_t> ints;
        for (std::size_t f = 0; f < type.fields.size(); ++f) {
            const Field& field = type.fields[f];
            if (field.kind == FieldKind::kString) {
                strings.push_back(f);
            } else if (field.kind == FieldKind::kScalar) {
                scalars.push_back(f);
                if (field.scalar == Scalar::kInt) {
                    ints.push_back(f);
                }
            }
        }
        const auto pick = [this](const std::vector<std::size_t>& from) {
            return from[choices_.below(from.size())];
        };
        static constexpr std::array<MethodKind, 9> kKinds{
            MethodKind::kGet,    MethodKind::kName,      MethodKind::kDescribe,
            MethodKind::kAdd,    MethodKind::kBump,      MethodKind::kShow,
            MethodKind::kRename, MethodKind::kDuplicate, MethodKind::kSameLength};
        static constexpr std::array<std::string_view, 9> kMethodNames{
            "get", "name", "describe", "add", "bump", "show", "rename", "duplicate", "sameLength"};
        const bool observerFirst = choices_.chance(50);
        for (std::size_t k = 0; k < kKinds.size(); ++k) {
            const MethodKind kind = kKinds[k];
            const bool possible = (kind != MethodKind::kGet || !scalars.empty()) &&
                                  (kind != MethodKind::kBump || !ints.empty()) &&
                                  (kind != MethodKind::kDuplicate || type.copyable);
            // Every class has show or name, which functions taking one call.
            const bool needed = (kind == MethodKind::kShow && observerFirst) ||
                                (kind == MethodKind::kName && !observerFirst);
            if (!possible || (!needed && !choices_.chance(40))) {
                continue;
            }
            Method method;
            method.kind = kind;
            method.name = std::string(kMethodNames[k]);
            method.field = kind == MethodKind::kGet    ? pick(scalars)
                           : kind == MethodKind::kBump ? pick(ints)
                                                       : pick(strings);
            if (kind == MethodKind::kShow && !scalars.empty() && choices_.chance(60)) {
                method.second = pick(scalars);
            }
            method.viaThis = choices_.chance(30);
            method.outside = choices_.chance(25);
            method.passing = choices_.chance(60) ? Passing::kConstReference : Passing::kValue;
            method.parameter = kind == MethodKind::kBump ? "k" : choices_.chance(50) ? "s" : "word";
            method.sum = choices_.chance(60);
            if (kind == MethodKind::kDescribe) {
                method.suffix = makeText();
            }
            type.methods.push_back(std::move(method));
        }
    }

    // Functions of fixed shapes taking or returning objects of class `t`.
    void makeObjectFunctions(std::size_t t) {
        const ClassType& type = classes_[t];
        static constexpr std::array<std::string_view, 5> kBaseNames{"inspect", "build", "either",
                                                                    "fresh", "take"};
        for (std::size_t k = 0; k < kBaseNames.size(); ++k) {
            const auto kind = static_cast<ObjectFunctionKind>(k);
            const std::vector<std::size_t> made = constructorsOf(type, std::nullopt);
            const bool takes =
                kind == ObjectFunctionKind::kInspect || kind == ObjectFunctionKind::kTake;
            // A returned local needs a move or a copy, even where it is elided.
            const bool returnsLocal =
                kind == ObjectFunctionKind::kBuild || kind == ObjectFunctionKind::kEither;
            if ((returnsLocal && type.fromRvalue == Rvalue::kNone) || (!takes && made.empty()) ||
                !choices_.chance(45)) {
                continue;
            }
            ObjectFunction function;
            function.kind = kind;
            function.type = t;
            function.name = std::string(kBaseNames[k]) + type.name;
            if (!takes) {
                function.constructor = made[choices_.below(made.size())];
                function.arguments = literalsFor(type.constructors[function.constructor]);
                function.otherConstructor = made[choices_.below(made.size())];
                function.otherArguments = literalsFor(type.constructors[function.otherConstructor]);
            } else {
                function.observer = type.method(MethodKind::kShow) != nullptr ? MethodKind::kShow
                                                                              : MethodKind::kName;
            }
            function.text = objectFunctionText(function);
            objectFunctions_.push_back(std::move(function));
        }
    }

    // ---- the program's own classes: their text

    std::string fieldType(const Field& field) const {
        return field.kind == FieldKind::kString   ? std::string("String")
               : field.kind == FieldKind::kScalar ? spelling(field.scalar)
                                                  : classes_[field.type].name;
    }

    std::string member(const ClassType& type, std::size_t field, bool viaThis) const {
        return (viaThis ? "this->" : "") + type.fields[field].name;
    }

    std::string stepText(const ClassType& type, const Step& step,
                         const std::vector<Parameter>& parameters, bool ofOther) const {
        const std::string target = ofOther ? "other." + type.fields[*step.field].name
                                           : member(type, *step.field, step.viaThis);
        switch (step.kind) {
            case StepKind::kPrint: {
                std::string text = cout_ + " << \"" + step.label + "\" << " + target;
                for (const std::size_t p : step.parameters) {
                    text += " << ' ' << " + parameters[p].name;
                }
                return text + " << " + endl_ + ";";
            }
            case StepKind::kAppend:
                return target + " += " + step.source + ";";
            default:
                return target + " = " + parameters[*step.parameter].name + ";";
        }
    }

    // `{}`, or the lines in braces, the lines indented by `indent` spaces.
    static std::string block(const std::vector<std::string>& lines, unsigned indent) {
        if (lines.empty()) {
            return "{}\n";
        }
        std::string text = "{\n";
        for (const std::string& line : lines) {
            text += std::string(indent, ' ') + line + "\n";
        }
        return text + std::string(indent - 4, ' ') + "}\n";
    }

    // A member declared in the class, defined there or after it.
    struct MemberText {
        std::string inside;
        std::string outside;
    };

    // `head` with `lines` as its body (after `rest`: initialisers, const), in
    // the class or, if `out`, after it as `prefix Type::head...`.
    MemberText defined(const ClassType& type, const std::string& prefix, const std::string& head,
                       const std::string& rest, const std::string& declarationRest,
                       const std::vector<std::string>& lines, bool out) const {
        if (!out) {
            return {"    " + prefix + head + rest + " " + block(lines, 8), ""};
        }
        return {"    " + prefix + head + declarationRest + ";\n",
                "\n" + type.name + "::" + head + rest + " " + block(lines, 4)};
    }

    std::string initialiserText(const ClassType& type, const Constructor& constructor,
                                const Initialiser& initialiser) const {
        std::string value;
        switch (initialiser.from) {
            case From::kParameter:
                value = constructor.parameters[initialiser.index].name;
                break;
            case From::kText:
            case From::kNumber:
            case From::kArguments:
                value = joinedSources(initialiser.arguments);
                break;
            case From::kEarlier:
                value = type.fields[initialiser.index].name;
                break;
            default:
                break;
        }
        const std::string& name = type.fields[initialiser.field].name;
        return initialiser.braced ? name + "{" + value + "}" : name + "(" + value + ")";
    }

    MemberText constructorText(const ClassType& type, const Constructor& constructor) const {
        std::string parameters;
        std::string withDefaults;  // as the class declares them
        for (const Parameter& parameter : constructor.parameters) {
            parameters += (parameters.empty() ? "" : ", ") + parameter.declaration();
            withDefaults += (withDefaults.empty() ? "" : ", ") + parameter.declaration(true);
        }
        const std::string head = type.name + "(" + parameters + ")";
        const std::string declared = type.name + "(" + withDefaults + ")";
        if (constructor.declared == Declared::kDeleted) {
            return {"    " + head + " = delete;\n", ""};
        }
        if (constructor.declared == Declared::kDefaulted) {
            if (constructor.outside) {
                return {"    " + head + ";\n", "\n" + type.name + "::" + head + " = default;\n"};
            }
            return {"    " + head + " = default;\n", ""};
        }
        std::string rest;
        if (constructor.target) {
            rest = " : " + type.name + "(" + joinedSources(constructor.targetArguments) + ")";
        } else {
            for (const Initialiser& initialiser : constructor.initialisers) {
                rest +=
                    (rest.empty() ? " : " : ", ") + initialiserText(type, constructor, initialiser);
            }
        }
        std::vector<std::string> lines;
        for (const Step& step : constructor.body) {
            lines.push_back(stepText(type, step, constructor.parameters, false));
        }
        const std::string prefix = constructor.isExplicit ? "explicit " : "";
        MemberText text = defined(type, prefix, constructor.outside ? head : declared, rest, "",
                                  lines, constructor.outside);
        if (constructor.outside) {
            text.inside = "    " + prefix + declared + ";\n";
        }
        return text;
    }

    MemberText methodText(const ClassType& type, const Method& method) const {
        const std::string m = member(type, method.field, method.viaThis);
        const std::string parameter =
            (method.passing == Passing::kValue ? "String " : "const String& ") + method.parameter;
        std::string result;
        std::string head;
        std::vector<std::string> lines;
        switch (method.kind) {
            case MethodKind::kGet:
                result = spelling(type.fields[method.field].scalar) + " ";
                head = "get()";
                lines = {"return " + m + ";"};
                break;
            case MethodKind::kName:
                result = "const String& ";
                head = "name()";
                lines = {"return " + m + ";"};
                break;
            case MethodKind::kDescribe:
                result = "String ";
                head = "describe()";
                lines = {"return " + m + (method.sum ? " + " + method.suffix.source : "") + ";"};
                break;
            case MethodKind::kAdd:
                result = type.name + "& ";
                head = "add(" + parameter + ")";
                lines = {m + " += " + method.parameter + ";", "return *this;"};
                break;
            case MethodKind::kBump:
                result = type.name + "& ";
                head = "bump(int k)";
                lines = {m + " += k;", "return *this;"};
                break;
            case MethodKind::kShow: {
                result = "void ";
                head = "show()";
                std::string line = cout_ + " << " + m;
                if (method.second) {
                    line += " << ':' << " + member(type, *method.second, !method.viaThis);
                }
                lines = {line + " << " + endl_ + ";"};
                break;
            }
            case MethodKind::kRename:
                result = "void ";
                head = "rename(" + parameter + ")";
                lines = {m + " = " + method.parameter + ";"};
                break;
            case MethodKind::kDuplicate:
                result = type.name + " ";
                head = "duplicate()";
                lines = {"return *this;"};
                break;
            default:
                result = "bool ";
                head = "sameLength(const " + type.name + "& other)";
                lines = {"return " + m + ".getLength() == other." + type.fields[method.field].name +
                         ".getLength();"};
                break;
        }
        const std::string constness = method.isConst() ? " const" : "";
        if (!method.outside) {
            return {"    " + result + head + constness + " " + block(lines, 8), ""};
        }
        return {"    " + result + head + constness + ";\n",
                "\n" + result + type.name + "::" + head + constness + " " + block(lines, 4)};
    }

    // `std::move(other.m)` or `other.m`: member `f` as the written moves of
    // `type` take it from `other` (a String either way is copied, as String
    // has no move).
    static std::string movedFrom(const ClassType& type, std::size_t f) {
        const Field& field = type.fields[f];
        const bool byName = field.kind == FieldKind::kObject ||
                            (field.kind == FieldKind::kString && type.movedByName[f]);
        return byName ? "std::move(other." + field.name + ")" : "other." + field.name;
    }

    // `other.m = "";`, which empties the String other's object prints.
    static std::string clearOther(const ClassType& type) {
        return "other." + type.fields[type.printed].name + " = \"\";";
    }

    // The body of the written copy assignment of `type`, or, if `moves`, of
    // its move assignment: it prints, assigns the members it assigns from
    // `other`, empties other's printed String if it is a move that does, and
    // returns *this.
    std::vector<std::string> assignmentBody(const ClassType& type, bool moves) {
        Step print;
        print.field = type.printed;
        print.label = "operator=(" + (moves ? type.name + "&&" : "const " + type.name + "&") + ") ";
        std::vector<std::string> lines{stepText(type, print, {}, true)};
        const std::vector<bool>& assigned = moves ? type.moveAssigned : type.assigned;
        for (std::size_t f = 0; f < type.fields.size(); ++f) {
            if (assigned[f]) {
                lines.push_back(member(type, f, choices_.chance(25)) + " = " +
                                (moves ? movedFrom(type, f) : "other." + type.fields[f].name) +
                                ";");
            }
        }
        if (moves && type.moveAssignClears) {
            lines.push_back(clearOther(type));
        }
        lines.push_back("return *this;");
        return lines;
    }

    // The member initialisers and the body of the written copy constructor
    // of `type`, or, if `moves`, of its move constructor: the members it
    // takes from `other`, its steps, and, for a move that does, emptying
    // other's printed String.
    std::pair<std::string, std::vector<std::string>> constructorFromOther(const ClassType& type,
                                                                          bool moves) const {
        std::string rest;
        const std::vector<bool>& taken = moves ? type.moved : type.copied;
        for (std::size_t f = 0; f < type.fields.size(); ++f) {
            if (taken[f]) {
                rest += (rest.empty() ? " : " : ", ") + type.fields[f].name + "(" +
                        (moves ? movedFrom(type, f) : "other." + type.fields[f].name) + ")";
            }
        }
        std::vector<std::string> lines;
        for (const Step& step : moves ? type.moveBody : type.copyBody) {
            lines.push_back(stepText(type, step, {}, false));
        }
        if (moves && type.moveClears) {
            lines.push_back(clearOther(type));
        }
        return {rest, lines};
    }

    // The definition of class `t` and of the members defined after it.
    std::string classText(std::size_t t) {
        const ClassType& type = classes_[t];
        std::vector<MemberText> functions;
        for (const Constructor& constructor : type.constructors) {
            functions.push_back(constructorText(type, constructor));
        }
        const std::string self = "const " + type.name + "&";
        const auto special = [&](Declared declared, const std::string& prefix,
                                 const std::string& head, const std::string& unnamed,
                                 const std::string& rest, const std::vector<std::string>& lines,
                                 bool out) {
            if (declared == Declared::kDefaulted || declared == Declared::kDeleted) {
                functions.push_back(
                    {"    " + prefix + unnamed +
                         (declared == Declared::kDefaulted ? " = default;\n" : " = delete;\n"),
                     ""});
            } else if (declared == Declared::kWritten) {
                functions.push_back(defined(type, prefix, head, rest, "", lines, out));
            }
        };
        {
            const auto [rest, lines] = type.copy == Declared::kWritten
                                           ? constructorFromOther(type, false)
                                           : std::pair<std::string, std::vector<std::string>>{};
            special(type.copy, "", type.name + "(" + self + " other)", type.name + "(" + self + ")",
                    rest, lines, type.copyOutside);
        }
        {
            const std::vector<std::string> lines = type.assign == Declared::kWritten
                                                       ? assignmentBody(type, false)
                                                       : std::vector<std::string>{};
            if (type.assign == Declared::kWritten && type.assignOutside) {
                functions.push_back({"    " + type.name + "& operator=(" + self + " other);\n",
                                     "\n" + type.name + "& " + type.name + "::operator=(" + self +
                                         " other) " + block(lines, 4)});
            } else {
                special(type.assign, type.name + "& ", "operator=(" + self + " other)",
                        "operator=(" + self + ")", "", lines, false);
            }
        }
        const std::string rvalue = type.name + "&&";
        {
            // `T(T&& other) noexcept : m(std::move(other.m)), n(other.n) {...}`:
            // a String member is copied either way, as String has no move.
            const std::string noexcept_ = type.moveNoexcept ? " noexcept" : "";
            const auto [rest, lines] = type.move == Declared::kWritten
                                           ? constructorFromOther(type, true)
                                           : std::pair<std::string, std::vector<std::string>>{};
            special(type.move, "", type.name + "(" + rvalue + " other)" + noexcept_,
                    type.name + "(" + rvalue + ")" + noexcept_, rest, lines, type.moveOutside);
        }
        {
            const std::string noexcept_ = type.moveAssignNoexcept ? " noexcept" : "";
            const std::vector<std::string> lines = type.moveAssign == Declared::kWritten
                                                       ? assignmentBody(type, true)
                                                       : std::vector<std::string>{};
            special(type.moveAssign, type.name + "& ",
                    "operator=(" + rvalue + " other)" + noexcept_,
                    "operator=(" + rvalue + ")" + noexcept_, "", lines, false);
        }
        {
            Step print = printStep(type, "~" + type.name + "() ");
            special(type.destructor, "", "~" + type.name + "()", "~" + type.name + "()", "",
                    {stepText(type, print, {}, false)}, type.destructorOutside);
        }
        for (const Method& method : type.methods) {
            functions.push_back(methodText(type, method));
        }
        std::string fields;
        bool publicNow = type.isStruct;
        const bool functionsFirst = choices_.chance(50);
        if (functionsFirst) {
            publicNow = true;
        }
        for (const Field& field : type.fields) {
            if (field.isPublic != publicNow) {
                fields += field.isPublic ? "public:\n" : "private:\n";
                publicNow = field.isPublic;
            }
            fields += "    " + fieldType(field) + " " + field.name + field.initialiser + ";\n";
        }
        std::string inside;
        std::string outside;
        for (const MemberText& function : functions) {
            inside += function.inside;
            outside += function.outside;
        }
        std::string text =
            "\n" + std::string(type.isStruct ? "struct " : "class ") + type.name + " {\n";
        if (functionsFirst) {
            text += (type.isStruct ? "" : "public:\n") + inside + fields;
        } else {
            text += fields + (publicNow ? "" : "public:\n") + inside;
        }
        return text + "};\n" + outside;
    }

    std::string objectFunctionText(const ObjectFunction& function) const {
        const ClassType& type = classes_[function.type];
        const std::string made = function.kind == ObjectFunctionKind::kInspect ||
                                         function.kind == ObjectFunctionKind::kTake
                                     ? ""
                                     : "(" + joinedSources(function.arguments) + ")";
        switch (function.kind) {
            case ObjectFunctionKind::kInspect:
            case ObjectFunctionKind::kTake:
                return "\nvoid " + function.name + "(" + type.name +
                       (function.kind == ObjectFunctionKind::kTake ? "&& b" : " b") + ") {\n    " +
                       (function.observer == MethodKind::kShow
                            ? "b.show();"
                            : cout_ + " << b.name() << " + endl_ + ";") +
                       "\n}\n";
            case ObjectFunctionKind::kBuild:
                return "\n" + type.name + " " + function.name + "() {\n    " + type.name + " made" +
                       made + ";\n    return made;\n}\n";
            case ObjectFunctionKind::kEither:
                return "\n" + type.name + " " + function.name + "(bool first) {\n    " + type.name +
                       " one" + made + ";\n    " + type.name + " two(" +
                       joinedSources(function.otherArguments) +
                       ");\n    if (first) {\n        return one;\n    }\n    return two;\n}\n";
            default:
                return "\n" + type.name + " " + function.name + "() {\n    return " + type.name +
                       made + ";\n}\n";
        }
    }

    // ---- the program's own classes: their objects in the model

    std::vector<std::size_t> slice(const std::vector<std::size_t>& leaves, std::size_t t,
                                   std::size_t field) const {
        const ClassType& type = classes_[t];
        const auto first = static_cast<std::ptrdiff_t>(type.offsets[field]);
        return {leaves.begin() + first,
                leaves.begin() + first + static_cast<std::ptrdiff_t>(type.widths[field])};
    }

    std::vector<std::size_t> newObject(std::size_t t) {
        std::vector<std::size_t> leaves;
        for (const Leaf& leaf : classes_[t].leaves) {
            leaves.push_back(leaf.isString ? newString("") : newScalar(kIndeterminate));
        }
        return leaves;
    }

    // The value of a scalar that must have one where the code runs.
    long long readScalar(std::size_t object) {
        const long long value = state_.scalars[object];
        require(value != kIndeterminate);
        return value == kIndeterminate ? 0 : value;
    }

    void runSteps(std::size_t t, const std::vector<Step>& steps,
                  const std::vector<std::size_t>& leaves, const std::vector<Argument>& arguments) {
        const ClassType& type = classes_[t];
        for (const Step& step : steps) {
            const std::size_t leaf = leaves[type.offsets[*step.field]];
            switch (step.kind) {
                case StepKind::kPrint:
                    printed();
                    break;
                case StepKind::kAppend: {
                    const unsigned length = lengthOf(state_.strings[leaf]);
                    pay(2 + combiningLines(length, lengthOf(step.chars)));
                    state_.strings[leaf] = joined(state_.strings[leaf], step.chars);
                    break;
                }
                default:
                    state_.scalars[leaf] = convertedTo(type.fields[*step.field].scalar,
                                                       arguments[*step.parameter].number);
                    break;
            }
        }
    }

    // Member `f` made as no initialiser of a constructor names it.
    void defaultMember(std::size_t t, std::size_t f, const std::vector<std::size_t>& leaves,
                       bool zeroed) {
        const Field& field = classes_[t].fields[f];
        const std::size_t first = leaves[classes_[t].offsets[f]];
        switch (field.kind) {
            case FieldKind::kString:
                state_.strings[first] = field.initialiser.empty() ? "" : field.chars;
                pay(1);
                break;
            case FieldKind::kScalar:
                state_.scalars[first] = !field.initialiser.empty() ? field.value
                                        : zeroed                   ? 0
                                                                   : kIndeterminate;
                break;
            default:
                defaultConstruct(field.type, slice(leaves, t, f), zeroed);
                break;
        }
    }

    // Runs constructor `c` of class `t` on `leaves`; `zeroed` if C++ zeroed them first.
    void construct(std::size_t t, std::size_t c, const std::vector<Argument>& arguments,
                   const std::vector<std::size_t>& leaves, bool zeroed) {
        const Constructor constructor = classes_[t].constructors[c];
        const std::size_t fields = classes_[t].fields.size();
        if (constructor.declared == Declared::kDefaulted) {
            for (std::size_t f = 0; f < fields; ++f) {
                defaultMember(t, f, leaves, zeroed);
            }
            return;
        }
        if (constructor.isExplicit) {
            add(Feature::kExplicitConstructor);
        }
        add(constructor.parameters.empty() ? Feature::kDefaultConstructor
                                           : Feature::kConstructorWithParameters);
        if (constructor.target) {
            add(Feature::kDelegatingConstructor);
            construct(t, *constructor.target, constructor.targetArguments, leaves, zeroed);
            runSteps(t, constructor.body, leaves, arguments);
            return;
        }
        if (!constructor.initialisers.empty()) {
            add(Feature::kMemberInitialiserList);
        }
        for (std::size_t f = 0; f < fields; ++f) {
            const auto found =
                std::find_if(constructor.initialisers.begin(), constructor.initialisers.end(),
                             [f](const Initialiser& i) { return i.field == f; });
            if (found == constructor.initialisers.end()) {
                defaultMember(t, f, leaves, zeroed);
                continue;
            }
            const Field& field = classes_[t].fields[f];
            const std::size_t first = leaves[classes_[t].offsets[f]];
            switch (found->from) {
                case From::kParameter:
                    if (field.kind == FieldKind::kString) {
                        state_.strings[first] = arguments[found->index].chars;
                        pay(2 + lengthOf(state_.strings[first]));
                    } else {
                        state_.scalars[first] =
                            convertedTo(field.scalar, arguments[found->index].number);
                    }
                    break;
                case From::kText:
                    state_.strings[first] = found->chars;
                    pay(1);
                    break;
                case From::kNumber:
                    state_.scalars[first] = found->number;
                    break;
                case From::kEarlier:
                    state_.strings[first] =
                        state_.strings[leaves[classes_[t].offsets[found->index]]];
                    pay(2 + lengthOf(state_.strings[first]));
                    add(Feature::kInitialiserFromEarlierMember);
                    break;
                case From::kArguments:
                    construct(field.type, found->index, found->arguments, slice(leaves, t, f),
                              zeroed);
                    break;
                default:
                    if (field.kind == FieldKind::kString) {
                        state_.strings[first].clear();
                        pay(1);
                    } else if (field.kind == FieldKind::kScalar) {
                        state_.scalars[first] = 0;
                    } else {
                        valueInitialise(field.type, slice(leaves, t, f));
                    }
                    break;
            }
        }
        runSteps(t, constructor.body, leaves, arguments);
    }

    void defaultConstruct(std::size_t t, const std::vector<std::size_t>& leaves, bool zeroed) {
        const ClassType& type = classes_[t];
        if (type.defaultConstructor &&
            type.constructors[*type.defaultConstructor].declared == Declared::kWritten) {
            construct(t, *type.defaultConstructor, {}, leaves, zeroed);
            return;
        }
        for (std::size_t f = 0; f < type.fields.size(); ++f) {
            defaultMember(t, f, leaves, zeroed);
        }
    }

    // `T{}`, `T()`: an object whose default constructor C++ writes, or the
    // class defaults in its definition, is zeroed first.
    void valueInitialise(std::size_t t, const std::vector<std::size_t>& leaves) {
        add(Feature::kValueInitialisedObject);
        if (classes_[t].providedDefault) {
            defaultConstruct(t, leaves, false);
            return;
        }
        for (std::size_t l = 0; l < leaves.size(); ++l) {
            if (!classes_[t].leaves[l].isString) {
                state_.scalars[leaves[l]] = 0;
            }
        }
        defaultConstruct(t, leaves, true);
    }

    void copyMember(std::size_t t, std::size_t f, const std::vector<std::size_t>& leaves,
                    const std::vector<std::size_t>& source) {
        const Field& field = classes_[t].fields[f];
        const std::size_t to = leaves[classes_[t].offsets[f]];
        const std::size_t from = source[classes_[t].offsets[f]];
        switch (field.kind) {
            case FieldKind::kString:
                state_.strings[to] = state_.strings[from];
                pay(2 + lengthOf(state_.strings[to]));
                break;
            case FieldKind::kScalar:
                state_.scalars[to] = readScalar(from);
                break;
            default:
                copyConstruct(field.type, slice(leaves, t, f), slice(source, t, f));
                break;
        }
    }

    void copyConstruct(std::size_t t, const std::vector<std::size_t>& leaves,
                       const std::vector<std::size_t>& source) {
        const ClassType& type = classes_[t];
        if (type.copy == Declared::kWritten) {
            add(Feature::kCopyConstructor);
            for (std::size_t f = 0; f < type.fields.size(); ++f) {
                if (type.copied[f]) {
                    copyMember(t, f, leaves, source);
                } else {
                    defaultMember(t, f, leaves, false);
                }
            }
            runSteps(t, type.copyBody, leaves, {});
            return;
        }
        add(Feature::kImplicitSpecialMembers);
        for (std::size_t f = 0; f < type.fields.size(); ++f) {
            copyMember(t, f, leaves, source);
        }
    }

    // Assigns the object at `source` to the object at `leaves`: as `x = y;`
    // does, by the copy assignment, or, if `rvalue`, as `x = std::move(y);`
    // does, by the move assignment (or the copy, where the class has no move).
    void assign(std::size_t t, const std::vector<std::size_t>& leaves,
                const std::vector<std::size_t>& source, bool rvalue) {
        const ClassType& type = classes_[t];
        require(!rvalue || type.assignRvalue != Rvalue::kNone);
        // The copy assignment takes the rvalue where the class has no move.
        const bool moves = rvalue && type.assignRvalue != Rvalue::kCopy;
        const bool written = (moves ? type.moveAssign : type.assign) == Declared::kWritten;
        if (written) {
            add(moves ? Feature::kMoveAssignment : Feature::kCopyAssignment);
            printed();
        } else {
            add(moves ? Feature::kImplicitMove : Feature::kImplicitSpecialMembers);
        }
        const std::vector<bool>& assigned = moves ? type.moveAssigned : type.assigned;
        for (std::size_t f = 0; f < type.fields.size(); ++f) {
            if (written && !assigned[f]) {
                continue;
            }
            const Field& field = type.fields[f];
            const std::size_t to = leaves[type.offsets[f]];
            const std::size_t from = source[type.offsets[f]];
            switch (field.kind) {
                case FieldKind::kString:
                    pay(1 + (to == from ? 0 : lengthOf(state_.strings[from])));
                    state_.strings[to] = state_.strings[from];
                    break;
                case FieldKind::kScalar:
                    state_.scalars[to] = readScalar(from);
                    break;
                default:
                    assign(field.type, slice(leaves, t, f), slice(source, t, f), moves);
                    break;
            }
        }
        if (written && moves && type.moveAssignClears) {
            clearPrinted(t, source);
        }
    }

    // Empties the String `leaves`' object prints, as a written move does to
    // the object it moved from: `other.m = "";`.
    void clearPrinted(std::size_t t, const std::vector<std::size_t>& leaves) {
        const ClassType& type = classes_[t];
        pay(3);  // the text converted, assigned and destroyed
        state_.strings[leaves[type.offsets[type.printed]]].clear();
    }

    // Makes the object at `leaves` from the rvalue at `source`, as
    // `T x = std::move(y);` does: by the move, or the copy where there is none.
    void rvalueConstruct(std::size_t t, const std::vector<std::size_t>& leaves,
                         const std::vector<std::size_t>& source) {
        const ClassType& type = classes_[t];
        require(type.fromRvalue != Rvalue::kNone);
        if (type.fromRvalue == Rvalue::kCopy) {
            copyConstruct(t, leaves, source);
            return;
        }
        const bool written = type.move == Declared::kWritten;
        add(written ? Feature::kMoveConstructor : Feature::kImplicitMove);
        for (std::size_t f = 0; f < type.fields.size(); ++f) {
            if (written && !type.moved[f]) {
                defaultMember(t, f, leaves, false);
            } else if (type.fields[f].kind == FieldKind::kObject) {
                rvalueConstruct(type.fields[f].type, slice(leaves, t, f), slice(source, t, f));
            } else {
                copyMember(t, f, leaves, source);  // String has no move: it is copied
            }
        }
        if (written) {
            runSteps(t, type.moveBody, leaves, {});
            if (type.moveClears) {
                clearPrinted(t, source);
            }
        }
    }

    // The trace lines an object of class `t` writes as it dies.
    unsigned deathLines(std::size_t t) const {
        const ClassType& type = classes_[t];
        unsigned lines = type.destructor == Declared::kWritten ? 1 : 0;
        for (const Field& field : type.fields) {
            lines += field.kind == FieldKind::kString   ? 1
                     : field.kind == FieldKind::kObject ? deathLines(field.type)
                                                        : 0;
        }
        return lines;
    }

    // Takes from the budget what `count` objects of class `t` write as they die.
    void dies(std::size_t t, unsigned count = 1) {
        pay(count * deathLines(t));
        if (count > 0 && deathLines(t) > 0) {
            printed();
        }
        if (classes_[t].destructor == Declared::kWritten && count > 0) {
            add(Feature::kDestructor);
        }
    }

    // ---- the program's own classes: expressions

    // An object an expression designates or makes.
    struct ObjectValue {
        std::string source;
        std::size_t type = 0;
        std::vector<std::size_t> leaves;
        bool isConst = false;
        bool temporary = false;  // a new object, which dies at the end of the statement
        bool dies = false;       // it, or the object it refers to, dies so
        bool throughReference = false;
        std::size_t arguments = 0;  // of the constructor that made it, in parentheses
    };

    // The objects in scope of class `t` (of any if `any`), variables and elements.
    std::vector<ObjectValue> objectPlaces(bool any, std::size_t t, bool writableOnly) {
        std::vector<ObjectValue> places;
        const std::vector<const Variable*> names = visible();
        for (const Variable* variable : names) {
            if ((variable->kind != Kind::kObject && variable->kind != Kind::kObjectArray) ||
                (!any && variable->type != t) || (writableOnly && variable->isConst)) {
                continue;
            }
            const std::size_t width = classes_[variable->type].leaves.size();
            for (unsigned k = 0; k < variable->count; ++k) {
                ObjectValue place;
                place.source = variable->kind == Kind::kObject ? variable->name
                                                               : elementOf(*variable, k, names);
                place.type = variable->type;
                place.isConst = variable->isConst;
                place.throughReference = variable->isReference;
                const auto first = static_cast<std::ptrdiff_t>(k * width);
                place.leaves.assign(
                    variable->objects.begin() + first,
                    variable->objects.begin() + first + static_cast<std::ptrdiff_t>(width));
                places.push_back(std::move(place));
            }
        }
        return places;
    }

    // Arguments for `constructor`, in braces if `braced`, and their values,
    // those of the default arguments left out too; the count of those given
    // goes to `given`.
    std::pair<std::string, std::vector<Argument>> makeArguments(const Constructor& constructor,
                                                                bool braced,
                                                                std::size_t* given = nullptr) {
        std::string source;
        std::vector<Argument> values;
        unsigned writing = 0;
        const std::size_t count = argumentsGiven(constructor.parameters);
        if (given != nullptr) {
            *given = count;
        }
        for (const Parameter& parameter : constructor.parameters) {
            Argument value;
            bool writes = false;
            if (values.size() >= count) {
                // Made at the call, in the order of the arguments.
                value.chars = parameter.defaultChars;
                value.number = convertedTo(parameter.scalar, parameter.defaultNumber);
                if (parameter.passing != Passing::kScalar) {
                    pay(2);
                    ++writing;
                }
                values.push_back(std::move(value));
                add(Feature::kConstructorDefaultArgument);
                continue;
            }
            if (parameter.passing == Passing::kScalar) {
                const Expression argument = makeScalar(parameter.scalar, false);
                pay(argument.lines);
                value.source = argument.source;
                value.number = convertedTo(parameter.scalar, argument.number);
                writes = argument.writes;
            } else {
                const Expression argument = stringArgument();
                const bool copies = parameter.passing == Passing::kValue && argument.object;
                pay(argument.lines + (copies ? 2 + lengthOf(argument.chars) : 0));
                value.source = argument.source;
                value.chars = argument.chars;
                writes = parameter.passing == Passing::kValue || argument.writes;
            }
            source += (source.empty() ? "" : ", ") + value.source;
            values.push_back(std::move(value));
            writing += writes ? 1 : 0;
        }
        // A braced list runs its arguments from left to right, parentheses in
        // either order; the default arguments are no part of the list.
        if ((!braced || count < constructor.parameters.size()) && writing >= 2) {
            add(Feature::kTwoCallingArguments);
            orderMatters();
        }
        return {source, values};
    }

    // Whether `T b(arguments)` would declare a function.
    static bool declaresFunction(const std::string& arguments) {
        return arguments.empty() || arguments.rfind("String(", 0) == 0;
    }

    // A new object of class `t`: `T(...)`, `T{...}`, `T{}`, `T()`, or what
    // a function returns.
    std::optional<ObjectValue> makeTemporary(std::size_t t) {
        const ClassType& type = classes_[t];
        const std::vector<std::size_t> made = constructorsOf(type, std::nullopt);
        std::vector<std::size_t> functions;
        for (std::size_t i = 0; i < objectFunctions_.size(); ++i) {
            if (objectFunctions_[i].type == t &&
                objectFunctions_[i].kind != ObjectFunctionKind::kInspect &&
                objectFunctions_[i].kind != ObjectFunctionKind::kTake) {
                functions.push_back(i);
            }
        }
        const std::size_t form = choices_.weighted(
            std::array<unsigned, 3>{made.empty() ? 0U : 50U, type.defaultConstructible() ? 20U : 0U,
                                    functions.empty() ? 0U : 30U});
        if (made.empty() && !type.defaultConstructible() && functions.empty()) {
            return std::nullopt;
        }
        ObjectValue value;
        value.type = t;
        value.temporary = true;
        value.dies = true;
        value.leaves = newObject(t);
        if (form == 0) {
            const std::size_t c = made[choices_.below(made.size())];
            const bool braced = choices_.chance(35);
            std::size_t given = 0;
            const auto [arguments, values] = makeArguments(type.constructors[c], braced, &given);
            value.source = initialised(type.name, arguments, braced);
            value.arguments = braced ? 0 : given;
            construct(t, c, values, value.leaves, false);
        } else if (form == 1) {
            value.source = type.name + (choices_.chance(50) ? "{}" : "()");
            valueInitialise(t, value.leaves);
        } else {
            const ObjectFunction& function =
                objectFunctions_[functions[choices_.below(functions.size())]];
            value.source = function.name + "(";
            if (function.kind == ObjectFunctionKind::kEither) {
                const Expression condition = makeBool(1, false);
                pay(condition.lines);
                value.source += condition.source;
                const std::vector<std::size_t> one = newObject(t);
                construct(t, function.constructor, function.arguments, one, false);
                const std::vector<std::size_t> two = newObject(t);
                construct(t, function.otherConstructor, function.otherArguments, two, false);
                // A local returned where its copy is not elided is moved, if it can be.
                rvalueConstruct(t, value.leaves, condition.number != 0 ? one : two);
                dies(t, 2);
                add(type.fromRvalue == Rvalue::kMove ? Feature::kMovedReturn
                                                     : Feature::kObjectCopiedReturn);
            } else {
                construct(t, function.constructor, function.arguments, value.leaves, false);
                add(function.kind == ObjectFunctionKind::kBuild ? Feature::kObjectNamedReturn
                                                                : Feature::kObjectTemporaryReturn);
            }
            value.source += ")";
        }
        dies(t);
        return value;
    }

    // An object in scope of class `t` (any class if `any`), or a new one.
    std::optional<ObjectValue> makeObject(bool any, std::size_t t, bool writableOnly,
                                          unsigned temporaries = 30) {
        const std::vector<ObjectValue> places = objectPlaces(any, t, writableOnly);
        if (!places.empty() && !choices_.chance(temporaries)) {
            // References, which scripts declare seldom, are used often.
            std::vector<ObjectValue> references;
            std::copy_if(places.begin(), places.end(), std::back_inserter(references),
                         [](const ObjectValue& place) { return place.throughReference; });
            const std::vector<ObjectValue>& from =
                !references.empty() && choices_.chance(40) ? references : places;
            return from[choices_.below(from.size())];
        }
        return makeTemporary(any ? choices_.below(classes_.size()) : t);
    }

    // What a member function call gives: a value, or an object (a reference to
    // one, or a new one), or nothing.
    struct MemberCall {
        std::string source;
        std::optional<Expression> value;
        std::optional<ObjectValue> object;
    };

    MemberCall callMember(const ObjectValue& object, const Method& method) {
        const ClassType& type = classes_[object.type];
        MemberCall call;
        const unsigned long before = state_.written;
        const std::size_t leaf = object.leaves[type.offsets[method.field]];
        std::string argument;
        if (object.temporary) {
            add(Feature::kCallOnTemporary);
        }
        if (object.throughReference) {
            add(Feature::kCallThroughReference);
        }
        if (method.isConst()) {
            add(Feature::kConstMemberFunction);
        }
        Expression value;
        switch (method.kind) {
            case MethodKind::kGet:
                value.number = readScalar(leaf);
                break;
            case MethodKind::kName:
                value.object = leaf;
                value.chars = state_.strings[leaf];
                value.isConst = true;
                value.refersToTemporary = object.dies;
                add(Feature::kMemberReturningConstReference);
                break;
            case MethodKind::kDescribe: {
                const std::string& chars = state_.strings[leaf];
                value.chars = method.sum ? joined(chars, method.suffix.chars()) : chars;
                pay(method.sum
                        ? 3 + combiningLines(lengthOf(chars), lengthOf(method.suffix.chars()))
                        : 3 + lengthOf(chars));
                value.prvalue = true;
                break;
            }
            case MethodKind::kAdd:
            case MethodKind::kRename: {
                const Expression given = stringArgument();
                const bool copies = method.passing == Passing::kValue && given.object;
                pay(given.lines + (copies ? 2 + lengthOf(given.chars) : 0));
                argument = given.source;
                const std::string& chars = state_.strings[leaf];
                if (method.kind == MethodKind::kAdd) {
                    pay(combiningLines(lengthOf(chars), lengthOf(given.chars)));
                    state_.strings[leaf] = joined(state_.strings[leaf], given.chars);
                } else {
                    pay(1 + lengthOf(given.chars));
                    state_.strings[leaf] = given.chars;
                }
                break;
            }
            case MethodKind::kBump: {
                const Expression given = makeInt(1, false);
                pay(given.lines);
                argument = given.source;
                const long long now = readScalar(leaf) + given.number;
                require(now >= -kLargestNumber && now <= kLargestNumber);
                state_.scalars[leaf] = now;
                break;
            }
            case MethodKind::kShow:
                if (method.second) {
                    readScalar(object.leaves[type.offsets[*method.second]]);
                }
                printed();
                break;
            case MethodKind::kDuplicate: {
                ObjectValue copy;
                copy.type = object.type;
                copy.temporary = true;
                copy.dies = true;
                copy.leaves = newObject(object.type);
                copyConstruct(object.type, copy.leaves, object.leaves);
                dies(object.type);
                add(Feature::kCopyOfThis);
                call.object = copy;
                break;
            }
            default: {
                const std::optional<ObjectValue> other = makeObject(false, object.type, false, 20);
                if (!other) {
                    abandon();
                }
                argument = other->source;
                value.number =
                    state_.strings[leaf].size() ==
                            state_.strings[other->leaves[type.offsets[method.field]]].size()
                        ? 1
                        : 0;
                break;
            }
        }
        call.source = object.source + "." + method.name + "(" + argument + ")";
        if (method.kind == MethodKind::kAdd || method.kind == MethodKind::kBump) {
            ObjectValue self = object;
            self.temporary = false;
            call.object = self;
        } else if (method.kind != MethodKind::kShow && method.kind != MethodKind::kRename &&
                   method.kind != MethodKind::kDuplicate) {
            value.source = call.source;
            call.value = value;
        }
        if (call.value) {
            call.value->writes = state_.written != before;
        }
        if (call.object) {
            call.object->source = call.source;
        }
        return call;
    }

    // A member function of `object` it may be called for: a const one of a const object.
    const Method* anyMethod(const ObjectValue& object, bool valued) {
        std::vector<const Method*> found;
        for (const Method& method : classes_[object.type].methods) {
            const bool gives =
                method.kind == MethodKind::kGet || method.kind == MethodKind::kName ||
                method.kind == MethodKind::kDescribe || method.kind == MethodKind::kSameLength;
            if ((method.isConst() || !object.isConst) && (!valued || gives)) {
                found.push_back(&method);
            }
        }
        return found.empty() ? nullptr : found[choices_.below(found.size())];
    }

    // A chain of member function calls on `object`, ending in one that gives a
    // value if `valued`.
    MemberCall chainOn(ObjectValue object, bool valued) {
        for (unsigned calls = 1;; ++calls) {
            const bool last = calls == 3 || !choices_.chance(40);
            const Method* method = anyMethod(object, valued && last);
            if (method == nullptr) {
                abandon();
            }
            MemberCall call = callMember(object, *method);
            if (calls > 1) {
                add(Feature::kChainedMemberCalls);
            }
            if (!call.object || (last && (!valued || call.value))) {
                if (valued && !call.value) {
                    abandon();
                }
                return call;
            }
            object = *call.object;
        }
    }

    // An output item calling a member function that gives a value.
    std::string objectOutputItem(unsigned& lines) {
        const std::optional<ObjectValue> object = makeObject(true, 0, false);
        if (!object) {
            abandon();
        }
        const MemberCall call = chainOn(*object, true);
        lines += call.value->lines;
        return call.source;
    }

    // ---- the program's own classes: statements

    void declareObject(const std::string& name, std::size_t t, std::vector<std::size_t> leaves,
                       bool isConst, bool isReference, unsigned count = 0) {
        Variable variable;
        variable.name = name;
        variable.kind = count == 0 ? Kind::kObject : Kind::kObjectArray;
        variable.type = t;
        variable.count = std::max(count, 1U);
        variable.isConst = isConst;
        variable.isReference = isReference;
        variable.objects = std::move(leaves);
        if (!isReference) {
            dies(t, variable.count);
            const ClassType& type = classes_[t];
            for (std::size_t l = 0; l < variable.objects.size(); ++l) {
                if (!type.leaves[l % type.leaves.size()].isString &&
                    state_.scalars[variable.objects[l]] == kIndeterminate) {
                    add(Feature::kIndeterminateMember);
                }
            }
        }
        declare(std::move(variable));
    }

    // A class for a new object: now and then that of an object in scope.
    std::size_t anyClass() {
        const std::vector<ObjectValue> places = objectPlaces(true, 0, false);
        if (!places.empty() && choices_.chance(50)) {
            return places[choices_.below(places.size())].type;
        }
        return choices_.below(classes_.size());
    }

    bool writeObjectDeclaration() {
        const std::size_t t = anyClass();
        const ClassType& type = classes_[t];
        const std::optional<std::string> name = freshName(kObjectNames);
        if (!name) {
            return false;
        }
        declaring_ = *name;
        const std::vector<std::size_t> made = constructorsOf(type, std::nullopt);
        const std::vector<ObjectValue> sources = objectPlaces(false, t, false);
        std::vector<std::size_t> converting;
        for (const std::size_t c : constructorsOf(type, 1)) {
            if (!type.constructors[c].isExplicit) {
                converting.push_back(c);
            }
        }
        const std::vector<ObjectValue> movable = objectPlaces(false, t, true);
        const std::size_t form = choices_.weighted(std::array<unsigned, 9>{
            type.defaultConstructible() ? 14U : 0U, made.empty() ? 0U : 22U,
            made.empty() && !type.defaultConstructible() ? 0U : 14U,
            type.copyable && !sources.empty() ? 20U : 0U, 12, converting.empty() ? 0U : 14U, 5,
            sources.empty() ? 0U : 22U,
            type.fromRvalue != Rvalue::kNone && !movable.empty() ? 16U : 0U});
        const bool isConst = (form == 1 || form == 2 || form == 4) && choices_.chance(15);
        std::string statement = std::string(isConst ? "const " : "") + type.name + " ";
        std::vector<std::size_t> leaves = newObject(t);
        bool isReference = false;
        switch (form) {
            case 0:
                statement += *name;
                defaultConstruct(t, leaves, false);
                break;
            case 1: {
                const std::size_t c = made[choices_.below(made.size())];
                bool braced = choices_.chance(20);
                auto [arguments, values] = makeArguments(type.constructors[c], braced);
                braced = braced || declaresFunction(arguments);
                statement += initialised(*name, arguments, braced);
                construct(t, c, values, leaves, false);
                break;
            }
            case 2: {
                if (made.empty() || (type.defaultConstructible() && choices_.chance(35))) {
                    statement += *name + "{}";
                    valueInitialise(t, leaves);
                    break;
                }
                const std::size_t c = made[choices_.below(made.size())];
                const auto [arguments, values] = makeArguments(type.constructors[c], true);
                statement += *name + "{" + arguments + "}";
                add(Feature::kBraces);
                construct(t, c, values, leaves, false);
                break;
            }
            case 3: {
                const ObjectValue& source = sources[choices_.below(sources.size())];
                statement += choices_.chance(60)
                                 ? *name + " = " + source.source
                                 : initialised(*name, source.source, choices_.chance(40));
                copyConstruct(t, leaves, source.leaves);
                add(Feature::kObjectCopied);
                break;
            }
            case 4:
            case 6: {
                const std::optional<ObjectValue> temporary = makeTemporary(t);
                if (!temporary) {
                    return false;
                }
                if (form == 6) {
                    // A const reference keeps the temporary alive as long as itself.
                    statement = "const " + type.name + "& " + *name + " = " + temporary->source;
                    leaves = temporary->leaves;
                    declaring_.clear();
                    line(statement + ";");
                    declareObject(*name, t, leaves, true, false);
                    add(Feature::kLifetimeExtension);
                    add(Feature::kClass);
                    return true;
                }
                statement += *name + " = " + temporary->source;
                leaves = temporary->leaves;
                add(Feature::kObjectDeclaredFromTemporary);
                break;
            }
            case 5: {
                const std::size_t c = converting[choices_.below(converting.size())];
                const Parameter& parameter = type.constructors[c].parameters[0];
                Argument value;
                if (parameter.passing == Passing::kScalar) {
                    const Expression given = makeScalar(parameter.scalar, false);
                    pay(given.lines);
                    value.source = given.source;
                    value.number = convertedTo(parameter.scalar, given.number);
                } else {
                    // A String, not a text: one conversion only.
                    const Expression given =
                        choices_.chance(50) && hasString() ? named(*anyString()) : makeCast();
                    const bool copies = parameter.passing == Passing::kValue && given.object;
                    pay(given.lines + (copies ? 2 + lengthOf(given.chars) : 0));
                    value.source = given.source;
                    value.chars = given.chars;
                }
                statement += *name + " = " + value.source;
                construct(t, c, {value}, leaves, false);
                add(Feature::kConvertingConstructor);
                break;
            }
            case 8: {
                const ObjectValue& source = movable[choices_.below(movable.size())];
                const std::string moved = "std::move(" + source.source + ")";
                statement += choices_.chance(60) ? *name + " = " + moved
                                                 : initialised(*name, moved, choices_.chance(40));
                rvalueConstruct(t, leaves, source.leaves);
                add(Feature::kObjectMoved);
                break;
            }
            default: {
                const bool writable = choices_.chance(50);
                const std::vector<ObjectValue> places = objectPlaces(false, t, writable);
                if (places.empty()) {
                    return false;
                }
                const ObjectValue& place = places[choices_.below(places.size())];
                statement = std::string(writable ? "" : "const ") + type.name + "& " + *name +
                            " = " + place.source;
                leaves = place.leaves;
                isReference = true;
                declaring_.clear();
                line(statement + ";");
                declareObject(*name, t, leaves, !writable || place.isConst, true);
                add(Feature::kClass);
                return true;
            }
        }
        declaring_.clear();
        line(statement + ";");
        declareObject(*name, t, leaves, isConst, isReference);
        add(Feature::kClass);
        return true;
    }

    // `x = y;`, `x = T(...);` or `x = std::move(y);`: the copy assignment
    // takes an lvalue, the move assignment (or the copy, where the class has
    // no move) an rvalue. Never `x = std::move(x);`, which is warned of.
    bool writeObjectAssignment() {
        std::vector<ObjectValue> targets;
        for (const ObjectValue& place : objectPlaces(true, 0, true)) {
            if (classes_[place.type].assignable ||
                classes_[place.type].assignRvalue != Rvalue::kNone) {
                targets.push_back(place);
            }
        }
        if (targets.empty()) {
            return false;
        }
        const ObjectValue target = targets[choices_.below(targets.size())];
        const ClassType& type = classes_[target.type];
        const bool moves = type.assignRvalue != Rvalue::kNone;
        std::vector<ObjectValue> movable;
        for (const ObjectValue& place : objectPlaces(false, target.type, true)) {
            if (place.leaves != target.leaves) {
                movable.push_back(place);
            }
        }
        const std::size_t form = choices_.weighted(std::array<unsigned, 3>{
            type.assignable ? 50U : 0U, moves ? 30U : 0U, moves && !movable.empty() ? 20U : 0U});
        // The right side runs first.
        std::optional<ObjectValue> source;
        if (form == 2) {
            source = movable[choices_.below(movable.size())];
            source->source = "std::move(" + source->source + ")";
            assign(target.type, target.leaves, source->leaves, true);
            add(Feature::kObjectMoved);
            add(Feature::kObjectAssigned);
        } else {
            source = makeObject(false, target.type, false, form == 1 ? 100 : 0);
            if (!source || (source->temporary ? !moves : !type.assignable)) {
                return false;
            }
            assign(target.type, target.leaves, source->leaves, source->temporary);
            add(source->temporary ? Feature::kObjectAssignedFromTemporary
                                  : Feature::kObjectAssigned);
        }
        line(target.source + " = " + source->source + ";");
        return true;
    }

    // `std::swap(x, y);` of two objects of one class: a move into a
    // temporary, two move assignments and the temporary's death, each a copy
    // where the class has no move.
    bool writeObjectSwap() {
        const std::vector<ObjectValue> places = objectPlaces(true, 0, true);
        if (places.size() < 2) {
            return false;
        }
        const ObjectValue& first = places[choices_.below(places.size())];
        const ClassType& type = classes_[first.type];
        std::vector<ObjectValue> others;
        for (const ObjectValue& place : objectPlaces(false, first.type, true)) {
            if (place.leaves != first.leaves) {
                others.push_back(place);
            }
        }
        if (others.empty() || type.fromRvalue == Rvalue::kNone ||
            type.assignRvalue == Rvalue::kNone) {
            return false;
        }
        const ObjectValue second = others[choices_.below(others.size())];
        const std::vector<std::size_t> held = newObject(first.type);
        rvalueConstruct(first.type, held, first.leaves);
        assign(first.type, first.leaves, second.leaves, true);
        assign(first.type, second.leaves, held, true);
        dies(first.type);
        line("std::swap(" + first.source + ", " + second.source + ");");
        add(Feature::kObjectSwap);
        return true;
    }

    // `std::swap(a, b);` of two Strings: a copy, two assignments and a death.
    bool writeStringSwap() {
        if (!whole_) {
            return false;  // <utility> is a whole program's to include
        }
        const std::optional<Place> first = anyString(true);
        const std::optional<Place> second = anyString(true);
        if (!first || !second || first->object == second->object) {
            return false;
        }
        const unsigned a = lengthOf(state_.strings[first->object]);
        const unsigned b = lengthOf(state_.strings[second->object]);
        pay((1 + a) + (1 + b) + (1 + a) + 1);
        std::swap(state_.strings[first->object], state_.strings[second->object]);
        line("std::swap(" + first->source + ", " + second->source + ");");
        add(Feature::kStringSwap);
        return true;
    }

    bool writeMemberCallStatement() {
        const std::optional<ObjectValue> object = makeObject(true, 0, false, 25);
        if (!object) {
            return false;
        }
        const MemberCall call = chainOn(*object, false);
        line(call.source + ";");
        return true;
    }

    // `T{...};`, `T();`, `buildT();`: an object made and destroyed by a statement of its own.
    bool writeObjectTemporaryStatement() {
        const std::size_t t = choices_.below(classes_.size());
        const std::optional<ObjectValue> temporary = makeTemporary(t);
        if (!temporary) {
            return false;
        }
        std::string source = temporary->source;
        // `T(b);` would declare b: one argument goes in braces, which run it as
        // parentheses do.
        const std::string& name = classes_[t].name;
        if (temporary->arguments == 1) {
            source =
                name + "{" + source.substr(name.size() + 1, source.size() - name.size() - 2) + "}";
        }
        line(source + ";");
        add(Feature::kObjectTemporaryStatement);
        return true;
    }

    bool writeObjectArrayDeclaration() {
        const std::size_t t = anyClass();
        const ClassType& type = classes_[t];
        const std::optional<std::string> name = freshName(kObjectNames);
        if (!name) {
            return false;
        }
        declaring_ = *name;
        const unsigned count = choices_.between(1, 3);
        const bool byDefault = type.defaultConstructible();
        const std::size_t form = choices_.weighted(
            std::array<unsigned, 3>{byDefault ? 30U : 0U, 50, byDefault ? 20U : 0U});
        std::vector<std::size_t> leaves;
        std::string statement = type.name + " " + *name + "[" + std::to_string(count) + "]";
        const unsigned given = form != 1                          ? 0
                               : byDefault && choices_.chance(30) ? choices_.below(count) + 1
                                                                  : count;
        std::string list;
        for (unsigned k = 0; k < count; ++k) {
            std::vector<std::size_t> element = newObject(t);
            if (form == 0) {
                defaultConstruct(t, element, false);
            } else if (k >= given) {
                valueInitialise(t, element);
            } else {
                const std::vector<ObjectValue> places = objectPlaces(false, t, false);
                if (type.copyable && !places.empty() && choices_.chance(30)) {
                    const ObjectValue& source = places[choices_.below(places.size())];
                    copyConstruct(t, element, source.leaves);
                    list += (k == 0 ? "" : ", ") + source.source;
                    add(Feature::kObjectCopied);
                } else {
                    const std::optional<ObjectValue> temporary = makeTemporary(t);
                    if (!temporary) {
                        return false;
                    }
                    // It is the element itself, made without a copy.
                    element = temporary->leaves;
                    list += (k == 0 ? "" : ", ") + temporary->source;
                }
            }
            leaves.insert(leaves.end(), element.begin(), element.end());
        }
        if (form == 1) {
            statement += " = {" + list + "}";
        } else if (form == 2) {
            statement += "{}";
        }
        declaring_.clear();
        line(statement + ";");
        declareObject(*name, t, leaves, false, false, count);
        add(Feature::kArrayOfObjects);
        add(Feature::kClass);
        return true;
    }

    // `inspectT(b);`, `takeT(std::move(b));`: an object copied or moved into a
    // by-value parameter, or a new one made there; or an rvalue reference
    // parameter bound to a temporary or to an object given by std::move.
    bool writeObjectFunctionCall() {
        std::vector<std::size_t> found;
        for (std::size_t i = 0; i < objectFunctions_.size(); ++i) {
            if (objectFunctions_[i].kind == ObjectFunctionKind::kInspect ||
                objectFunctions_[i].kind == ObjectFunctionKind::kTake) {
                found.push_back(i);
            }
        }
        if (found.empty()) {
            return false;
        }
        const ObjectFunction& function = objectFunctions_[found[choices_.below(found.size())]];
        const std::size_t t = function.type;
        const ClassType& type = classes_[t];
        const bool takes = function.kind == ObjectFunctionKind::kTake;
        const std::vector<ObjectValue> places = objectPlaces(false, t, false);
        const std::vector<ObjectValue> movable = objectPlaces(false, t, true);
        const std::size_t form = choices_.weighted(std::array<unsigned, 3>{
            !takes && type.copyable && !places.empty() ? 40U : 0U, 30,
            !movable.empty() && (takes || type.fromRvalue != Rvalue::kNone) ? 30U : 0U});
        std::vector<std::size_t> parameter;
        std::string source;
        if (form == 0) {
            const ObjectValue& place = places[choices_.below(places.size())];
            source = place.source;
            parameter = newObject(t);
            copyConstruct(t, parameter, place.leaves);
            dies(t);
        } else if (form == 1) {
            const std::optional<ObjectValue> temporary = makeTemporary(t);
            if (!temporary) {
                return false;
            }
            source = temporary->source;
            parameter = temporary->leaves;
        } else {
            const ObjectValue& place = movable[choices_.below(movable.size())];
            source = "std::move(" + place.source + ")";
            add(Feature::kObjectMoved);
            if (takes) {
                parameter = place.leaves;
            } else {
                parameter = newObject(t);
                rvalueConstruct(t, parameter, place.leaves);
                dies(t);
            }
        }
        if (function.observer == MethodKind::kShow) {
            const Method* show = type.method(MethodKind::kShow);
            if (show->second) {
                readScalar(parameter[type.offsets[*show->second]]);
            }
        }
        printed();
        line(function.name + "(" + source + ");");
        add(takes ? Feature::kObjectRvalueReferenceParameter : Feature::kObjectByValueParameter);
        return true;
    }

    // The features the text of `type` shows.
    void noteClassFeatures(const ClassType& type) {
        add(Feature::kClass);
        for (const Field& field : type.fields) {
            if (!field.isPublic) {
                add(Feature::kPrivateMember);
            }
            if (!field.initialiser.empty()) {
                add(Feature::kDefaultMemberInitialiser);
            }
            if (field.kind == FieldKind::kObject) {
                add(Feature::kMemberOfClassType);
            }
        }
        for (const Declared declared :
             {type.copy, type.assign, type.destructor, type.move, type.moveAssign}) {
            if (declared == Declared::kDefaulted) {
                add(Feature::kDefaultedSpecialMember);
            } else if (declared == Declared::kDeleted) {
                add(Feature::kDeletedSpecialMember);
            }
        }
        for (const Constructor& constructor : type.constructors) {
            if (constructor.declared == Declared::kDefaulted) {
                add(Feature::kDefaultedSpecialMember);
            } else if (constructor.declared == Declared::kDeleted) {
                add(Feature::kDeletedSpecialMember);
            }
        }
        if (type.text.find(type.name + "::") != std::string::npos) {
            add(Feature::kDefinedOutsideClass);
        }
        if (type.text.find("this->") != std::string::npos) {
            add(Feature::kThisArrow);
        }
        if (type.text.find(" noexcept") != std::string::npos) {
            add(Feature::kNoexcept);
        }
        // It declares a move, so C++ deletes the copies it would declare.
        if ((type.move != Declared::kImplicit || type.moveAssign != Declared::kImplicit) &&
            !type.copyable && type.fromRvalue == Rvalue::kMove) {
            add(Feature::kMoveOnlyClass);
        }
    }

    // One step that meets the 65535-character limit, outside the budget: it
    // writes some 130 000 to 160 000 trace lines.
    void writeLimitStep() {
        const std::optional<std::string> first = freshName(kNames);
        if (!first) {
            return;
        }
        const std::string full(kMaxLength, '\0');
        switch (choices_.below(3)) {
            case 0:
                line("String " + *first + "(65535);");
                line(*first + " += " + converted(makeText()).source + ";");
                declareString(*first, false, full);
                break;
            case 1:
                line("String " + *first + "(40000);");
                line(*first + " += " + *first + ";");
                declareString(*first, false, full);
                break;
            default: {
                declareString(*first, true, full);
                const std::optional<std::string> second = freshName(kNames);
                line("const String " + *first + "(65535);");
                if (second) {
                    line("String " + *second + " = " + *first + " + \"yz\";");
                    declareString(*second, false, full);
                }
                break;
            }
        }
        line(cout_ + " << " + *first + ".getLength() << '\\n';");
        add(Feature::kLengthLimit);
        printed();
    }

    Choices choices_;
    State state_;
    std::string text_;
    unsigned indent_ = 0;
    unsigned dead_ = 0;      // how deep in code that does not run
    std::string declaring_;  // the name whose declarator is being written
    bool whole_ = false;
    bool searching_ = false;  // the loop being planned is a function's search, which returns
    Using using_ = Using::kNone;
    bool prototypes_ = false;
    std::string cout_ = "std::cout";
    std::string endl_ = "std::endl";
    std::vector<StructType> types_;
    std::vector<Function> functions_;
    std::vector<ClassType> classes_;
    std::vector<ObjectFunction> objectFunctions_;
};

}  // namespace

std::string_view nameOf(Feature feature) {
    static constexpr std::array<std::string_view, kFeatureCount> kNames{
        "several declarators",
        "const String",
        "length constructor",
        "declaration copying a String",
        "declaration from a sum",
        "assignment",
        "append",
        "self-assignment",
        "self-append",
        "sum as a statement",
        "chain of +",
        "both operands of + make calls",
        "subscript read",
        "read-only subscript",
        "subscript write",
        "subscript copied to a subscript",
        "subscript at the length",
        "subscript above the length",
        "subscript 65535",
        "getLength",
        "output chain",
        "block declaring a String",
        "name hiding an outer one",
        "cast to String",
        "braced initialiser",
        "empty statement",
        "line comment",
        "block comment",
        "escape",
        "\\0 in a literal",
        "octal or hexadecimal escape",
        "adjacent literals",
        "UTF-8",
        "65535-character limit",
        "int variable",
        "bool variable",
        "char variable",
        "unsigned short variable",
        "arithmetic",
        "division or remainder",
        "comparison",
        "&&, || or !",
        "++ or --",
        "compound assignment",
        "scalar printed",
        "subscript in an expression",
        "if",
        "else if",
        "for loop",
        "while loop",
        "do-while loop",
        "break",
        "continue",
        "loop that never runs",
        "?:",
        "String& variable",
        "const String& variable",
        "temporary kept alive by a const reference",
        "chained assignment",
        "temporary as a statement",
        "array of Strings",
        "whole program",
        "using namespace std",
        "using declarations",
        "function declared before it is defined",
        "String parameter",
        "const String& parameter",
        "String& parameter",
        "scalar parameter",
        "void function",
        "named local returned without a copy",
        "one of two locals returned",
        "parameter returned",
        "temporary returned",
        "scalar returned",
        "String& returned",
        "const String& returned",
        "assignment to a call",
        "recursion",
        "early return",
        "return from a loop",
        "call of two writing arguments",
        "struct",
        "struct copied",
        "struct assigned",
        "array of structs",
        "class of the program's own",
        "private member",
        "default member initialiser",
        "member of a class type",
        "member left without a value",
        "default constructor",
        "constructor with parameters",
        "explicit constructor",
        "converting constructor used implicitly",
        "delegating constructor",
        "member initialiser list",
        "member initialised from an earlier one",
        "copy constructor",
        "copy assignment",
        "destructor",
        "defaulted special member",
        "deleted special member",
        "member defined outside its class",
        "implicit copy or assignment, member by member",
        "value-initialised object",
        "const member function",
        "chained member calls",
        "this->",
        "member function returning a const String&",
        "copy of *this returned",
        "member function called on a temporary",
        "member function called through a reference",
        "object declared from a temporary",
        "object copied",
        "object assigned",
        "object assigned from a temporary",
        "object passed by value",
        "named local object returned",
        "one of two local objects returned",
        "temporary object returned",
        "array of objects",
        "object temporary as a statement",
        "move constructor",
        "move assignment",
        "implicit or defaulted move, member by member",
        "noexcept",
        "class that moves but does not copy",
        "local object moved into the result",
        "std::move of a String",
        "std::move of an object",
        "String&& parameter",
        "object && parameter",
        "std::swap of Strings",
        "std::swap of objects",
        "range-based for",
        "range-based for by reference",
        "range-based for with auto",
        "range-based for over objects",
        "auto variable",
        "auto& or const auto& variable",
        "default argument left out",
        "constructor's default argument left out",
    };
    return kNames[static_cast<std::size_t>(feature)];
}

GeneratedScript generateScript(std::uint32_t seed) { return ScriptWriter(seed).write(); }

}  // namespace differential
