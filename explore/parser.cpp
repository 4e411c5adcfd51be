// SPDX-License-Identifier: MIT
#include "parser.h"

#include <explore/explorer.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "names.h"

namespace explore {
namespace {

// Turns a list of tokens into a Script by recursive descent, with one function for each level of
// precedence. run() loops over statements and block marks; a statement goes to declaration() or to
// expression(), which descends through shift(), additive() and postfix() to primary(). The
// functions share a position in the tokens and the Script being built. They name expressions by
// index in script_.expressions, so an operand is stored before the node that uses it. The first
// refusal throws ScriptError and ends the parse, and many branches serve only to word such a
// refusal.
constexpr std::string_view kWhatAScriptHolds =
    "a script holds declarations of Strings, expression statements (with =, +=, +, [], "
    ".getLength() and std::cout <<) and blocks";
// Ends the refusals of an operator in unexpected() and primary(). It repeats by hand what the
// grammar below accepts, so the two have to change together.
constexpr std::string_view kOperatorsSupported = "the subset has =, +=, +, [], << and .getLength()";

// These are tested before isKeyword() in refuseOtherStatements(), so that int n; is answered with
// the advice to declare Strings and not with the general message. const is absent because it may
// open a String's declaration.
constexpr std::string_view kTypeKeywords[] = {
    "int",      "char",     "bool",      "short",   "long",   "signed",   "unsigned",
    "float",    "double",   "void",      "wchar_t", "auto",   "char8_t",  "char16_t",
    "char32_t", "volatile", "constexpr", "static",  "extern", "register", "thread_local",
};

// The operators the grammar has no rule for; they only choose the wording of a refusal. =, +=, +
// and << are left out because they are parsed, which is why primary() tests for a unary + by
// itself.
constexpr std::string_view kOperators[] = {
    "-",  "*",   "/",  "%",  "==", "!=", "<",  ">",  "<=", ">=", "<=>", "&&",
    "||", "&",   "|",  "^",  "~",  "!",  "?",  ":",  ",",  ">>", "++",  "--",
    "->", "->*", ".*", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "<<=", ">>=",
};

bool contains(const std::string_view* begin, const std::string_view* end, std::string_view word) {
    return std::find(begin, end, word) != end;
}

bool isOperator(const Token& token) {
    return token.kind == TokenKind::kPunctuator &&
           contains(std::begin(kOperators), std::end(kOperators), token.spelling);
}

// The end is put in words, so that a message reads: expected ';', found the end of the script.
std::string describe(const Token& token) {
    if (token.kind == TokenKind::kEnd) {
        return "the end of the script";
    }
    return "'" + std::string(token.spelling) + "'";
}

// Parses one token list, once. The list must not be empty and must end with a kEnd token: run()
// stops only there.
class Parser {
public:
    explicit Parser(const std::vector<Token>& tokens) : tokens_(tokens) {}

    // Blocks are not nested in the result: { and } become statements of their own in a flat list,
    // while openBlocks keeps the places of the braces still open. For { a; } the statements are
    // kBlockBegin, an expression, kBlockEnd and kScriptEnd.
    Script run() {
        std::vector<Location> openBlocks;
        while (peek().kind != TokenKind::kEnd) {
            if (peek().is("{")) {
                openBlocks.push_back(peek().where);
                addBlockMark(StatementForm::kBlockBegin);
            } else if (peek().is("}")) {
                if (openBlocks.empty()) {
                    fail(peek().where, "this } closes no block");
                }
                openBlocks.pop_back();
                addBlockMark(StatementForm::kBlockEnd);
            } else {
                statement();
            }
        }
        // With several blocks open the innermost is reported: for { { it is the second brace.
        if (!openBlocks.empty()) {
            fail(openBlocks.back(), "this { is never closed");
        }
        SyntaxStatement end;
        end.form = StatementForm::kScriptEnd;
        end.where = peek().where;
        end.sourceEnd = end.where.offset;
        script_.statements.push_back(end);
        // script_ is a member, so without std::move it would be copied. The parser is left without
        // its script, so run() is good for one call.
        return std::move(script_);
    }

private:
    const Token& peek(std::size_t ahead = 0) const {
        // Looking past the end gives the last token again, so callers need not test for the end
        // before they look ahead.
        return tokens_[std::min(position_ + ahead, tokens_.size() - 1)];
    }

    const Token& take() {
        const Token& token = peek();
        // At the last token the position stays, so the end token can be taken repeatedly. The
        // reference returned remains valid after the step, since the token list is not changed
        // here.
        position_ = std::min(position_ + 1, tokens_.size() - 1);
        return token;
    }

    // Needs at least one token taken, or the index would wrap below zero. A token String at offset
    // 4 gives 4 + 6 = 10, the offset just past it.
    std::size_t endOfPrevious() const {
        const Token& previous = tokens_[position_ - 1];
        return previous.where.offset + previous.spelling.size();
    }

    [[noreturn]] static void fail(Location where, const std::string& message) {
        throw ScriptError(where, message);
    }

    // Refuses the token at hand where `expected` should be: as an operator
    // outside the subset if it is one.
    [[noreturn]] void unexpected(std::string_view expected) const {
        const Token& token = peek();
        if (isOperator(token)) {
            fail(token.where, "operator " + describe(token) +
                                  " is not supported here: " + std::string(kOperatorsSupported));
        }
        fail(token.where, "expected " + std::string(expected) + ", found " + describe(token));
    }

    void expect(std::string_view punctuator) {
        if (!peek().is(punctuator)) {
            unexpected("'" + std::string(punctuator) + "'");
        }
        take();
    }

    void addBlockMark(StatementForm form) {
        SyntaxStatement mark;
        mark.form = form;
        // take() has to come before endOfPrevious(), which measures the brace just taken.
        mark.where = take().where;
        mark.sourceEnd = endOfPrevious();
        script_.statements.push_back(mark);
    }

    void statement() {
        SyntaxStatement statement;
        statement.where = peek().where;
        const Token& first = peek();
        // An empty statement is recorded too, with the form that SyntaxStatement starts with.
        if (first.is(";")) {
            take();
        } else if (first.isIdentifier("String") || first.isIdentifier("const")) {
            declaration(statement);
        } else {
            // Called before anything is taken, since its last test looks at the token after the
            // first.
            refuseOtherStatements(first);
            statement.form = StatementForm::kExpression;
            statement.expression = expression();
            expect(";");
        }
        statement.sourceEnd = endOfPrevious();
        script_.statements.push_back(statement);
    }

    void refuseOtherStatements(const Token& first) const {
        if (first.is("#")) {
            fail(first.where,
                 "preprocessor directives are not supported: the script is the body of main, "
                 "and <traced_string/String.h> and <iostream> are already included");
        }
        if (first.kind != TokenKind::kIdentifier) {
            return;
        }
        const std::string word(first.spelling);
        if (contains(std::begin(kTypeKeywords), std::end(kTypeKeywords), first.spelling)) {
            fail(first.where, "'" + word +
                                  "' declarations are not supported: the subset "
                                  "declares Strings only (String a;)");
        }
        // These four can begin an expression, so they are left to identifierExpression(), which
        // meets them as keywords there.
        if (isKeyword(first.spelling) && word != "this" && word != "nullptr" && word != "true" &&
            word != "false") {
            fail(first.where, "'" + word + "' is not supported: " + std::string(kWhatAScriptHolds));
        }
        // Two identifiers side by side read as a type and a name: Foo a; is refused here, while a
        // = b; goes on to expression().
        if (peek(1).kind == TokenKind::kIdentifier) {
            fail(first.where,
                 "unknown type '" + word + "': the subset declares Strings only (String a;)");
        }
    }

    void declaration(SyntaxStatement& statement) {
        statement.form = StatementForm::kDeclaration;
        if (peek().isIdentifier("const")) {
            take();
            statement.isConst = true;
            if (!peek().isIdentifier("String")) {
                fail(peek().where, "only const Strings are supported: write const String a(...);");
            }
        }
        take();  // String
        // const may stand on either side: const String a and String const a both set isConst.
        if (peek().isIdentifier("const")) {
            take();
            statement.isConst = true;
        }
        if (peek().is("(") || peek().is("{")) {
            fail(peek().where,
                 "a statement that begins with String is a declaration here: String(...) and "
                 "String{...} as expressions are supported inside one (a = String(\"x\") + b;)");
        }
        // The declarators of one statement lie side by side, since an initialiser adds only
        // expressions. With three already stored, String a, b; gets firstDeclarator 3, and its
        // names take entries 3 and 4.
        statement.firstDeclarator = static_cast<int>(script_.declarators.size());
        for (;;) {
            script_.declarators.push_back(declarator());
            ++statement.declaratorCount;
            if (!peek().is(",")) {
                break;
            }
            take();
        }
        expect(";");
    }

    Declarator declarator() {
        if (peek().is("&") || peek().is("*") || peek().is("&&")) {
            fail(peek().where, "references and pointers are not supported: declare Strings");
        }
        const Token& name = peek();
        if (name.kind != TokenKind::kIdentifier) {
            unexpected("a name");
        }
        take();
        Declarator declarator;
        declarator.name = name.spelling;
        declarator.where = name.where;
        if (peek().is("(")) {
            take();
            declarator.initialiser = Initialiser::kParentheses;
            // C++ reads String a() as the declaration of a function, so it is refused at the name,
            // although construction() accepts String() inside an expression.
            if (peek().is(")")) {
                fail(declarator.where, "String " + std::string(name.spelling) +
                                           "() declares a function, not a String: write String " +
                                           std::string(name.spelling) + "; or String " +
                                           std::string(name.spelling) + "{};");
            }
            declarator.argument = soleArgument(")");
        } else if (peek().is("{")) {
            take();
            declarator.initialiser = Initialiser::kBraces;
            declarator.argument = peek().is("}") ? -1 : soleArgument("}");
            // soleArgument() returns an index of zero or more and has taken its own }, so -1 can
            // only mean empty braces, whose } is still to be taken.
            if (declarator.argument == -1) {
                take();
            }
        } else if (peek().is("=")) {
            take();
            declarator.initialiser = Initialiser::kEquals;
            if (peek().is("{")) {
                fail(peek().where,
                     "String a = {...} is not supported: write String a{...} or "
                     "String a = ...");
            }
            // expression() does not take a comma, so in String a = b, c; the initialiser is b
            // alone and c is the next declarator.
            declarator.argument = expression();
        } else if (peek().is("[")) {
            fail(peek().where, "arrays are not supported: declare Strings one by one");
        }
        return declarator;
    }

    // The one argument of a constructor call, up to and including `close`.
    int soleArgument(std::string_view close) {
        const int argument = expression();
        if (peek().is(",")) {
            fail(peek().where,
                 "String has no constructor taking two arguments: it has String(), "
                 "String(\"text\"), String(n) and String(other)");
        }
        expect(close);
        return argument;
    }

    // Stores a node and returns its index. Its operands must be stored already, as their depth is
    // read here; a negative operand means none. This limit is needed beside the one on nesting_
    // because a + b + c is read by a loop: each further + makes the tree one level deeper without
    // a deeper recursion.
    int add(Expression expression) {
        for (const int operand : {expression.first, expression.second}) {
            if (operand >= 0) {
                // One more than the deeper operand: depths 2 and 5 give 6.
                expression.depth =
                    std::max(expression.depth,
                             script_.expressions[static_cast<std::size_t>(operand)].depth + 1);
            }
        }
        if (expression.depth > kMaxNesting) {
            refuseNesting(expression.where);
        }
        script_.expressions.push_back(std::move(expression));
        return static_cast<int>(script_.expressions.size() - 1);
    }

    [[noreturn]] static void refuseNesting(Location where) {
        fail(where, "this expression is nested more than " + std::to_string(kMaxNesting) +
                        " deep (each operator and each pair of parentheses is a level)");
    }

    // first and second are indices in script_.expressions; a second of -1 marks a node with one
    // operand, as getLength() has.
    int binary(ExpressionKind kind, Location where, int first, int second) {
        Expression node;
        node.kind = kind;
        node.where = where;
        node.first = first;
        node.second = second;
        return add(std::move(node));
    }

    // An expression, at the precedence of assignment (right to left).
    int expression() {
        // The expression of a statement is not nested in anything.
        if (++nesting_ > kMaxNesting + 1) {
            refuseNesting(peek().where);
        }
        const int left = shift();
        int result = left;
        if (peek().is("=") || peek().is("+=")) {
            const Token& op = take();
            if (peek().is("{")) {
                fail(peek().where,
                     "a braced list on the right of " + describe(op) + " is not supported");
            }
            // The right side is read by expression() itself, which makes = and += group to the
            // right: a = b = c is a = (b = c). The left side is whatever shift() read; whether it
            // can be assigned to is not tested here.
            result = binary(op.is("=") ? ExpressionKind::kAssign : ExpressionKind::kAppend,
                            op.where, left, expression());
        }
        --nesting_;
        return result;
    }

    // Groups to the left, with whole sums as operands, so + binds tighter: std::cout << a + b << c
    // is (std::cout << (a + b)) << c.
    int shift() {
        int left = additive();
        while (peek().is("<<")) {
            const Location where = take().where;
            left = binary(ExpressionKind::kShift, where, left, additive());
        }
        return left;
    }

    // Groups to the left. In an empty script a + b + c stores a as 0, b as 1, their sum as 2, c as
    // 3 and the whole as 4, with 2 and 3 as its operands.
    int additive() {
        int left = postfix();
        while (peek().is("+")) {
            const Location where = take().where;
            left = binary(ExpressionKind::kPlus, where, left, postfix());
        }
        return left;
    }

    // Applies suffixes from left to right, each to the result so far, so a[i][j] is (a[i])[j]. The
    // node's place is that of the [ or the dot, not of the operand.
    int postfix() {
        int operand = primary();
        for (;;) {
            if (peek().is("[")) {
                const Location where = take().where;
                const int index = expression();
                expect("]");
                operand = binary(ExpressionKind::kSubscript, where, operand, index);
            } else if (peek().is(".")) {
                const Location where = take().where;
                memberCall();
                operand = binary(ExpressionKind::kGetLength, where, operand, -1);
            } else if (peek().is("(")) {
                fail(peek().where,
                     "calling a function is not supported: of String's members, "
                     "the subset calls getLength()");
            } else {
                return operand;
            }
        }
    }

    // Expects the dot to have been taken, and takes the name and both parentheses. It stores
    // nothing: postfix() makes the node.
    void memberCall() {
        const Token& member = peek();
        if (!member.isIdentifier("getLength")) {
            fail(member.where, describe(member) +
                                   " is not supported after '.': of String's members, the "
                                   "subset calls getLength()");
        }
        take();
        expect("(");
        if (!peek().is(")")) {
            fail(peek().where, "getLength() takes no arguments");
        }
        take();
    }

    int primary() {
        const Token& token = peek();
        Expression node;
        node.where = token.where;
        switch (token.kind) {
            case TokenKind::kIdentifier:
                return identifierExpression();
            case TokenKind::kText:
                node.kind = ExpressionKind::kText;
                // Neighbouring literals are joined, as in C++: "ab" "c" becomes one node with the
                // text abc.
                while (peek().kind == TokenKind::kText) {
                    node.text += take().text;
                }
                return add(std::move(node));
            case TokenKind::kCharacter:
            case TokenKind::kNumber:
                node.kind = token.kind == TokenKind::kNumber ? ExpressionKind::kNumber
                                                             : ExpressionKind::kCharacter;
                node.value = take().value;
                return add(std::move(node));
            case TokenKind::kPunctuator:
                if (token.is("(")) {
                    take();
                    // Parentheses leave no node, since their effect is already in the shape of the
                    // tree; the index of the inner expression is passed on as it is.
                    const int inner = expression();
                    expect(")");
                    return inner;
                }
                if (token.is("::")) {
                    fail(token.where,
                         "qualified names other than std::cout and std::endl are "
                         "not supported");
                }
                // An operator met where an operand should begin is taken as unary. Other
                // punctuators, such as ; or ], fall through to the general message.
                if (isOperator(token) || token.is("+")) {
                    fail(token.where, "unary " + describe(token) +
                                          " is not supported: " + std::string(kOperatorsSupported));
                }
                break;
            case TokenKind::kEnd:
                break;
        }
        unexpected("an expression");
    }

    // String, std and the keywords have to be dealt with first, since whatever identifier remains
    // is stored as a name.
    int identifierExpression() {
        const Token& token = take();
        Expression node;
        node.where = token.where;
        if (token.isIdentifier("String")) {
            return construction(std::move(node));
        }
        if (token.isIdentifier("std")) {
            expect("::");
            const Token& member = take();
            if (member.isIdentifier("cout") || member.isIdentifier("endl")) {
                node.kind =
                    member.isIdentifier("cout") ? ExpressionKind::kCout : ExpressionKind::kEndl;
                return add(std::move(node));
            }
            fail(member.where, "std::" + std::string(member.spelling) +
                                   " is not supported: of the standard library, the subset "
                                   "has std::cout and std::endl");
        }
        if (isKeyword(token.spelling)) {
            fail(token.where,
                 describe(token) + " is not supported: " + std::string(kWhatAScriptHolds));
        }
        if (peek().is("::")) {
            fail(peek().where,
                 "qualified names other than std::cout and std::endl are not "
                 "supported");
        }
        node.kind = ExpressionKind::kName;
        node.name = token.spelling;
        return add(std::move(node));
    }

    // String(...) or String{...}, with `node` at String.
    int construction(Expression node) {
        node.kind = ExpressionKind::kConstruct;
        const bool braces = peek().is("{");
        if (!braces && !peek().is("(")) {
            unexpected("'(' or '{' after String in an expression");
        }
        take();
        node.braces = braces;
        const std::string_view close = braces ? "}" : ")";
        // With nothing between the brackets, first keeps the value that Expression starts with.
        if (peek().is(close)) {
            take();
        } else {
            node.first = soleArgument(close);
        }
        return add(std::move(node));
    }

    // Held by reference, so the tokens have to outlive the parser.
    const std::vector<Token>& tokens_;
    // Index of the next token to take; it never passes the last one.
    std::size_t position_ = 0;
    // Calls of expression() in progress. It limits what depth cannot show: parentheses make no
    // node, so a long run of them would deepen the recursion unnoticed. A throw skips the
    // decrement, which does not matter because it ends the parse.
    int nesting_ = 0;
    Script script_;
};

}  // namespace

Script parse(const std::vector<Token>& tokens) { return Parser(tokens).run(); }

}  // namespace explore
