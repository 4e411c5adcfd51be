// SPDX-License-Identifier: MIT
#include "checker.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "names.h"

namespace explore {
namespace {

// The largest values accepted: 65535 for a length or an index, 255 for a number assigned to a
// character, 2147483647 for a number printed.
constexpr std::uint64_t kLargestUnsignedShort = 65535;
constexpr std::uint64_t kLargestCharCode = 255;
constexpr std::uint64_t kLargestInt = 2147483647;

// Walks the statements once in source order and writes its findings into the script's own nodes.
// Operands are checked before the expression that holds them, so each rule can read their type,
// temporary, constString and traces.
class Checker {
public:
    explicit Checker(Script& script) : script_(script) {}

    void run() {
        // The script's own scope, at depth 1. Each kBlockEnd must match an earlier kBlockBegin,
        // because closeScope() pops without testing.
        scopes_.emplace_back();
        for (SyntaxStatement& statement : script_.statements) {
            // Reset for each statement; plus() may set it at any depth of the expression, and the
            // result is stored once the whole statement is checked.
            sensitive_ = false;
            switch (statement.form) {
                case StatementForm::kDeclaration:
                    declaration(statement);
                    break;
                case StatementForm::kExpression:
                    expressionStatement(statement.expression);
                    break;
                case StatementForm::kBlockBegin:
                    scopes_.emplace_back();
                    break;
                case StatementForm::kBlockEnd:
                    closeScope();
                    break;
                case StatementForm::kEmpty:
                case StatementForm::kScriptEnd:
                    break;
            }
            statement.orderSensitive = sensitive_;
        }
        // Slots are not reused when a block closes, so this counts each variable declared anywhere
        // in the script.
        script_.slotCount = static_cast<int>(slotIsConst_.size());
    }

private:
    struct Binding {
        int slot = -1;
        std::size_t scope = 0;  // the depth of the block that declares it
    };

    // Takes no -1, the mark for an absent operand, so callers test for that first. The references
    // stay valid because the checker adds no expressions.
    Expression& at(int index) { return script_.expressions[static_cast<std::size_t>(index)]; }

    // Does not return, and callers rely on it: name() goes on to use its iterator, which would be
    // invalid had this come back.
    [[noreturn]] static void fail(Location where, const std::string& message) {
        throw ScriptError(where, message);
    }

    // Removes one binding for each name the block declared, which uncovers an outer variable of
    // the same name. With a bound to slots 0 and 2, closing the inner block leaves 0. An emptied
    // list stays in the map, so name() has to test for that too.
    void closeScope() {
        for (const std::string_view name : scopes_.back()) {
            bindings_[name].pop_back();
        }
        scopes_.pop_back();
    }

    // Each declarator is finished before the next is declared, so in String a("x"), b(a); the
    // second may use the first. const applies to all of them.
    void declaration(const SyntaxStatement& statement) {
        for (int i = 0; i < statement.declaratorCount; ++i) {
            Declarator& declarator =
                script_.declarators[static_cast<std::size_t>(statement.firstDeclarator + i)];
            declare(declarator, statement.isConst);
            initialiser(declarator);
            initialising_ = -1;
        }
    }

    // Gives the variable the next free slot. In String a; { String a; } the outer a gets slot 0 at
    // depth 1 and the inner one slot 1 at depth 2: shadowing is allowed, a second a at the same
    // depth is not.
    void declare(Declarator& declarator, bool isConst) {
        if (const auto refusal = nameRefusal(declarator.name)) {
            fail(declarator.where, *refusal);
        }
        std::vector<Binding>& bindings = bindings_[declarator.name];
        // Looking at the last binding is enough: bindings of closed blocks are gone, so the last
        // is the innermost, and an equal depth means the same block.
        if (!bindings.empty() && bindings.back().scope == scopes_.size()) {
            fail(declarator.where, "'" + std::string(declarator.name) +
                                       "' is already declared in this " +
                                       (scopes_.size() == 1 ? "script" : "block"));
        }
        declarator.slot = static_cast<int>(slotIsConst_.size());
        slotIsConst_.push_back(isConst);
        bindings.push_back({declarator.slot, scopes_.size()});
        scopes_.back().push_back(declarator.name);
        // C++ declares the name before its initialiser, which may not use it.
        initialising_ = declarator.slot;
    }

    // Parentheses and braces may call an explicit constructor, while = needs an implicit
    // conversion. So String a(5); passes with 5 as a length, and String a = 5; is refused.
    void initialiser(const Declarator& declarator) {
        const int argument = declarator.argument;
        switch (declarator.initialiser) {
            case Initialiser::kNone:
                break;
            case Initialiser::kParentheses:
                // Comes before the argument is checked, so String a(String(b)); is reported as a
                // function declaration even where b is undeclared. Parentheses must hold an
                // argument here, as at() is called on it.
                refuseFunctionDeclaration(declarator);
                construction(argument, false);
                break;
            case Initialiser::kBraces:
                construction(argument, true);
                break;
            case Initialiser::kEquals:
                value(argument);
                requireString(argument, "the initialiser after =");
                break;
        }
    }

    // `String a(String(b));` and `String a(String());` declare functions.
    void refuseFunctionDeclaration(const Declarator& declarator) {
        const Expression& argument = at(declarator.argument);
        // Only an empty String() or a String(name) can be read as a parameter. String
        // a(String("x")); and String a(String{b}); still declare variables.
        const bool declaresFunction =
            argument.kind == ExpressionKind::kConstruct && !argument.braces &&
            (argument.first == -1 || at(argument.first).kind == ExpressionKind::kName);
        if (declaresFunction) {
            fail(declarator.where,
                 "this declares a function (C++'s most vexing parse), not a String: write String " +
                     std::string(declarator.name) + "{String(...)} or String " +
                     std::string(declarator.name) + " = String(...)");
        }
    }

    // The one place that accepts = and +=, and only at the root of a statement. value() refuses
    // them deeper down, so a = b = c; fails at its inner assignment.
    void expressionStatement(int root) {
        const Expression& expression = at(root);
        if (expression.kind == ExpressionKind::kAssign) {
            assignment(root);
        } else if (expression.kind == ExpressionKind::kAppend) {
            append(root);
        } else {
            value(root);
            if (at(root).type == Type::kEndl) {
                fail(expression.where,
                     "std::endl on its own is not a statement: write "
                     "std::cout << std::endl;");
            }
        }
    }

    static std::string stringName(const Expression& expression) {
        return expression.kind == ExpressionKind::kName ? "'" + std::string(expression.name) + "'"
                                                        : "this String";
    }

    // The target's type picks the rule: a String takes a String or a text, and a character reached
    // by a subscript takes a character or a small number. The left operand is checked first, so
    // its errors are the ones reported.
    void assignment(int root) {
        Expression& node = at(root);
        value(node.first);
        value(node.second);
        const Expression& target = at(node.first);
        if (target.type == Type::kString) {
            requireAssignableString(target, "assigned to");
            requireString(node.second, "the right operand of =");
        } else if (target.type == Type::kCharacter) {
            requireAssignableCharacter(target, node.second);
        } else {
            fail(node.where, "only Strings and characters of Strings can be assigned to");
        }
    }

    void append(int root) {
        Expression& node = at(root);
        value(node.first);
        value(node.second);
        const Expression& target = at(node.first);
        // Tested ahead of the general case only to give a more exact message; both refuse.
        if (target.type == Type::kCharacter) {
            fail(node.where, "+= on a character is not supported: the subset appends to Strings");
        }
        if (target.type != Type::kString) {
            fail(node.where, "only Strings can be appended to");
        }
        requireAssignableString(target, "appended to");
        requireString(node.second, "the right operand of +=");
    }

    // The text in what completes both messages, so it has to read well after "cannot be".
    static void requireAssignableString(const Expression& target, const std::string& what) {
        if (target.temporary) {
            fail(target.where,
                 "a temporary String cannot be " + what + " in the subset: only named Strings can");
        }
        if (target.constString) {
            fail(target.where, stringName(target) + " is const: it cannot be " + what);
        }
    }

    // Depends on writable, which subscript() sets from the constness of the String. a[0] = 255;
    // passes and a[0] = 256; is refused. A getLength() is refused whatever its value, which is not
    // known before the run.
    void requireAssignableCharacter(const Expression& target, int source) {
        if (!target.writable) {
            fail(target.where,
                 "this character is a copy: a const String's read-only subscript "
                 "returns a char, which cannot be assigned to");
        }
        const Expression& value = at(source);
        if (value.type == Type::kNumber && value.value > kLargestCharCode) {
            fail(value.where, std::to_string(value.value) +
                                  " does not fit a char: characters from 0 to 255 are supported");
        }
        if (value.type != Type::kCharacter && value.type != Type::kNumber) {
            fail(value.where,
                 "only a character, or a number from 0 to 255, can be assigned to "
                 "a character");
        }
    }

    // Checks that `operand`, as `role`, converts to a String: a String or a text.
    void requireString(int operand, const std::string& role) {
        const Expression& expression = at(operand);
        switch (expression.type) {
            case Type::kString:
            case Type::kText:
                return;
            case Type::kNumber:
                // A literal 0 is a null pointer constant, so unlike other numbers it would convert
                // through const char*; hence its own message.
                if (expression.value == 0) {
                    fail(expression.where,
                         "0 converts to a String only as a null pointer (through String(const "
                         "char*)), which is not supported: write \"\" for the empty text");
                }
                // Numbers other than 0 fail for the same reason as a getLength(): the constructor
                // from a length is explicit.
                [[fallthrough]];
            case Type::kLength:
                fail(expression.where, "a number does not convert to a String (" + role +
                                           "): String(unsigned short) is explicit; write "
                                           "String(n)");
            case Type::kCharacter:
                fail(expression.where, "a character does not convert to a String (" + role +
                                           "): write a text literal, \"x\"");
            case Type::kStream:
            case Type::kEndl:
            case Type::kNothing:
                break;
        }
        fail(expression.where, role + " must be a String or a text literal");
    }

    // Checks the argument of String(...) or String{...}; -1 for none.
    void construction(int argument, bool braces) {
        // String() has no argument, so there is nothing to check.
        if (argument == -1) {
            return;
        }
        value(argument);
        const Expression& expression = at(argument);
        switch (expression.type) {
            case Type::kString:
            case Type::kText:
            case Type::kLength:
                return;
            case Type::kNumber:
                // Only a literal has a value to test here; a kLength passes on its type alone.
                requireLength(expression, braces);
                return;
            case Type::kCharacter:
                fail(expression.where,
                     "a character as a length is not supported: C++ would "
                     "take its code as the length; write the number");
            case Type::kStream:
            case Type::kEndl:
            case Type::kNothing:
                break;
        }
        fail(expression.where,
             "String has no constructor taking this: it has String(), "
             "String(\"text\"), String(n) and String(other)");
    }

    // Accepts 1 to 65535. Without the upper limit String(70000) would become a String of length
    // 70000 - 65536 = 4464. braces changes only the message, since C++ rejects the narrowing there
    // instead of wrapping.
    static void requireLength(const Expression& number, bool braces) {
        if (number.value == 0) {
            fail(number.where,
                 "String(0) is ambiguous in C++: 0 is both the length 0 and a null pointer "
                 "(String(const char*)); for an empty String write String a; or String a(\"\")");
        }
        if (number.value > kLargestUnsignedShort) {
            fail(number.where, braces ? "narrowing conversion of " + std::to_string(number.value) +
                                            " to unsigned short inside braces: a length is at "
                                            "most 65535"
                                      : std::to_string(number.value) +
                                            " does not fit an unsigned short: C++ would take it "
                                            "modulo 65536; lengths up to 65535 are supported");
        }
    }

    // Unlike a length, an index may be 0. Only the range of unsigned short is tested: whether the
    // index lies inside the String is not decided here.
    void requireIndex(const Expression& index) {
        if (index.type == Type::kLength) {
            return;
        }
        if (index.type == Type::kNumber) {
            if (index.value > kLargestUnsignedShort) {
                fail(index.where, "index " + std::to_string(index.value) +
                                      " does not fit an unsigned short: C++ would take it "
                                      "modulo 65536; indices up to 65535 are supported");
            }
            return;
        }
        if (index.type == Type::kCharacter) {
            fail(index.where,
                 "a character as an index is not supported: C++ would take its "
                 "code as the index; write the number");
        }
        fail(index.where, "an index must be a number or a getLength()");
    }

    // A text has no traces mark of its own, but as an operand of + it is first converted to a
    // String, and that construction writes a line.
    static bool writesTrace(const Expression& operand) {
        return operand.type == Type::kText || operand.traces;
    }

    void name(Expression& expression) {
        const auto found = bindings_.find(expression.name);
        // A name can be absent because it was never declared, or have an empty list because the
        // blocks that declared it have closed.
        if (found == bindings_.end() || found->second.empty()) {
            const std::string quoted = "'" + std::string(expression.name) + "'";
            // These two get their own hint, as declaring a String called cout would not be what
            // the script needs.
            if (expression.name == "cout" || expression.name == "endl") {
                fail(expression.where,
                     quoted + " is not declared: write std::" + std::string(expression.name));
            }
            fail(expression.where, quoted + " is not declared: declare it first (String " +
                                       std::string(expression.name) + ";)");
        }
        // The last binding is the innermost, so a shadowed outer variable is not seen.
        expression.slot = found->second.back().slot;
        // declare() has already bound the new name, so in String a; { String a(a); } the argument
        // finds the inner a, slot 1, which equals initialising_. The outer a is not used, as in
        // C++.
        if (expression.slot == initialising_) {
            fail(expression.where, "'" + std::string(expression.name) +
                                       "' is used in its own initialiser, before it is "
                                       "constructed");
        }
        expression.type = Type::kString;
        // traces is not set here: naming a variable constructs nothing, so a + b has two operands
        // that write no lines.
        expression.constString = slotIsConst_[static_cast<std::size_t>(expression.slot)];
    }

    // Checks an operand, which may not be an assignment.
    void value(int index) {
        Expression& expression = at(index);
        // Types are settled from the leaves up: the helpers for compound kinds call value() on
        // their operands and then read the results. A new expression kind needs a case here, or it
        // keeps the type it came with.
        switch (expression.kind) {
            case ExpressionKind::kName:
                name(expression);
                break;
            case ExpressionKind::kCout:
                expression.type = Type::kStream;
                break;
            case ExpressionKind::kEndl:
                expression.type = Type::kEndl;
                break;
            case ExpressionKind::kText:
                expression.type = Type::kText;
                break;
            case ExpressionKind::kCharacter:
                expression.type = Type::kCharacter;
                break;
            case ExpressionKind::kNumber:
                expression.type = Type::kNumber;
                break;
            case ExpressionKind::kConstruct:
                construction(expression.first, expression.braces);
                // Runs only after the argument has passed. The result is a new String even when
                // the argument is one already, so it counts as a temporary that traces.
                makeTemporary(expression);
                break;
            case ExpressionKind::kPlus:
                plus(expression);
                break;
            case ExpressionKind::kShift:
                shift(expression);
                break;
            case ExpressionKind::kSubscript:
                subscript(expression);
                break;
            case ExpressionKind::kGetLength:
                getLength(expression);
                break;
            case ExpressionKind::kAssign:
            case ExpressionKind::kAppend:
                fail(expression.where,
                     "an assignment inside a larger expression is not "
                     "supported: write it as a statement of its own");
        }
    }

    // Shared by String(...) and +, which both yield an unnamed String whose construction writes to
    // the trace. temporary is what later bars it as the target of = or +=.
    static void makeTemporary(Expression& expression) {
        expression.type = Type::kString;
        expression.temporary = true;
        expression.traces = true;
    }

    void plus(Expression& expression) {
        value(expression.first);
        value(expression.second);
        const Expression& left = at(expression.first);
        // The left operand must already be a String, but a chain may still contain texts: a + "x"
        // + "y" groups as (a + "x") + "y", whose left operand is a String.
        if (left.type == Type::kText) {
            fail(left.where,
                 "a text literal cannot be the left operand of +: String's operator+ is a "
                 "member, so the left operand must be a String; write String(\"...\") + ...");
        }
        if (left.type != Type::kString) {
            fail(expression.where,
                 "+ is supported only on Strings: the left operand must be "
                 "a String");
        }
        requireString(expression.second, "the right operand of +");
        // C++ does not fix which operand of + is evaluated first, but that shows in the trace only
        // if both write lines. So a + "x" is not marked, while (a + b) + "x" is: the sum traces
        // and so does the converted text. C++17 does order the operands of <<, [], = and +=, which
        // set no mark.
        sensitive_ = sensitive_ || (writesTrace(left) && writesTrace(at(expression.second)));
        makeTemporary(expression);
    }

    // The result is a stream again, which is what lets std::cout << a << b pass: the inner <<
    // becomes the left operand of the outer one.
    void shift(Expression& expression) {
        value(expression.first);
        value(expression.second);
        const Expression& left = at(expression.first);
        if (left.type != Type::kStream) {
            fail(expression.where,
                 "<< is supported only for printing: its left operand must "
                 "be std::cout (or std::cout << ...)");
        }
        const Expression& right = at(expression.second);
        if (right.type == Type::kStream) {
            fail(right.where, "a stream cannot be printed");
        }
        // Up to this limit a decimal literal is an int and prints as one; 2147483648 is refused.
        if (right.type == Type::kNumber && right.value > kLargestInt) {
            fail(right.where, "numbers printed are supported up to " + std::to_string(kLargestInt) +
                                  ", the largest int");
        }
        expression.type = Type::kStream;
    }

    // The character may be assigned to only if the String is not const. The expression is marked
    // as tracing even on a plain variable, unlike getLength().
    void subscript(Expression& expression) {
        value(expression.first);
        value(expression.second);
        const Expression& object = at(expression.first);
        if (object.type == Type::kText) {
            fail(expression.where, "[] on a text literal is not supported: subscript a String");
        }
        if (object.type != Type::kString) {
            fail(expression.where, "[] is supported only on Strings");
        }
        requireIndex(at(expression.second));
        expression.type = Type::kCharacter;
        expression.writable = !object.constString;
        expression.traces = true;
    }

    void getLength(Expression& expression) {
        value(expression.first);
        const Expression& object = at(expression.first);
        if (object.type != Type::kString) {
            fail(expression.where, ".getLength() is supported only on Strings");
        }
        expression.type = Type::kLength;
        // The call adds no line of its own to the mark: a.getLength() does not trace, while (a +
        // b).getLength() does, through the sum.
        expression.traces = object.traces;
    }

    // Held by reference and annotated in place, so the script must outlive the Checker.
    Script& script_;
    // For each name its live bindings, outermost first. The keys are views that own no characters,
    // so the script's names must stay in place during the check.
    std::unordered_map<std::string_view, std::vector<Binding>> bindings_;
    // The names declared in each open block, outermost first. Its size is the current depth, which
    // Binding::scope is compared with.
    std::vector<std::vector<std::string_view>> scopes_;
    // Indexed by slot. It only grows, which is what keeps slot numbers unique across the script.
    std::vector<bool> slotIsConst_;
    // The slot whose initialiser is being checked, or -1 between declarators; no real slot is
    // negative, so -1 matches none.
    int initialising_ = -1;
    bool sensitive_ = false;
};

}  // namespace

// Each call builds a new Checker, so no names, slots or scopes carry over from one script to the
// next.
void check(Script& script) { Checker(script).run(); }

}  // namespace explore
