// SPDX-License-Identifier: MIT
#include "script_generator.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <random>
#include <string_view>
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

enum class Kind { kString, kScalar, kStruct, kStringArray, kStructArray };

// A name in scope and what it designates.
struct Variable {
    std::string name;
    Kind kind = Kind::kString;
    bool isConst = false;
    bool isReference = false;      // it names a String that something else owns
    Scalar scalar = Scalar::kInt;  // of a scalar
    std::size_t type = 0;          // of a struct, or of an array's structs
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

enum class Passing { kValue, kConstReference, kReference, kScalar };

struct Parameter {
    std::string name;
    Passing passing = Passing::kValue;
    Scalar scalar = Scalar::kInt;

    std::string declaration() const {
        switch (passing) {
            case Passing::kValue:
                return "String " + name;
            case Passing::kConstReference:
                return "const String& " + name;
            case Passing::kReference:
                return "String& " + name;
            default:
                return spelling(scalar) + " " + name;
        }
    }
};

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
        return std::any_of(parameters.begin(), parameters.end(),
                           [](const Parameter& p) { return p.passing == Passing::kReference; });
    }

    std::string signature() const {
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
            text += (i == 0 ? "" : ", ") + parameters[i].declaration();
        }
        return text + ")";
    }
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
                    function.parameters = {{"s", Passing::kConstReference, Scalar::kInt},
                                           {"n", Passing::kScalar, Scalar::kInt}};
                    break;
                case Recursion::kSum:
                    function.result = Result::kScalar;
                    function.parameters = {{"n", Passing::kScalar, Scalar::kInt}};
                    break;
                default:
                    function.parameters = {{"s", Passing::kConstReference, Scalar::kInt},
                                           {"n", Passing::kScalar, Scalar::kInt}};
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
            parameter.passing =
                static_cast<Passing>(choices_.weighted(std::array<unsigned, 4>{25, 30, 20, 25}));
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
        if (using_ == Using::kDirective) {
            text += "using namespace std;\n";
        } else if (using_ == Using::kDeclarations) {
            text += "using std::cout;\nusing std::endl;\n";
        }
        for (const StructType& type : types_) {
            text += "\nstruct " + type.name + " {\n";
            for (const Member& member : type.members) {
                text += "    " +
                        (member.isString ? std::string("String") : spelling(member.scalar)) + " " +
                        member.name + ";\n";
            }
            text += "};\n";
        }
        std::string definitions;
        std::string declarations;
        for (std::size_t i = 0; i < functions_.size(); ++i) {
            if (state_.definitions[i]) {
                definitions += "\n" + *state_.definitions[i];
                declarations += functions_[i].signature() + ";\n";
            }
        }
        const std::string main = "\nint main() {\n" + text_ + "}\n";
        if (prototypes_ && !declarations.empty()) {
            state_.traits.add(Feature::kDeclaredBeforeDefined);
            return text + "\n" + declarations + main + definitions;
        }
        return text + definitions + main;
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
                return 0;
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
        sum.source = left.source + gap() + "+" + gap() + right.source;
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

    // `(condition ? x : y)` between two Strings: the String chosen, or, with a
    // text or a cast on one side, a new String. Only one of x and y runs.
    Expression makeConditional(bool mustBeNew = false) {
        const Expression condition = makeCondition(false);
        const bool first = condition.number != 0;
        const std::size_t form =
            choices_.weighted(std::array<unsigned, 3>{mustBeNew ? 0U : 50U, 25, 25});
        const bool otherFirst = choices_.chance(50);
        Expression chosen;
        std::string sides[2];
        bool anyConst = false;
        for (int side = 0; side < 2; ++side) {
            const bool runs = first == (side == 0);
            const bool isOther = form != 0 && (side == 0) == otherFirst;
            runIf(runs, [&] {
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
                sides[side] = operand.source;
                if (runs) {
                    chosen = operand;
                }
            });
        }
        Expression result = chosen;
        result.source = "(" + condition.source + " ? " + sides[0] + " : " + sides[1] + ")";
        result.lines += condition.lines;
        result.writes = result.writes || condition.writes;
        result.isSum = false;
        result.simple = true;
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
        add(Feature::kConditional);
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
        const bool first = condition.number != 0;
        Expression chosen;
        std::string sides[2];
        for (int side = 0; side < 2; ++side) {
            const bool runs = first == (side == 0);
            runIf(runs, [&] {
                const Expression operand =
                    type == Scalar::kInt ? makeInt(depth - 1, quiet) : makeBool(depth - 1, quiet);
                sides[side] = this->operand(operand);
                if (runs) {
                    chosen = operand;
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

    // What a call returned.
    struct Outcome {
        std::string chars;
        long long number = 0;
        std::optional<std::size_t> object;
    };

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
        for (const Parameter& parameter : function.parameters) {
            Variable bound;
            bound.name = parameter.name;
            Expression argument;
            bool writes = false;
            switch (parameter.passing) {
                case Passing::kValue:
                    argument = stringArgument();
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
        return function.signature() + " {\n" + body + "}\n";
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
                (valueToo && parameter.passing == Passing::kValue)) {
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
        const std::array<StatementKind, 26> kinds{{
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
                                                  : name + gap() + "=" + gap() + source.source;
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
        const Expression source = makeOperand(target);
        const bool self = source.object == target->object;
        pay(source.lines + 1 + (self ? 0 : lengthOf(source.chars)));
        add(self ? Feature::kSelfAssignment : Feature::kAssignment);
        line(target->source + gap() + "=" + gap() + source.source + ";");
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
        line(target->source + gap() + "+=" + gap() + source.source + ";");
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
            case 0:
                source = initialised("String", makeText().source, choices_.chance(40));
                break;
            case 1:
                source = initialised("String", std::to_string(choices_.between(1, 9)),
                                     choices_.chance(40));
                break;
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
        line(target->source + "[" + index.source + "]" + gap() + "=" + gap() + source + ";");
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
            statement += gap() + "<<" + gap() + makeOutputItem(lines);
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
        switch (choices_.weighted(std::array<unsigned, 12>{
            named ? 25U : 0U, named ? 15U : 0U, 20, 10, 8, named ? 8U : 0U, named ? 8U : 0U, 6, 4,
            10, callable(kStringValued, true) ? 6U : 0U, named ? 2U : 0U})) {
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
            default: {
                const Expression choice = makeConditional();
                lines += choice.lines;
                return choice.source;
            }
        }
    }

    bool writeEmptyStatement() {
        add(Feature::kEmptyStatement);
        line(";");
        return true;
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
        writeBlockOf(choices_.between(1, 4), choices_.chance(75));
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
        runIf(taken, [&] { writeBlockOf(choices_.between(1, 3), choices_.chance(40)); });
        add(Feature::kIfElse);
        switch (choices_.weighted(std::array<unsigned, 3>{35, 45, 20})) {
            case 1:
                line("} else {");
                runIf(!taken, [&] { writeBlockOf(choices_.between(1, 3), choices_.chance(40)); });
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
                runIf(secondTaken,
                      [&] { writeBlockOf(choices_.between(1, 3), choices_.chance(40)); });
                if (choices_.chance(50)) {
                    line("} else {");
                    runIf(!taken && !secondTaken,
                          [&] { writeBlockOf(choices_.between(1, 3), choices_.chance(40)); });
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
        Loop loop = planLoop(false);
        loop.joinsOuter = true;  // so that the body cannot hide the counter from its step
        static constexpr std::array<std::string_view, 3> kSteps{"++", "++", " += 1"};
        const std::string_view step = choices_.oneOf(kSteps);
        loop.step = step == "++" && choices_.chance(50) ? "++" + *name + ";"
                                                        : *name + std::string(step) + ";";
        loop.counter = lookUp(*name).objects[0];
        loop.stepBy = 1;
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
        Loop loop = planLoop(false);
        loop.joinsOuter = true;  // so that the body cannot hide the counter from its step
        static constexpr std::array<std::string_view, 3> kSteps{"--", "--", " -= 1"};
        const std::string_view step = choices_.oneOf(kSteps);
        loop.step = step == "--" && choices_.chance(50) ? "--" + *name + ";"
                                                        : *name + std::string(step) + ";";
        loop.counter = lookUp(*name).objects[0];
        loop.stepBy = -1;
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
            std::array<unsigned, 5>{30, 20, 10, sources.empty() ? 0U : 50U, allStrings ? 10U : 0U});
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
    };
    return kNames[static_cast<std::size_t>(feature)];
}

GeneratedScript generateScript(std::uint32_t seed) { return ScriptWriter(seed).write(); }

}  // namespace differential
