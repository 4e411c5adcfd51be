// SPDX-License-Identifier: MIT
// The explorer's front end, shared by the lexer, the parser, the checker and
// the interpreter: source locations, the error they all raise, tokens, and the
// syntax tree.
//
// The tree is held in flat arrays and linked by index: an expression's
// operands are indices into Script::expressions, and blocks are marked by
// statements of their own (kBlockBegin, kBlockEnd) rather than nested, so that
// nothing walks or destroys the tree recursively except along the depth of
// one expression, which the parser keeps within kMaxNesting.

#ifndef TRACED_STRING_EXPLORE_SYNTAX_H
#define TRACED_STRING_EXPLORE_SYNTAX_H

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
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

enum class TokenKind { kIdentifier, kNumber, kText, kCharacter, kPunctuator, kEnd };

struct Token {
    TokenKind kind = TokenKind::kEnd;
    std::string_view spelling;  // as written, within the script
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

enum class ExpressionKind {
    kName,       // a String variable
    kCout,       // std::cout
    kEndl,       // std::endl
    kText,       // one or more adjacent text literals
    kCharacter,  // a character literal
    kNumber,     // an integer literal
    kConstruct,  // String(...) or String{...}
    kPlus,       // first + second
    kShift,      // first << second
    kSubscript,  // first[second]
    kGetLength,  // first.getLength()
    kAssign,     // first = second
    kAppend,     // first += second
};

// What an expression yields, as the checker finds it.
enum class Type { kString, kText, kCharacter, kNumber, kLength, kStream, kEndl, kNothing };

struct Expression {
    ExpressionKind kind = ExpressionKind::kName;
    Location where;  // of its operator, or of its first token
    int first = -1;  // the operand(s), by index; -1 for none
    int second = -1;
    std::string_view name;    // kName
    std::string text;         // kText, joined
    std::uint64_t value = 0;  // kNumber, kCharacter
    bool braces = false;      // kConstruct: String{...}
    int depth = 0;            // the operators above its deepest leaf

    // Filled in by the checker.
    Type type = Type::kNothing;
    int slot = -1;             // kName: the variable
    bool constString = false;  // a String that is const
    bool temporary = false;    // a String prvalue
    bool writable = false;     // a character given by the writable subscript
    bool traces = false;       // evaluating it writes trace lines (as an operand of +)
};

// How a declarator is initialised.
enum class Initialiser { kNone, kParentheses, kBraces, kEquals };

struct Declarator {
    std::string_view name;
    Location where;
    Initialiser initialiser = Initialiser::kNone;
    int argument = -1;  // the initialising expression; -1 for none (or empty braces)
    int slot = -1;      // filled in by the checker
};

enum class StatementForm { kDeclaration, kExpression, kEmpty, kBlockBegin, kBlockEnd, kScriptEnd };

struct SyntaxStatement {
    StatementForm form = StatementForm::kEmpty;
    Location where;             // of its first token
    std::size_t sourceEnd = 0;  // offset just past its last token
    bool isConst = false;       // kDeclaration
    int firstDeclarator = 0;    // kDeclaration: a range of Script::declarators
    int declaratorCount = 0;
    int expression = -1;  // kExpression
    // Filled in by the checker: an operand of + whose operands both write
    // trace lines, so that the other order might change the trace.
    bool orderSensitive = false;
};

struct Script {
    std::vector<Expression> expressions;
    std::vector<Declarator> declarators;
    std::vector<SyntaxStatement> statements;  // ends with one kScriptEnd
    int slotCount = 0;                        // filled in by the checker
};

}  // namespace explore

#endif  // TRACED_STRING_EXPLORE_SYNTAX_H
