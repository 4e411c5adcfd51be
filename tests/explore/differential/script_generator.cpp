// SPDX-License-Identifier: MIT
#include "script_generator.h"

#include <algorithm>
#include <array>
#include <optional>
#include <random>
#include <utility>
#include <vector>

namespace differential {

namespace {

constexpr unsigned kMaxLength = 65535;

// How many trace lines a script may write outside its one step at the length
// limit: enough for a few dozen statements on short Strings.
constexpr unsigned kTraceBudget = 2500;

// Blocks nest at most this deep inside the script's own.
constexpr unsigned kMaxBlockDepth = 2;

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

    // The length of the String the text makes: its bytes before the first 0,
    // at most kMaxLength of them.
    unsigned stringLength() const {
        const std::size_t end = std::min(bytes.find('\0'), bytes.size());
        return static_cast<unsigned>(std::min<std::size_t>(end, kMaxLength));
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

// A String expression: a name, a text converted to a String, or a sum.
struct Expression {
    std::string source;
    unsigned length = 0;  // of the String it makes
    unsigned lines = 0;   // trace lines it writes, the destruction of its temporaries included
    bool isSum = false;
    bool makesCalls = false;  // evaluating it writes a trace line
    Traits traits;
};

// The trace lines of appending `added` characters to `length` characters, or of
// their sum: the working String, its filling, its copy and its destruction.
unsigned combiningLines(unsigned length, unsigned added) {
    const unsigned combined = std::min(length + added, kMaxLength);
    return 4 + length + 2 * (combined - length) + 1 + combined;
}

struct Variable {
    std::string name;
    bool isConst = false;
    unsigned length = 0;
};

constexpr std::array<std::string_view, 24> kNames{
    "a",    "b",    "c",     "d",     "s",     "t",    "u",     "v",
    "s1",   "s2",   "s3",    "text",  "word",  "copy", "total", "greeting",
    "name", "left", "right", "first", "other", "head", "tail",  "joined"};

constexpr std::array<std::string_view, 8> kCommentWords{
    "a temporary here", "the copy", "what does this cost", "twice", "reads through const",
    "é and 中文",       "no copy",  "ends the scope"};

class ScriptWriter {
public:
    explicit ScriptWriter(std::uint32_t seed) : choices_(seed) {}

    GeneratedScript write() {
        scopes_.emplace_back();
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
        script.text = std::move(text_);
        script.features = traits_.features;
        script.operandOrderMatters = traits_.operandOrderMatters;
        return script;
    }

private:
    // ---- the script's text

    void line(const std::string& statement) {
        if (choices_.chance(6)) {
            indent();
            text_ += "// " + std::string(choices_.oneOf(kCommentWords)) + "\n";
            traits_.add(Feature::kLineComment);
        }
        indent();
        text_ += statement;
        if (choices_.chance(5)) {
            text_ += "  // " + std::string(choices_.oneOf(kCommentWords));
            traits_.add(Feature::kLineComment);
        }
        text_ += '\n';
    }

    void indent() { text_.append(4 * (scopes_.size() - 1), ' '); }

    // The space between two tokens: a blank, now and then with a comment in it.
    std::string gap() {
        if (!choices_.chance(3)) {
            return " ";
        }
        traits_.add(Feature::kBlockComment);
        return " /* " + std::string(choices_.oneOf(kCommentWords)) + " */ ";
    }

    // ---- texts, characters, numbers

    Text makeText() {
        TextBuilder builder;
        const unsigned pieces = choices_.chance(8) ? 0 : choices_.between(1, 4);
        for (unsigned i = 0; i < pieces; ++i) {
            if (i > 0 && choices_.chance(6)) {
                builder.split(choices_.chance(50) ? " "
                                                  : "\n" + std::string(4 * scopes_.size(), ' '));
            }
            addPiece(builder);
        }
        return builder.finish();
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

    // An index for a String of `length` characters, and what it designates.
    struct Index {
        unsigned value;
        bool isTerminator;  // it designates the terminator
    };

    Index makeIndex(unsigned length, Traits& traits) {
        switch (choices_.weighted(std::array<unsigned, 4>{length > 0 ? 60U : 0U, 16, 16, 8})) {
            case 0:
                return {choices_.below(length), false};
            case 1:
                traits.add(Feature::kSubscriptAtLength);
                return {length, true};
            case 2:
                traits.add(Feature::kSubscriptAboveLength);
                return {length + choices_.between(1, 3), length == 0};
            default:
                traits.add(Feature::kSubscript65535);
                return {kMaxLength, length == 0 || length == kMaxLength};
        }
    }

    // ---- names in scope

    // The Strings a name in the current scope can designate: the innermost of
    // each name, but not the one being declared, whose name hides the others
    // in its own initialiser.
    std::vector<Variable*> variables(bool writableOnly) {
        std::vector<Variable*> found;
        std::vector<std::string_view> seen{declaring_};
        for (auto scope = scopes_.rbegin(); scope != scopes_.rend(); ++scope) {
            for (Variable& variable : *scope) {
                if (std::find(seen.begin(), seen.end(), variable.name) != seen.end()) {
                    continue;
                }
                seen.push_back(variable.name);
                if (!writableOnly || !variable.isConst) {
                    found.push_back(&variable);
                }
            }
        }
        return found;
    }

    Variable* anyVariable(bool writableOnly = false) {
        const std::vector<Variable*> found = variables(writableOnly);
        return found.empty() ? nullptr : found[choices_.below(found.size())];
    }

    bool inScope(std::string_view name) {
        return std::any_of(scopes_.begin(), scopes_.end(),
                           [name](const auto& scope) { return declaredIn(scope, name); });
    }

    static bool declaredIn(const std::vector<Variable>& scope, std::string_view name) {
        return std::any_of(scope.begin(), scope.end(),
                           [name](const Variable& variable) { return variable.name == name; });
    }

    // A name to declare in the current scope: in a block, now and then one
    // that hides an outer String; otherwise one not in scope. Nothing if every
    // name is taken.
    std::optional<std::string> freshName() {
        const bool hide = scopes_.size() > 1 && choices_.chance(30);
        const unsigned start = choices_.below(kNames.size());
        for (const bool hiding : {hide, false}) {
            for (std::size_t i = 0; i < kNames.size(); ++i) {
                const std::string_view name = kNames[(start + i) % kNames.size()];
                if (!declaredIn(scopes_.back(), name) && inScope(name) == hiding) {
                    return std::string(name);
                }
            }
        }
        return std::nullopt;
    }

    void declare(std::string name, bool isConst, unsigned length) {
        if (inScope(name)) {
            traits_.add(Feature::kHiddenName);
        }
        scopes_.back().push_back({std::move(name), isConst, length});
        budget_ -= std::min(budget_, 1U);  // its destruction
    }

    // ---- expressions

    static Expression named(const Variable& variable) {
        Expression expression;
        expression.source = variable.name;
        expression.length = variable.length;
        return expression;
    }

    Expression converted(const Text& text) {
        Expression expression;
        expression.source = text.source;
        expression.length = text.stringLength();
        expression.lines = 2;
        expression.makesCalls = true;
        expression.traits = text.traits;
        return expression;
    }

    // `name(argument)` or `name{argument}`.
    std::string initialised(const std::string& name, const std::string& argument, bool braced) {
        if (braced) {
            traits_.add(Feature::kBraces);
        }
        return braced ? name + "{" + argument + "}" : name + "(" + argument + ")";
    }

    // A temporary String made by a cast: `String("text")`, `String(b)`,
    // `String(5)` or `String()`, in parentheses or braces.
    Expression makeCast() {
        Expression cast;
        std::string argument;
        cast.lines = 2;
        switch (choices_.below(4)) {
            case 0: {
                const Text text = makeText();
                argument = text.source;
                cast.length = text.stringLength();
                cast.traits = text.traits;
                break;
            }
            case 1: {
                const Variable& copied = *anyVariable();
                argument = copied.name;
                cast.length = copied.length;
                cast.lines += copied.length;
                break;
            }
            case 2:
                cast.length = choices_.between(1, 20);
                argument = std::to_string(cast.length);
                break;
            default:
                break;
        }
        cast.source = initialised("String", argument, choices_.chance(40));
        cast.makesCalls = true;
        cast.traits.add(Feature::kCast);
        return cast;
    }

    // A sum of Strings and texts, `depth` levels of nested sums at most. Needs a
    // variable in scope.
    Expression makeSum(unsigned depth) {
        Expression left;
        switch (choices_.weighted(std::array<unsigned, 3>{55, depth > 0 ? 35U : 0U, 10})) {
            case 0:
                left = named(*anyVariable());
                break;
            case 1:
                left = makeSum(depth - 1);
                break;
            default:
                left = makeCast();
                break;
        }
        Expression right;
        switch (choices_.weighted(std::array<unsigned, 4>{40, 37, depth > 0 ? 15U : 0U, 8})) {
            case 0:
                right = named(*anyVariable());
                break;
            case 1:
                right = converted(makeText());
                break;
            case 2:
                right = makeSum(depth - 1);
                right.source = "(" + right.source + ")";
                break;
            default:
                right = makeCast();
                break;
        }
        if (left.isSum && right.isSum && choices_.chance(50)) {
            left.source = "(" + left.source + ")";
        }
        Expression sum;
        sum.source = left.source + gap() + "+" + gap() + right.source;
        sum.length = std::min(left.length + right.length, kMaxLength);
        sum.lines = left.lines + right.lines + combiningLines(left.length, right.length) + 1;
        sum.isSum = true;
        sum.makesCalls = true;
        sum.traits = left.traits;
        sum.traits.add(right.traits);
        if (left.isSum) {
            sum.traits.add(Feature::kChain);
        }
        if (left.makesCalls && right.makesCalls) {
            sum.traits.add(Feature::kBothOperandsCall);
            sum.traits.operandOrderMatters = true;
        }
        return sum;
    }

    // A String operand of = or +=: a name, a text, a sum, a cast, or the target itself.
    Expression makeOperand(const Variable& self) {
        switch (choices_.weighted(std::array<unsigned, 5>{33, 28, 20, 7, 12})) {
            case 0:
                return named(*anyVariable());
            case 1:
                return converted(makeText());
            case 2:
                return makeSum(2);
            case 3:
                return makeCast();
            default:
                return named(self);
        }
    }

    // Takes `lines` from the budget if they fit in it.
    bool afford(unsigned lines) {
        if (lines > budget_) {
            return false;
        }
        budget_ -= lines;
        return true;
    }

    // ---- statements

    void writeStatement() {
        if (variables(false).empty()) {
            writeDeclaration();
            return;
        }
        // The kinds of statement, each with its share of the statements.
        static constexpr std::array<std::pair<unsigned, bool (ScriptWriter::*)()>, 11> kKinds{{
            {22, &ScriptWriter::writeDeclaration},
            {10, &ScriptWriter::writeAssignment},
            {10, &ScriptWriter::writeAppend},
            {4, &ScriptWriter::writeSumStatement},
            {6, &ScriptWriter::writeSubscriptRead},
            {8, &ScriptWriter::writeSubscriptWrite},
            {5, &ScriptWriter::writeSubscriptCopy},
            {3, &ScriptWriter::writeGetLength},
            {14, &ScriptWriter::writeOutput},
            {6, &ScriptWriter::writeBlock},
            {1, &ScriptWriter::writeEmptyStatement},
        }};
        std::array<unsigned, kKinds.size()> weights{};
        std::transform(kKinds.begin(), kKinds.end(), weights.begin(),
                       [](const auto& kind) { return kind.first; });
        for (int attempt = 0; attempt < 8; ++attempt) {
            if ((this->*kKinds[choices_.weighted(weights)].second)()) {
                return;
            }
        }
        writeDeclaration();
    }

    // A declaration of one to three Strings; the first is always affordable.
    bool writeDeclaration() {
        const bool isConst = choices_.chance(20);
        std::string statement = isConst ? "const String" : "String";
        const unsigned declarators = choices_.chance(25) ? choices_.between(2, 3) : 1;
        unsigned written = 0;
        for (; written < declarators; ++written) {
            const std::optional<std::string> name = freshName();
            if (!name) {
                break;
            }
            declaring_ = *name;
            const std::optional<std::pair<std::string, unsigned>> declarator =
                makeDeclarator(*name, written == 0);
            declaring_.clear();
            if (!declarator) {
                break;
            }
            statement += (written == 0 ? gap() : ", ") + declarator->first;
            declare(*name, isConst, declarator->second);
        }
        if (written == 0) {
            return false;
        }
        if (written > 1) {
            traits_.add(Feature::kMultipleDeclarators);
        }
        if (isConst) {
            traits_.add(Feature::kConstString);
        }
        line(statement + ";");
        return true;
    }

    // The declarator of `name` and the length of the String it makes, if affordable.
    std::optional<std::pair<std::string, unsigned>> makeDeclarator(const std::string& name,
                                                                   bool mustSucceed) {
        const unsigned copies = variables(false).empty() ? 0U : 10U;
        const bool braced = choices_.chance(20);
        const std::size_t form = choices_.weighted(
            std::array<unsigned, 8>{8, 15, 15, 8, copies, copies, copies, copies / 2});
        if (form >= 4) {
            const Expression source = form == 6   ? makeSum(2)
                                      : form == 7 ? makeCast()
                                                  : named(*anyVariable());
            // A sum or a cast makes the declared String itself: no copy, no temporary.
            const unsigned lines = form >= 6 ? source.lines - 1 : 1 + source.length;
            if (afford(lines)) {
                traits_.add(source.traits);
                if (form != 7) {
                    traits_.add(form == 6 ? Feature::kDeclarationFromSum
                                          : Feature::kCopyDeclaration);
                }
                // `String a(String(b));` would declare a function: a cast goes in braces.
                const bool direct =
                    form == 4 || (form == 6 && choices_.chance(30)) || (form == 7 && braced);
                const std::string declarator = direct ? initialised(name, source.source, braced)
                                                      : name + gap() + "=" + gap() + source.source;
                return std::pair(declarator, source.length);
            }
            if (!mustSucceed) {
                return std::nullopt;
            }
        }
        afford(1);
        switch (form) {
            case 0:
                return std::pair(braced ? initialised(name, "", true) : name, 0U);
            case 3: {
                const unsigned length = choices_.between(1, 30);
                traits_.add(Feature::kLengthConstructor);
                return std::pair(initialised(name, std::to_string(length), braced), length);
            }
            default: {
                const Text text = makeText();
                traits_.add(text.traits);
                const std::string declarator =
                    form == 1 ? initialised(name, text.source, braced) : name + " = " + text.source;
                return std::pair(declarator, text.stringLength());
            }
        }
    }

    bool writeAssignment() {
        Variable* const target = anyVariable(true);
        if (target == nullptr) {
            return false;
        }
        const Expression source = makeOperand(*target);
        const bool self = source.source == target->name;
        if (!afford(source.lines + 1 + (self ? 0 : source.length))) {
            return false;
        }
        traits_.add(source.traits);
        traits_.add(self ? Feature::kSelfAssignment : Feature::kAssignment);
        line(target->name + gap() + "=" + gap() + source.source + ";");
        target->length = source.length;
        return true;
    }

    bool writeAppend() {
        Variable* const target = anyVariable(true);
        if (target == nullptr) {
            return false;
        }
        const Expression source = makeOperand(*target);
        if (!afford(source.lines + combiningLines(target->length, source.length))) {
            return false;
        }
        traits_.add(source.traits);
        traits_.add(source.source == target->name ? Feature::kSelfAppend : Feature::kAppend);
        line(target->name + gap() + "+=" + gap() + source.source + ";");
        target->length = std::min(target->length + source.length, kMaxLength);
        return true;
    }

    // A sum on its own; not one starting with a cast, which C++ would read as
    // the start of a declaration where it can.
    bool writeSumStatement() {
        const Expression sum = makeSum(2);
        if (sum.source.rfind("String", 0) == 0 || !afford(sum.lines)) {
            return false;
        }
        traits_.add(sum.traits);
        traits_.add(Feature::kSumStatement);
        line(sum.source + ";");
        return true;
    }

    // `name[index]` for a String in scope, read through the subscript its constness picks.
    std::string subscript(const Variable& variable, Traits& traits) {
        const Index index = makeIndex(variable.length, traits);
        traits.add(Feature::kSubscriptRead);
        if (variable.isConst) {
            traits.add(Feature::kConstSubscript);
        }
        return variable.name + "[" + std::to_string(index.value) + "]";
    }

    bool writeSubscriptRead() {
        if (!afford(1)) {
            return false;
        }
        line(subscript(*anyVariable(), traits_) + ";");
        return true;
    }

    bool writeSubscriptWrite() {
        Variable* const target = anyVariable(true);
        if (target == nullptr || !afford(1)) {
            return false;
        }
        const Index index = makeIndex(target->length, traits_);
        const std::string_view character =
            index.isTerminator ? std::string_view("'\\0'") : choices_.oneOf(kCharacters).source;
        traits_.add(Feature::kSubscriptWrite);
        line(target->name + "[" + std::to_string(index.value) + "]" + gap() + "=" + gap() +
             std::string(character) + ";");
        return true;
    }

    // `a[i] = b[j]`, with `a[i]` a character of `a`: `b[j]` may be 0.
    bool writeSubscriptCopy() {
        Variable* const target = anyVariable(true);
        if (target == nullptr || target->length == 0 || !afford(2)) {
            return false;
        }
        Index index = makeIndex(target->length, traits_);
        if (index.isTerminator) {
            index.value = choices_.below(target->length);
        }
        const std::string source = subscript(*anyVariable(), traits_);
        traits_.add(Feature::kSubscriptCopy);
        line(target->name + "[" + std::to_string(index.value) + "] = " + source + ";");
        return true;
    }

    bool writeGetLength() {
        traits_.add(Feature::kGetLength);
        line(anyVariable()->name + ".getLength();");
        return true;
    }

    // `std::cout << ...` with one to four items and, often, an end of line.
    bool writeOutput() {
        std::string statement = "std::cout";
        const unsigned items = choices_.between(1, 4);
        Traits traits;
        unsigned lines = 0;
        for (unsigned i = 0; i < items; ++i) {
            statement += gap() + "<<" + gap() + makeOutputItem(traits, lines);
        }
        if (choices_.chance(60)) {
            statement += choices_.chance(50) ? " << std::endl" : " << '\\n'";
        }
        if (!afford(lines)) {
            return false;
        }
        traits_.add(traits);
        traits_.add(Feature::kOutputChain);
        line(statement + ";");
        return true;
    }

    std::string makeOutputItem(Traits& traits, unsigned& lines) {
        switch (choices_.weighted(std::array<unsigned, 9>{25, 15, 20, 10, 8, 8, 8, 6, 4})) {
            case 0:
                return anyVariable()->name;
            case 1: {
                const Expression sum = makeSum(1);
                traits.add(sum.traits);
                lines += sum.lines;
                return choices_.chance(50) ? "(" + sum.source + ")" : sum.source;
            }
            case 2: {
                const Text text = makeText();
                traits.add(text.traits);
                return text.source;
            }
            case 3:
                return std::string(choices_.oneOf(kCharacters).source);
            case 4:
                return std::to_string(choices_.chance(80) ? choices_.below(100) : kMaxLength);
            case 5:
                traits.add(Feature::kGetLength);
                return anyVariable()->name + ".getLength()";
            case 6:
                lines += 1;
                return subscript(*anyVariable(), traits);
            case 7:
                return choices_.chance(50) ? "std::endl" : "'\\n'";
            default: {
                const Expression cast = makeCast();
                traits.add(cast.traits);
                lines += cast.lines;
                return cast.source;
            }
        }
    }

    bool writeEmptyStatement() {
        traits_.add(Feature::kEmptyStatement);
        line(";");
        return true;
    }

    // A block, unless blocks are nested as deep as they may be.
    bool writeBlock() {
        if (scopes_.size() > kMaxBlockDepth) {
            return false;
        }
        line("{");
        scopes_.emplace_back();
        if (choices_.chance(75) && writeDeclaration()) {
            traits_.add(Feature::kBlockDeclaration);
        }
        const unsigned statements = choices_.between(1, 4);
        for (unsigned i = 0; i < statements; ++i) {
            writeStatement();
        }
        scopes_.pop_back();
        line("}");
        return true;
    }

    // One step that meets the 65535-character limit, outside the budget: it
    // writes some 130 000 to 160 000 trace lines.
    void writeLimitStep() {
        const std::optional<std::string> first = freshName();
        if (!first) {
            return;
        }
        switch (choices_.below(3)) {
            case 0:
                line("String " + *first + "(65535);");
                line(*first + " += " + converted(makeText()).source + ";");
                declare(*first, false, kMaxLength);
                break;
            case 1:
                line("String " + *first + "(40000);");
                line(*first + " += " + *first + ";");
                declare(*first, false, kMaxLength);
                break;
            default: {
                declare(*first, true, kMaxLength);
                const std::optional<std::string> second = freshName();
                line("const String " + *first + "(65535);");
                if (second) {
                    line("String " + *second + " = " + *first + " + \"yz\";");
                    declare(*second, false, kMaxLength);
                }
                break;
            }
        }
        line("std::cout << " + *first + ".getLength() << '\\n';");
        traits_.add(Feature::kLengthLimit);
    }

    Choices choices_;
    std::string text_;
    std::vector<std::vector<Variable>> scopes_;
    unsigned budget_ = kTraceBudget;
    std::string declaring_;  // the name whose declarator is being written
    Traits traits_;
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
    };
    return kNames[static_cast<std::size_t>(feature)];
}

GeneratedScript generateScript(std::uint32_t seed) { return ScriptWriter(seed).write(); }

}  // namespace differential
