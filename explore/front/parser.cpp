// SPDX-License-Identifier: MIT
#include <explore/front/names.h>
#include <explore/front/parser.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace explore {
namespace {

// Reads tokens by recursive descent and builds a Script, whose parts sit in flat lists and refer
// to each other by index. parse runs one Parser, which first decides whether the tokens are a
// whole program or just main's body, then works down from declarations to statements to
// expressions. Parts are added before the construct that holds them, so a range of arguments or
// children is appended in one piece. A refusal is a thrown ScriptError: the loops over
// declarations, members and statements record it, skip ahead and go on, while one that escapes
// them ends the parse.
constexpr std::string_view kWhatAScriptHolds =
    "a script holds declarations, expressions, blocks, if, while, do, for, break, continue "
    "and return";
constexpr std::string_view kOperatorsSupported =
    "the subset has =, +=, -=, *=, /=, %=, +, -, *, /, %, ==, !=, <, >, <=, >=, &&, ||, !, "
    "++, --, ?:, [], << and .getLength()";

// The headers a whole program may include: the library's, and standard
// headers that add nothing to what it and <iostream> declare for the subset.
constexpr std::string_view kLibraryHeader = "traced_string/String.h";
constexpr std::string_view kStreamHeader = "iostream";
constexpr std::string_view kHarmlessHeaders[] = {"ostream", "string", "utility"};

// atTypeName counts these words as the start of a type, so `long n;` is read as a declaration and
// typeName refuses the word with the list of types there are. static is here too, though
// topLevelDeclaration and statement take it off first where a type may follow.
constexpr std::string_view kUnsupportedTypeWords[] = {
    "long",     "signed",   "float",     "double", "wchar_t", "char8_t",  "char16_t",
    "char32_t", "volatile", "constexpr", "static", "extern",  "register", "thread_local",
    "inline",   "mutable",  "union",     "enum",   "typedef", "template",
};

// The program's own operators the subset runs, each by the name its
// functions have.
constexpr std::string_view kOperatorFunctions[] = {
    "operator=", "operator+=", "operator+", "operator==", "operator!=", "operator<", "operator<<",
};

// unexpected looks here when a token stands where something else should. Operators the subset does
// have are listed as well, for when they turn up in the wrong place: in `a + == b` the operand is
// missing, and the message names '==' as not supported here.
constexpr std::string_view kUnsupportedOperators[] = {
    "&",  "|",  "^",  "~", ",",  ">>", "->", "->*", ".*", "<=>", "<<=", ">>=", "&=",
    "|=", "^=", "::", "*", "&&", "||", "!",  "==",  "!=", "<",   ">",   "<=",  ">=",
    "-",  "/",  "%",  "?", ":",  "++", "--", "-=",  "*=", "/=",  "%=",
};

bool contains(const std::string_view* begin, const std::string_view* end, std::string_view word) {
    return std::find(begin, end, word) != end;
}

std::string describe(const Token& token) {
    if (token.kind == TokenKind::kEnd) {
        return "the end of the script";
    }
    return "'" + std::string(token.spelling) + "'";
}

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// A binary operator's precedence, higher binding tighter; 0 for none.
int precedenceOf(const Token& token) {
    if (token.kind != TokenKind::kPunctuator) {
        return 0;
    }
    const std::string_view op = token.spelling;
    if (op == "||") {
        return 1;
    }
    if (op == "&&") {
        return 2;
    }
    if (op == "==" || op == "!=") {
        return 3;
    }
    if (op == "<" || op == ">" || op == "<=" || op == ">=") {
        return 4;
    }
    if (op == "<<") {
        return 5;
    }
    if (op == "+" || op == "-") {
        return 6;
    }
    if (op == "*" || op == "/" || op == "%") {
        return 7;
    }
    // Assignment and ?: have no level here because expression and conditional read them, outside
    // binary. With 0, binary stops at such a token whatever level it was called with, since the
    // least it is called with is 1.
    return 0;
}

bool isCompoundAssignment(const Token& token) {
    return token.is("+=") || token.is("-=") || token.is("*=") || token.is("/=") || token.is("%=");
}

// Holds the state of one parse: the position, the Script so far, and what earlier lines brought
// in. The include flags and structNames_ are filled as the text is read, so a header or a struct
// counts only from its own line on. A parsing method expects peek() at the first token it has to
// read and leaves it at the first one it did not take.
class Parser {
public:
    Parser(const std::vector<Token>& tokens, ScriptErrors& errors)
        : tokens_(tokens), errors_(errors) {}

    // Good for one call: the Script is moved out at the end. The move is written out because
    // script_ is a member, which a plain return would copy.
    Script run() {
        script_.wholeProgram = isWholeProgram();
        if (script_.wholeProgram) {
            translationUnit();
        } else {
            mainBody();
        }
        return std::move(script_);
    }

private:
    // ---- Tokens

    const Token& peek(std::size_t ahead = 0) const {
        return tokens_[std::min(position_ + ahead, tokens_.size() - 1)];
    }

    // The reference stays good after the position moves on, because it points into the caller's
    // list, which is not changed here. At the last token the position stays put, so taking the end
    // leaves it at hand.
    const Token& take() {
        const Token& token = peek();
        position_ = std::min(position_ + 1, tokens_.size() - 1);
        return token;
    }

    bool atEnd() const { return peek().kind == TokenKind::kEnd; }

    // An offset in the source just past the last token taken, without the space that follows it.
    // Ends of statements and expressions are set from it right after their last token is taken, so
    // calling it one token later would make them too long.
    std::size_t endOfPrevious() const {
        if (position_ == 0) {
            return 0;
        }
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
        if (token.kind == TokenKind::kPunctuator &&
            contains(std::begin(kUnsupportedOperators), std::end(kUnsupportedOperators),
                     token.spelling)) {
            fail(token.where, "operator " + describe(token) +
                                  " is not supported here: " + std::string(kOperatorsSupported));
        }
        fail(token.where, "expected " + std::string(expected) + ", found " + describe(token));
    }

    void expect(std::string_view punctuator) {
        if (!peek().is(punctuator)) {
            unexpected(quoted(punctuator));
        }
        take();
    }

    // Errors past the limit are dropped. The loops over declarations and statements test full()
    // themselves, so they stop soon after the list fills.
    void record(const ScriptError& error) {
        if (!errors_.full()) {
            errors_.errors.push_back(error);
        }
    }

    // Skips to just past the next `;` at this depth of braces, or to the `}`
    // that closes this depth (not taken), or past a `{...}` block that ends a
    // declaration: where the next statement or declaration starts.
    void synchronise() {
        // The depth lets a whole block be skipped. If `if (a ~ b) { c; } d;` is refused at `~`,
        // the `{` raises depth to 1, the `;` after c is passed over, and the `}` brings it back to
        // 0, so reading goes on at d.
        int depth = 0;
        const std::size_t start = position_;
        while (!atEnd()) {
            const Token& token = peek();
            if (token.is("{")) {
                ++depth;
            } else if (token.is("}")) {
                if (depth == 0) {
                    if (position_ == start) {
                        take();  // a stray } would stop recovery here for ever
                    }
                    return;
                }
                --depth;
                if (depth == 0) {
                    take();
                    if (peek().is(";")) {
                        take();
                    }
                    return;
                }
            } else if (token.is(";") && depth == 0) {
                take();
                return;
            }
            take();
        }
    }

    // ---- What kind of script

    // A whole program holds a directive, or defines main at the top level.
    bool isWholeProgram() const {
        // The depth keeps a main( inside braces from counting. The identifier required before it
        // tells a definition, `int main(`, from a call such as `main()` at the start of a script
        // or after a `;`.
        int depth = 0;
        for (std::size_t i = 0; i + 2 < tokens_.size(); ++i) {
            const Token& token = tokens_[i];
            if (token.kind == TokenKind::kDirective) {
                return true;
            }
            depth += token.is("{") ? 1 : token.is("}") ? -1 : 0;
            if (depth == 0 && token.isIdentifier("main") && tokens_[i + 1].is("(") && i > 0 &&
                tokens_[i - 1].kind == TokenKind::kIdentifier) {
                return true;
            }
        }
        return false;
    }

    // The script as main's body: a function main whose block is the script.
    void mainBody() {
        Function main;
        main.name = "main";
        main.result.base = BaseType::kInt;
        // A script without main behaves as if these two headers were included. includesUtility_
        // stays false, so std::move and std::swap are refused in it with advice to write a whole
        // program.
        includesLibrary_ = true;
        includesStreams_ = true;
        SyntaxStatement block;
        block.form = StatementForm::kBlock;
        block.where = peek().where;
        std::vector<StatementId> children = statementsUntil(false);
        block.end = peek().where;
        script_.end = peek().where;
        main.body = addStatement(block, std::move(children));
        // The index is read while the size is still the place main is about to get, so this line
        // must come before the push_back.
        script_.main = static_cast<int>(script_.functions.size());
        script_.functions.push_back(main);
    }

    void translationUnit() {
        while (!atEnd() && !errors_.full()) {
            try {
                topLevelDeclaration();
            } catch (const ScriptError& error) {
                record(error);
                if (peek().kind == TokenKind::kDirective) {
                    take();
                } else {
                    synchronise();
                }
            }
        }
        // The missing main is reported only when nothing else was refused, since main itself may
        // be what was refused and skipped. The error leaves run, and parse records it.
        if (script_.main < 0 && errors_.errors.empty()) {
            fail(peek().where, "this program has no int main(): a whole program defines main");
        }
    }

    // The tests go from the particular to the general. Words that can be told by themselves are
    // dealt with first, then `Name::` with no result type before it, and what remains must begin
    // with a type, which is either an object's declaration or a function.
    void topLevelDeclaration() {
        const Token& first = peek();
        if (first.kind == TokenKind::kDirective) {
            directive(take());
            return;
        }
        if (first.is(";")) {
            take();
            return;
        }
        if (first.isIdentifier("using")) {
            usingDeclaration();
            return;
        }
        if (first.isIdentifier("struct") || first.isIdentifier("class")) {
            structDefinition();
            return;
        }
        if (first.isIdentifier("template")) {
            fail(first.where, "templates are not supported");
        }
        if (first.isIdentifier("namespace")) {
            fail(first.where,
                 "namespaces are not supported: define functions and structs at "
                 "the top of the program");
        }
        // This must come before atTypeName, which is true for a struct's name as well. In
        // `Box::Box(int n)` the first Box qualifies the constructor and is no result type, so
        // typeName would take the wrong path.
        if (first.kind == TokenKind::kIdentifier && structNames_.count(first.spelling) != 0 &&
            peek(1).is("::")) {
            outOfClassSpecial();
            return;
        }
        if (!atTypeName()) {
            // Two identifiers in a row look like a declaration whose type is not known, so the
            // message can name that type. A keyword is left to the general message below.
            if (first.kind == TokenKind::kIdentifier && !isKeyword(first.spelling) &&
                peek(1).kind == TokenKind::kIdentifier) {
                fail(first.where, "unknown type " + quoted(first.spelling) +
                                      ": the subset has String, int, bool, char, unsigned "
                                      "short, void and the structs it defines");
            }
            fail(first.where,
                 "expected a declaration: at the top of a program the subset has #include, "
                 "using, struct, and function declarations and definitions (int main() among "
                 "them)");
        }
        // `static` at namespace scope gives internal linkage, which changes
        // nothing in a program of one file.
        if (first.isIdentifier("static")) {
            take();
        }
        // The type is read to see what follows it. If that is an object's name, the position goes
        // back here and declaration reads the type again with its own rules: void is refused
        // there, while auto is allowed.
        const std::size_t start = position_;
        const Location resultAt = peek().where;
        const Type result = typeName(true);
        if (declaresObject()) {
            position_ = start;
            namespaceDeclaration(first.where);
            return;
        }
        refuseAuto(result, resultAt);
        // Tested once right after the type, for `int Box::size()`, and again below after a * or &,
        // for `Box& Box::operator=(...)`.
        if (peek().kind == TokenKind::kIdentifier && peek(1).is("::") &&
            structNames_.count(peek().spelling) != 0) {
            outOfClassMember(result);
            return;
        }
        Type returned = result;
        pointer(returned);
        if (peek().is("&")) {
            take();
            returned.isReference = true;
        }
        if (peek().kind == TokenKind::kIdentifier && peek(1).is("::") &&
            structNames_.count(peek().spelling) != 0) {
            outOfClassMember(returned);
            return;
        }
        refusePointers();
        Function function;
        function.result = returned;
        freeFunctionName(function);
        // Here and in other methods a local named function hides the method of that name, hence
        // the this->.
        this->function(function);
    }

    // The name of a function outside classes, taken: an identifier, or an
    // operator that may be defined outside a class.
    void freeFunctionName(Function& function) {
        const Token& name = peek();
        if (name.kind != TokenKind::kIdentifier) {
            unexpected("the name of a function");
        }
        function.where = name.where;
        if (!name.isIdentifier("operator")) {
            function.name = take().spelling;
            return;
        }
        function.name = operatorName();
        function.isOperator = true;
        // C++ requires these two to be members, so they are refused here although operatorName
        // accepts them for memberFunction as well.
        if (function.name == "operator=" || function.name == "operator[]") {
            fail(name.where, std::string(function.name) +
                                 " must be a member function of the class it works on");
        }
    }

    // `operator` and the operator after it, taken: the name of the
    // function, one of kOperatorFunctions or `operator[]`.
    std::string_view operatorName() {
        const Token& word = take();
        // Subscript is two tokens, `[` and `]`, while the names in kOperatorFunctions end in a
        // single one. That is why it is matched by itself, ahead of the search.
        if (peek().is("[") && peek(1).is("]")) {
            take();
            take();
            return "operator[]";
        }
        // Each name is compared without its first eight characters, the word operator:
        // "operator+=" leaves "+=", which must be the spelling of the token at hand. The name
        // returned comes from the table, so spaces in `operator +=` do not get into it.
        const auto* const found =
            std::find_if(std::begin(kOperatorFunctions), std::end(kOperatorFunctions),
                         [this](std::string_view name) {
                             return peek().is(name.substr(std::string_view("operator").size()));
                         });
        if (found != std::end(kOperatorFunctions)) {
            take();
            return *found;
        }
        fail(word.where, "the program's own operator" + std::string(peek().spelling) +
                             " is not supported: of the program's own operators the subset has "
                             "=, +=, +, ==, !=, <, [] and <<; write a function with a name "
                             "instead");
    }

    // Whether what follows a type at namespace scope declares objects rather
    // than a function: a name and then anything but parentheses holding
    // parameters. `String s("x");` and `String s(t);` declare a variable, as
    // neither a literal nor a variable's name begins a parameter; `String f();`
    // and `String f(String a)` declare functions, as in C++.
    bool declaresObject() const {
        // Looks ahead without taking anything. First it steps over the & and * marks to reach the
        // name; an operator or a `Name::` there is the start of a function.
        std::size_t name = 0;
        while (peek(name).is("&") || peek(name).is("&&") || peek(name).is("*")) {
            ++name;
        }
        if (peek(name).kind != TokenKind::kIdentifier || peek(name).isIdentifier("operator") ||
            peek(name + 1).is("::")) {
            return false;
        }
        if (!peek(name + 1).is("(")) {
            return true;
        }
        const Token& argument = peek(name + 2);
        if (argument.is(")")) {
            return false;
        }
        // Two identifiers in a row also count as a parameter, so `String f(Widget w)` with an
        // unknown Widget is taken for a function and the refusal can point at the parameter's
        // type. In `String s(t);` the t is followed by `)`, so s is an object.
        const bool parameter =
            atTypeName(name + 2) || (argument.kind == TokenKind::kIdentifier &&
                                     peek(name + 3).kind == TokenKind::kIdentifier);
        return !parameter;
    }

    // Objects declared at namespace scope, `String greeting("hello");`: made
    // before main, in the order of the program's text.
    void namespaceDeclaration(Location where) {
        SyntaxStatement statement;
        statement.where = where;
        // Objects at namespace scope last for the whole program, as static locals do once made, so
        // both carry the same mark.
        statement.isStatic = true;
        declaration(statement);
        expect(";");
        statement.sourceEnd = endOfPrevious();
        script_.namespaceDeclarations.push_back(addStatement(statement));
    }

    // `Name::` before a member's name outside its class: the class, taken.
    int qualifyingClass() {
        // at() throws an exception that the parser's loops do not catch if the name is unknown, so
        // the caller must have found it in structNames_ first.
        const int owner = structNames_.at(take().spelling);
        take();  // ::
        return owner;
    }

    // `Name::Name(...)` or `Name::~Name()`, a constructor or the destructor
    // defined outside its class.
    void outOfClassSpecial() {
        Function function;
        // Kept before qualifyingClass takes the token, since the name after the :: has to match
        // it.
        const std::string_view owner = peek().spelling;
        function.owner = qualifyingClass();
        if (peek().is("~")) {
            destructor(function, owner, take());
            return;
        }
        if (!peek().isIdentifier(owner) || !peek(1).is("(")) {
            fail(peek().where, "expected " + std::string(owner) + "(...) or ~" +
                                   std::string(owner) + "() after " + std::string(owner) +
                                   "::, or a result type before it");
        }
        function.kind = FunctionKind::kConstructor;
        function.name = peek().spelling;
        function.where = take().where;
        function.result.base = BaseType::kVoid;
        this->function(function);
    }

    // `Type Name::f(...)` or `Name& Name::operator=(...)`, a member function
    // defined outside its class, after its result type.
    void outOfClassMember(Type result) {
        Function function;
        // When the caller has already read a * or &, `result` holds it. memberFunction looks for
        // these marks again, finds none at the `::` name, and leaves the type as it is.
        function.owner = qualifyingClass();
        memberFunction(function, result);
    }

    void directive(const Token& token) {
        // The first character, the #, is dropped, and blanks are allowed both before and after the
        // word include, so `#  include <iostream>` is read like `#include <iostream>`.
        std::string_view line = token.spelling.substr(1);
        const auto skipSpace = [&line] {
            while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
                line.remove_prefix(1);
            }
        };
        skipSpace();
        constexpr std::string_view kInclude = "include";
        if (line.substr(0, kInclude.size()) != kInclude) {
            fail(token.where,
                 "of the preprocessor's directives the subset has #include, of "
                 "<traced_string/String.h>, <iostream> and a few other standard headers");
        }
        line.remove_prefix(kInclude.size());
        skipSpace();
        const bool angled = !line.empty() && line.front() == '<';
        const char close = angled ? '>' : '"';
        // The search starts at 1 to pass the opening mark, which for a quoted name is the same
        // character as the closing one. The closing mark must be the last character of the line,
        // so further text after the header is refused.
        const std::size_t closing = line.size() > 1 ? line.find(close, 1) : std::string_view::npos;
        if (line.empty() || (line.front() != '<' && line.front() != '"') ||
            closing == std::string_view::npos || closing + 1 != line.size()) {
            fail(token.where, "expected #include <header> or #include \"header\"");
        }
        // For `<iostream>` the line has 10 characters and closing is 9, so this takes 8 characters
        // from index 1: iostream.
        const std::string_view header = line.substr(1, closing - 1);
        // The library's header may be written in angle brackets or in quotes, while the standard
        // ones are accepted in angle brackets only. Each flag is set when its line is read, so a
        // use above the line is refused.
        if (header == kLibraryHeader) {
            includesLibrary_ = true;
        } else if (header == kStreamHeader && angled) {
            includesStreams_ = true;
        } else if (header == "utility" && angled) {
            includesUtility_ = true;
        } else if (!angled ||
                   !contains(std::begin(kHarmlessHeaders), std::end(kHarmlessHeaders), header)) {
            fail(token.where, "#include " + std::string(line) +
                                  " is not supported: a program may include "
                                  "<traced_string/String.h>, <iostream>, <ostream>, <string> "
                                  "and <utility>");
        }
    }

    void usingDeclaration() {
        const Location where = take().where;
        if (peek().isIdentifier("namespace")) {
            take();
            if (!peek().isIdentifier("std")) {
                unexpected("std after using namespace");
            }
            take();
            expect(";");
            // From here on atTypeName and typeName also accept a plain ostream as a type; before
            // this line it has to be std::ostream.
            script_.usesNamespaceStd = true;
            return;
        }
        if (peek().isIdentifier("std") && peek(1).is("::")) {
            take();
            take();
            const Token& member = take();
            if (member.isIdentifier("cout") || member.isIdentifier("endl")) {
                (member.isIdentifier("cout") ? script_.usesCout : script_.usesEndl) = true;
                expect(";");
                return;
            }
            fail(member.where, "using std::" + std::string(member.spelling) +
                                   " is not supported: the subset has using std::cout, using "
                                   "std::endl and using namespace std");
        }
        fail(where,
             "of the using declarations the subset has using namespace std, using "
             "std::cout and using std::endl");
    }

    // A struct or a class: a class's members are private until an access
    // specifier says otherwise, a struct's public.
    void structDefinition() {
        const Token& keyword = take();
        const Location where = keyword.where;
        const Token& name = peek();
        if (name.kind != TokenKind::kIdentifier) {
            unexpected("the name of the struct");
        }
        take();
        // Both refusals come before anything is stored, so a refused name does not get into
        // structNames_ and is not taken for a type later.
        if (const auto refusal = nameRefusal(name.spelling)) {
            fail(name.where, *refusal);
        }
        if (const auto refusal = globalNameRefusal(name.spelling, GlobalDeclaration::kStruct)) {
            fail(name.where, *refusal);
        }
        if (peek().is(":")) {
            fail(peek().where, "inheritance is not supported: the subset's classes have no bases");
        }
        if (!peek().is("{")) {
            fail(peek().where, "a struct is supported only with its definition: struct " +
                                   std::string(name.spelling) + " { ... };");
        }
        take();
        StructDefinition made;
        made.name = name.spelling;
        made.where = where;
        made.isClass = keyword.isIdentifier("class");
        // Only data members go into script_.members, and a struct cannot be nested in another, so
        // the members of this one form an unbroken range from here. The count is taken once the
        // closing } is reached.
        made.firstMember = static_cast<int>(script_.members.size());
        MemberAccess access = made.isClass ? MemberAccess::kPrivate : MemberAccess::kPublic;
        // Its own name is a type within it, for its members' parameters.
        structNames_.emplace(made.name, static_cast<int>(script_.structs.size()));
        while (!peek().is("}")) {
            if (atEnd()) {
                fail(where, "this struct is never closed with }");
            }
            // Errors are caught member by member, so one bad member does not hide mistakes in the
            // next ones or lose the struct's name for the rest of the program.
            try {
                if (!accessSpecifier(access)) {
                    memberDeclaration(made.name, access);
                }
            } catch (const ScriptError& error) {
                record(error);
                skipMember();
            }
        }
        take();
        expect(";");
        made.memberCount = static_cast<int>(script_.members.size()) - made.firstMember;
        // One private or protected data member is enough to make this false. Member functions play
        // no part in it here, since they are not in script_.members.
        for (int i = 0; i < made.memberCount; ++i) {
            made.aggregate =
                made.aggregate &&
                script_.members[rangeIndex(made.firstMember, i)].access == MemberAccess::kPublic;
        }
        script_.structs.push_back(made);
    }

    // Skips past the next `;` in a struct, or to its `}`.
    void skipMember() {
        // Parentheses count as well as braces, so a `;` in a function's body or between the parts
        // of a for does not end the skip. A } at depth 0 is the struct's own and is left for
        // structDefinition.
        int depth = 0;
        while (!atEnd() && !(depth == 0 && peek().is("}"))) {
            const Token& token = take();
            depth += token.is("{") || token.is("(") ? 1 : token.is("}") || token.is(")") ? -1 : 0;
            if (depth == 0 && token.is(";")) {
                return;
            }
        }
    }

    // `public:`, `private:` or `protected:`, which sets `access`; false,
    // taking nothing, for anything else.
    bool accessSpecifier(MemberAccess& access) {
        const Token& word = peek();
        const bool isPublic = word.isIdentifier("public");
        const bool isPrivate = word.isIdentifier("private");
        if (!isPublic && !isPrivate && !word.isIdentifier("protected")) {
            return false;
        }
        take();
        expect(":");
        // The caller's variable is changed, so the access holds for the members that follow until
        // another specifier is read.
        access = isPublic    ? MemberAccess::kPublic
                 : isPrivate ? MemberAccess::kPrivate
                             : MemberAccess::kProtected;
        return true;
    }

    // A member of the struct or class `owner`, with `access`: data members,
    // or a member function, a constructor, a destructor or operator=,
    // declared or defined.
    void memberDeclaration(std::string_view owner, MemberAccess access) {
        if (peek().isIdentifier("static")) {
            fail(peek().where,
                 "static members are not supported: a class holds data members and member "
                 "functions of its objects");
        }
        refuseOutsideSubset();
        Function function;
        // The struct being read is not in the list yet, so its size is the index this struct is
        // going to get, the same number as in structNames_.
        function.owner = static_cast<int>(script_.structs.size());
        function.inClass = true;
        function.access = access;
        if (peek().isIdentifier("explicit")) {
            take();
            function.isExplicit = true;
            // Checked here, right after the word, so that the code below can go on to the
            // constructor knowing the flag belongs to one.
            if (!(peek().isIdentifier(owner) && peek(1).is("("))) {
                fail(peek().where, "explicit is supported only before a constructor");
            }
        }
        if (peek().is("~")) {
            destructor(function, owner, take());
            return;
        }
        // The class's own name is also a type within it, so a constructor must be recognised by
        // the parenthesis before the type is read. `Box(int n)` is one, whereas `Box copy()` has a
        // name after Box and goes on to typeName.
        if (peek().isIdentifier(owner) && peek(1).is("(")) {
            function.kind = FunctionKind::kConstructor;
            function.name = peek().spelling;
            function.where = take().where;
            function.result.base = BaseType::kVoid;
            this->function(function);
            return;
        }
        if (!atTypeName()) {
            unexpected("a member declaration");
        }
        const Location typeAt = peek().where;
        const Type type = typeName(true);
        refuseAuto(type, typeAt);
        // The type is taken by now, and a function is told from data by what comes next. void
        // passes typeName because a function may return it, and is refused for data below.
        if (atMemberFunction()) {
            memberFunction(function, type);
            return;
        }
        if (type.base == BaseType::kVoid) {
            fail(peek().where, "a member cannot be void");
        }
        if (type.base == BaseType::kStream) {
            fail(typeAt,
                 "a std::ostream member is not supported: take the stream as a "
                 "parameter, std::ostream&");
        }
        // One turn for each name, as in `int a, *b, c[3];`. The type is copied afresh each time,
        // so the * of b and the extent of c do not carry over to the next name.
        for (;;) {
            Type memberType = type;
            pointer(memberType);
            if (peek().is("&") || peek().is("&&")) {
                fail(peek().where, "members that are references are not supported");
            }
            const Token& name = peek();
            if (name.kind != TokenKind::kIdentifier) {
                unexpected("the name of a member");
            }
            take();
            Member member;
            member.name = name.spelling;
            member.where = name.where;
            member.type = memberType;
            member.access = access;
            // A member's array must give its size as a number: `[]` and `[n]` are both refused,
            // since no place is passed for a constant expression.
            member.type.extent = arrayExtent(true);
            memberInitialiser(member);
            script_.members.push_back(member);
            if (!peek().is(",")) {
                break;
            }
            take();
        }
        expect(";");
    }

    // Whether a member function's name follows the type just read, perhaps
    // after & or *: `f(`, or operator. Refuses a data member initialised in
    // parentheses, which C++ would read as one.
    bool atMemberFunction() const {
        // Only one mark is stepped over, since a reference to a pointer or a pointer to a pointer
        // is refused anyway. The literal is sought just after the parenthesis: in `int x(5);` that
        // is the 5, which cannot begin a parameter.
        const std::size_t nameAt = peek().is("&") || peek().is("*") ? 1 : 0;
        const TokenKind argument = peek(nameAt + 2).kind;
        if (peek(nameAt + 1).is("(") &&
            (argument == TokenKind::kText || argument == TokenKind::kNumber ||
             argument == TokenKind::kCharacter)) {
            fail(peek(nameAt + 1).where,
                 "a member's own initialiser is written with = or braces, not parentheses: "
                 "C++ would read a function");
        }
        return peek(nameAt).isIdentifier("operator") ||
               (peek(nameAt).kind == TokenKind::kIdentifier && peek(nameAt + 1).is("("));
    }

    // What a class may hold outside the subset, refused by name.
    void refuseOutsideSubset() const {
        const Token& word = peek();
        if (word.isIdentifier("virtual")) {
            fail(word.where,
                 "virtual functions are not supported: the subset's classes have no "
                 "bases");
        }
        if (word.isIdentifier("friend")) {
            fail(word.where,
                 "friends are not supported: a class's own member functions are "
                 "the ones that name its private members");
        }
        if (word.isIdentifier("template")) {
            fail(word.where, "templates are not supported");
        }
        if (word.isIdentifier("using") || word.isIdentifier("typedef") ||
            word.isIdentifier("enum") || word.isIdentifier("struct") ||
            word.isIdentifier("class")) {
            fail(word.where, quoted(word.spelling) +
                                 " inside a class is not supported: a class holds data members "
                                 "and member functions");
        }
    }

    // A default member initialiser, `= value`, `= {...}` or `{...}`, if any.
    void memberInitialiser(Member& member) {
        // Set even when no initialiser follows, so that the range is an empty one at a valid
        // place.
        member.firstArgument = static_cast<int>(script_.arguments.size());
        if (peek().is("(")) {
            fail(peek().where,
                 "a member's own initialiser is written with = or braces, not parentheses: "
                 "C++ would read a function");
        }
        bracesOrEquals(member);
        member.end = endOfPrevious();
    }

    // `{...}` or `= value` (`= {...}` among them), if either is at hand: the
    // initialiser of `initialised`, a Declarator or a Member.
    template <typename Initialised>
    void bracesOrEquals(Initialised& initialised) {
        if (peek().is("{")) {
            // The two forms are stored differently. `{1, 2}` becomes kBraces with two arguments,
            // while `= {1, 2}` becomes kEquals with one argument, a kBraces expression that holds
            // the two.
            initialised.initialiser = Initialiser::kBraces;
            take();
            argumentsUntil("}", initialised.argumentCount, initialised.firstArgument);
        } else if (peek().is("=")) {
            take();
            initialised.initialiser = Initialiser::kEquals;
            // The value is read before the place in script_.arguments is noted, because reading it
            // may add arguments of its own. In `= f(1, 2)` the 1 and the 2 go in first, and the
            // call comes after them.
            const ExpressionId value = peek().is("{") ? braces() : expression();
            initialised.firstArgument = static_cast<int>(script_.arguments.size());
            script_.arguments.push_back(value);
            initialised.argumentCount = 1;
        }
    }

    // `~Name()`, with `function` at the class's member and `tilde` taken.
    void destructor(Function function, std::string_view owner, const Token& tilde) {
        const Token& name = peek();
        // `owner` is the class the destructor belongs to, inside it or before the ::, so ~Other()
        // in Box is refused at the tilde.
        if (!name.isIdentifier(owner) || !peek(1).is("(")) {
            fail(tilde.where, "a destructor is named for its class: ~" + std::string(owner) + "()");
        }
        take();
        function.kind = FunctionKind::kDestructor;
        function.name = spanned(tilde, name);
        function.where = tilde.where;
        function.result.base = BaseType::kVoid;
        this->function(function);
    }

    // The source from `first` to the end of `last`, one name: `~Box`.
    static std::string_view spanned(const Token& first, const Token& last) {
        // The length comes from offsets, which works because both spellings are views into the
        // same source text. With ~ at 10 and Box at 11, it is 11 + 3 - 10 = 4 characters. A space
        // between the two would be part of the name.
        return {first.spelling.data(),
                last.where.offset + last.spelling.size() - first.where.offset};
    }

    // A member function or operator=, after its result type.
    void memberFunction(Function function, Type result) {
        // Reached with the type read, either inside the class or after `Name::` outside it. A *
        // and then an & may follow the type, and refusePointers turns away whatever is left of
        // such marks, so the next token should be the name.
        pointer(result);
        if (peek().is("&")) {
            take();
            result.isReference = true;
        }
        refusePointers();
        function.result = result;
        const Token& name = peek();
        if (name.isIdentifier("operator")) {
            function.where = name.where;
            function.name = operatorName();
            function.isOperator = true;
            // operator= has a kind of its own so that it can be told from the other members
            // without comparing names; like them it may be const, as functionQualifiers allows.
            function.kind =
                function.name == "operator=" ? FunctionKind::kAssignment : FunctionKind::kMember;
            if (function.name == "operator<<") {
                fail(name.where,
                     "a member operator<< is not supported: print a class with a function "
                     "outside it, std::ostream& operator<<(std::ostream& out, const T& x)");
            }
            if (!peek().is("(")) {
                unexpected("'(' after " + std::string(function.name));
            }
        } else {
            function.kind = FunctionKind::kMember;
            function.name = name.spelling;
            function.where = take().where;
        }
        this->function(function);
    }

    // A function's declaration or definition, its name taken: `function`
    // says what it is. For a constructor, its member initialisers too.
    void function(Function function) {
        // Takes one token as the `(` without looking at it, so the caller has to stand there.
        // Every kind of function ends up here, with `function` already holding its name, kind,
        // owner and result.
        take();  // (
        function.firstParameter = static_cast<int>(script_.parameters.size());
        // `(void)` means no parameters, as in C. Left in place, the word would be read as a
        // parameter's type and refused.
        if (peek().isIdentifier("void") && peek(1).is(")")) {
            take();
        }
        while (!peek().is(")")) {
            if (function.parameterCount > 0) {
                expect(",");
            }
            // Parameters are added as they are read. A default argument adds expressions but no
            // parameters, so those of one function stay side by side and a first index with a
            // count describes them.
            script_.parameters.push_back(parameter());
            ++function.parameterCount;
        }
        take();
        functionQualifiers(function);
        const bool isMain = function.kind == FunctionKind::kFree && function.name == "main";
        if (isMain) {
            checkMain(function);
        }
        // `= default` and `= delete` are taken for members only. After a function outside classes
        // the = falls through to the last branch, where a { or ; is asked for.
        if (peek().is("=") && function.kind != FunctionKind::kFree) {
            take();
            const Token& how = take();
            if (!how.isIdentifier("default") && !how.isIdentifier("delete")) {
                fail(how.where, "after = a member function takes default or delete");
            }
            function.definedAs =
                how.isIdentifier("default") ? Definition::kDefaulted : Definition::kDeleted;
            expect(";");
        } else if (peek().is(";")) {
            take();
        } else {
            // Run for a constructor with a body even when it has no `:`, so each such constructor
            // has a statement for its initialisers, perhaps with none in it.
            if (function.kind == FunctionKind::kConstructor) {
                constructorInitialisers(function);
            }
            if (!peek().is("{")) {
                unexpected(function.kind == FunctionKind::kConstructor
                               ? "'{', ':' or ';' after a constructor's parameters"
                               : "'{' or ';' after a function's parameters");
            }
            function.body = block();
        }
        if (isMain) {
            // lastBlockEnd_ was set by the block that closed last. Inner blocks close before the
            // body does, so after block() returns it is the place of main's own }.
            script_.main = static_cast<int>(script_.functions.size());
            script_.end = lastBlockEnd_;
        }
        // The function joins the list once its body has been read. A body cannot define another
        // function, so the size read just above for main is still its index.
        script_.functions.push_back(function);
    }

    // `const` and `noexcept` after a member function's parameters.
    void functionQualifiers(Function& function) {
        if (peek().isIdentifier("const")) {
            // Only members and operator= have an object that const could apply to, so the other
            // kinds are refused, each with its own message.
            if (function.kind != FunctionKind::kMember &&
                function.kind != FunctionKind::kAssignment) {
                fail(peek().where, function.kind == FunctionKind::kFree
                                       ? "const after a function's parameters is supported only "
                                         "for a member function"
                                       : "a constructor or a destructor cannot be const");
            }
            take();
            function.isConst = true;
        }
        if (peek().isIdentifier("noexcept")) {
            if (function.kind == FunctionKind::kFree) {
                fail(peek().where,
                     "noexcept after a function's parameters is supported only for a "
                     "member function");
            }
            // The word is accepted and dropped: nothing in the Function records it.
            take();
        }
        if (peek().isIdentifier("override") || peek().isIdentifier("final")) {
            fail(peek().where,
                 "virtual functions are not supported: the subset's classes have "
                 "no bases");
        }
        // Set after the qualifiers, so the head runs from the name up to the last of them, or to
        // the ) if there are none.
        function.headEnd = endOfPrevious();
    }

    // `: member(...), member{...}` before a constructor's body, taken as a
    // statement of its own, which runs as the constructor begins.
    void constructorInitialisers(Function& function) {
        // Its place is the constructor's name, because there may be no `:` to point at. The
        // statement holds no initialisers itself; the function does, as a first index and a count.
        SyntaxStatement statement;
        statement.form = StatementForm::kInitialisers;
        statement.where = function.where;
        function.firstInitialiser = static_cast<int>(script_.memberInitialisers.size());
        if (peek().is(":")) {
            take();
            for (;;) {
                const Token& name = peek();
                if (name.kind != TokenKind::kIdentifier) {
                    unexpected("a member's name in a constructor's initialisers");
                }
                take();
                MemberInitialiser initialiser;
                initialiser.name = name.spelling;
                initialiser.where = name.where;
                initialiser.braces = peek().is("{");
                if (!initialiser.braces && !peek().is("(")) {
                    unexpected("'(' or '{' after a member's name");
                }
                // The level covers the arguments and is left at the end of each turn, so ten
                // initialisers in a row are no deeper than one.
                const Nested level = nestedExpressionLevel(take().where);
                argumentsUntil(initialiser.braces ? "}" : ")", initialiser.argumentCount,
                               initialiser.firstArgument);
                initialiser.end = endOfPrevious();
                script_.memberInitialisers.push_back(initialiser);
                ++function.initialiserCount;
                if (!peek().is(",")) {
                    break;
                }
                take();
            }
        }
        statement.sourceEnd = endOfPrevious();
        function.initialisers = addStatement(statement);
    }

    // Called after the parameters and before the body, which is why a `;` at hand means main was
    // only declared. script_.main is set after main's body, so a value of 0 or more means an
    // earlier main was read in full.
    void checkMain(const Function& main) const {
        if (main.result.base != BaseType::kInt || main.result.isReference || main.result.isConst) {
            fail(main.where, "main returns int: write int main()");
        }
        if (main.parameterCount > 0) {
            fail(main.where,
                 "main's parameters are not supported: the explorer runs "
                 "int main() with no command line");
        }
        if (peek().is(";")) {
            fail(main.where, "main must be defined here, with its body");
        }
        if (script_.main >= 0) {
            fail(main.where, "main is defined twice");
        }
    }

    Parameter parameter() {
        if (!atTypeName()) {
            unexpected("a parameter's type");
        }
        Parameter parameter;
        // The place of the type stands in for a parameter without a name, which is allowed and
        // leaves the name empty. When there is a name, the place moves to it below.
        parameter.where = peek().where;
        parameter.type = typeName(false);
        refuseAuto(parameter.type, parameter.where);
        // `T (&name)[N]`: a reference to an array.
        const bool arrayReference = peek().is("(") && peek(1).is("&");
        if (arrayReference) {
            take();
        } else {
            pointer(parameter.type);
        }
        if (peek().is("&&") && !arrayReference) {
            take();
            parameter.type.isReference = true;
            // An rvalue reference sets both flags, since isReference alone stands for an lvalue
            // one. convert in the overload code reads the two together.
            parameter.type.isRvalue = true;
        } else if (peek().is("&")) {
            take();
            parameter.type.isReference = true;
        }
        refusePointers();
        if (peek().kind == TokenKind::kIdentifier) {
            parameter.name = peek().spelling;
            parameter.where = take().where;
        }
        if (arrayReference) {
            expect(")");
            if (!peek().is("[")) {
                unexpected("'[' after (&name), a reference to an array");
            }
            parameter.type.extent = arrayExtent(true);
        }
        if (peek().is("[")) {
            fail(peek().where,
                 "array parameters are not supported: C++ passes a pointer to the "
                 "first element; wrap the array in a struct");
        }
        if (peek().is("=")) {
            take();
            if (peek().is("{")) {
                fail(peek().where,
                     "a braced list as a default argument is not supported: name "
                     "the type, T(...)");
            }
            // expression() stops at a comma, so in `int a = 1, int b = 2` the default of a is 1
            // and the comma is left for the loop in function.
            parameter.defaultArgument = expression();
        }
        return parameter;
    }

    // `*` after a type: a pointer to an object of it. Of pointers the subset
    // has const char*, which points into a text.
    void pointer(Type& type) {
        // Changes the type in place and does nothing if no * is at hand, so callers may call it
        // after any type.
        if (!peek().is("*")) {
            return;
        }
        const Token& star = take();
        if (type.isAuto) {
            fail(star.where, "auto* is not supported: write the type, T*, or auto");
        }
        if (type.base == BaseType::kVoid || type.base == BaseType::kStream) {
            fail(star.where, "pointers to " +
                                 std::string(type.base == BaseType::kVoid ? "void" : "streams") +
                                 " are not supported");
        }
        // The const moves along with the base: `const char*` becomes a pointer with pointee kChar
        // and pointeeConst true, and its own isConst is cleared, as the pointer itself may change.
        // The structure is left as it was, so a pointer to a struct still tells which struct it
        // points to.
        type.pointee = type.base;
        type.pointeeConst = type.isConst;
        type.base = BaseType::kPointer;
        type.isConst = false;
        if (peek().is("*")) {
            fail(peek().where, "a pointer to a pointer is not supported");
        }
        if (peek().isIdentifier("const")) {
            fail(peek().where,
                 "a const pointer (T* const) is not supported: leave out the const after *");
        }
        if (peek().is("&") || peek().is("&&")) {
            fail(peek().where, "a reference to a pointer is not supported: pass the pointer");
        }
    }

    // Called once the marks that are allowed have been taken, so a *, & or && still at hand is one
    // too many or in an order C++ does not have.
    void refusePointers() const {
        if (peek().is("*")) {
            fail(peek().where, "a pointer to a reference is not C++");
        }
        if (peek().is("&&")) {
            fail(peek().where,
                 "rvalue references (T&&) are supported as parameters only, as of a move "
                 "constructor or a move assignment");
        }
        if (peek().is("&")) {
            fail(peek().where, "a reference to a reference is not C++");
        }
    }

    // ---- Types

    // Whether a type's name begins `ahead` tokens on.
    bool atTypeName(std::size_t ahead = 0) const {
        const Token& token = peek(ahead);
        if (token.kind != TokenKind::kIdentifier) {
            return false;
        }
        const std::string_view word = token.spelling;
        // std counts only if string or ostream stands two tokens on. `std::cout << x;` therefore
        // starts an expression, while std::string is let through so that typeName can refuse it by
        // name.
        return word == "const" || word == "auto" || word == "String" || word == "int" ||
               word == "bool" || word == "char" || word == "unsigned" || word == "short" ||
               word == "void" ||
               contains(std::begin(kUnsupportedTypeWords), std::end(kUnsupportedTypeWords), word) ||
               structNames_.count(word) != 0 ||
               (word == "std" && (peek(ahead + 2).isIdentifier("string") ||
                                  peek(ahead + 2).isIdentifier("ostream"))) ||
               (word == "ostream" && script_.usesNamespaceStd);
    }

    // A type's name, const before or after it; `void` only where `voidAllowed`.
    Type typeName(bool voidAllowed) {
        // Once atTypeName has said yes, this either returns a type or refuses the word. It stops
        // before any *, & or [, which belong to each name and are read by the callers.
        Type type;
        if (peek().isIdentifier("const")) {
            take();
            type.isConst = true;
        }
        const Token& word = peek();
        if (word.kind != TokenKind::kIdentifier) {
            unexpected("a type");
        }
        take();
        const std::string_view name = word.spelling;
        if (name == "String") {
            requireLibrary(word);
            type.base = BaseType::kString;
        } else if (name == "int") {
            type.base = BaseType::kInt;
        } else if (name == "bool") {
            type.base = BaseType::kBool;
        } else if (name == "char") {
            type.base = BaseType::kChar;
        } else if (name == "unsigned" || name == "short") {
            unsignedShort(word);
            type.base = BaseType::kUnsignedShort;
        } else if (name == "auto") {
            type.isAuto = true;
        } else if (name == "void") {
            refuseVoid(word, voidAllowed);
            type.base = BaseType::kVoid;
        } else if (structNames_.count(name) != 0) {
            // The index is enough to find the struct later, and is valid even within the struct's
            // own definition, before it is in the list.
            type.base = BaseType::kStruct;
            type.structure = structNames_.at(name);
        } else if ((name == "std" && peek().is("::") && peek(1).isIdentifier("ostream")) ||
                   name == "ostream") {
            // With std in front, the inner take() passes the :: and the outer one hands ostream
            // itself to the check, so the message points at that word.
            if (name == "std") {
                take();
                requireStreams(take());
            } else if (!script_.usesNamespaceStd) {
                fail(word.where, "'ostream' is not declared: write std::ostream");
            } else {
                requireStreams(word);
            }
            type.base = BaseType::kStream;
        } else if (name == "std") {
            fail(peek(1).where, "std::string is not supported: the subset's strings are String");
        } else {
            fail(word.where, quoted(name) +
                                 " is not supported: the subset's types are String, "
                                 "int, bool, char, unsigned short, void and structs");
        }
        // A const on either side of the type means the same, so both set one flag, and `const int
        // const` is accepted as well.
        if (peek().isIdentifier("const")) {
            take();
            type.isConst = true;
        }
        // Checked at the end because the const may come on either side of void.
        if (type.isConst && type.base == BaseType::kVoid) {
            fail(word.where, "const void is not supported");
        }
        return type;
    }

    // Refuses `void`, at `word`, where it is not allowed.
    void refuseVoid(const Token& word, bool voidAllowed) const {
        if (!voidAllowed) {
            fail(word.where, peek().is("*") ? "pointers to void are not supported"
                                            : "'void' is supported only as a function's result");
        }
    }

    // Refuses `auto` where it is no variable's type.
    static void refuseAuto(const Type& type, Location where) {
        if (type.isAuto) {
            fail(where, "auto is supported for variables only: write the type");
        }
    }

    // `unsigned short`, `unsigned short int` or `short unsigned`, after `first`.
    void unsignedShort(const Token& first) {
        // Accepts either order, each with an optional int after it. unsigned alone, or short
        // alone, means a different type in C++, so each gets its own refusal.
        const bool unsignedFirst = first.spelling == "unsigned";
        if (unsignedFirst ? peek().isIdentifier("short") : peek().isIdentifier("unsigned")) {
            take();
            if (peek().isIdentifier("int")) {
                take();
            }
            return;
        }
        fail(first.where, unsignedFirst ? "of the unsigned types the subset has unsigned short"
                                        : "short is not supported: the subset has int and "
                                          "unsigned short");
    }

    void requireLibrary(const Token& word) const {
        // The flag is set by an earlier #include line, or from the start for a script without
        // main, so only a whole program can be refused here.
        if (!includesLibrary_) {
            fail(word.where,
                 "String is not declared: this program does not #include "
                 "<traced_string/String.h> before it");
        }
    }

    void requireStreams(const Token& word) const {
        if (script_.wholeProgram && !includesStreams_) {
            fail(word.where, "std::" + std::string(word.spelling) +
                                 " is not declared: this program does not #include <iostream> "
                                 "before it");
        }
    }

    // `[N]` or `[]` after a name, as an extent; 0 for none. Where `constant`
    // is given, the size may be a constant expression other than a number
    // (`[n]` of a `const int n`), which is left there for the checker, and
    // the extent is 0.
    int arrayExtent(bool required, bool* given = nullptr, ExpressionId* constant = nullptr) {
        // Returns three kinds of answer: 0 without brackets, -1 for `[]`, and the number for
        // `[N]`. `[]` is taken only when `required` is false, and then `given` is set to false.
        if (!peek().is("[")) {
            return 0;
        }
        const Location where = take().where;
        if (peek().is("]") && !required) {
            take();
            if (given != nullptr) {
                *given = false;
            }
            return -1;
        }
        const Token& size = peek();
        // Only a number directly before the ] is read here. `[n]` and `[2 + 1]` are read by
        // conditional() and stored through `constant`. The result is then 0, as without brackets,
        // so such a caller must look at the expression too.
        if (size.kind != TokenKind::kNumber || !peek(1).is("]")) {
            if (constant == nullptr) {
                fail(size.where,
                     "an array's size must be a number: the subset has arrays of a "
                     "size written in the declaration");
            }
            *constant = conditional();
            expect("]");
            refuseArrayOfArrays(where);
            return 0;
        }
        take();
        expect("]");
        // The value is checked before it is cast to int, so the cast cannot overflow as long as
        // kMaxArrayExtent fits one. Zero is refused, which keeps it free to mean no array.
        if (size.value == 0 || size.value > kMaxArrayExtent) {
            fail(size.where, "an array holds 1 to " + std::to_string(kMaxArrayExtent) +
                                 " elements in the subset");
        }
        refuseArrayOfArrays(where);
        return static_cast<int>(size.value);
    }

    void refuseArrayOfArrays(Location where) const {
        if (peek().is("[")) {
            fail(where, "arrays of arrays are not supported");
        }
    }

    // ---- Statements

    StatementId addStatement(SyntaxStatement statement, std::vector<StatementId> children = {}) {
        // The children were gathered by the caller and go in together, since a nested block adds
        // its own in between. For `{ a; { b; } }` the inner block adds b first, then the outer one
        // adds a and the inner block side by side. The id is the statement's index, so a parent
        // has a higher one than its children.
        statement.firstChild = static_cast<int>(script_.children.size());
        statement.childCount = static_cast<int>(children.size());
        script_.children.insert(script_.children.end(), children.begin(), children.end());
        script_.statements.push_back(statement);
        return static_cast<StatementId>(script_.statements.size() - 1);
    }

    // Statements up to a `}` (inside a block) or the end of the script,
    // going on after a refused one.
    std::vector<StatementId> statementsUntil(bool inBlock) {
        std::vector<StatementId> children;
        // When the errors are full the loop may stop short of the block's }. block() then refuses
        // the block as not closed, and that extra error is dropped because the list is full.
        while (!(inBlock ? peek().is("}") || atEnd() : atEnd()) && !errors_.full()) {
            try {
                // In a script without main no block is open at this level, so a } has nothing to
                // close. synchronise then takes it, as it stands at the start of the skip, and
                // reading goes on after it.
                if (!inBlock && peek().is("}")) {
                    fail(peek().where, "this } closes no block");
                }
                children.push_back(statement());
            } catch (const ScriptError& error) {
                record(error);
                synchronise();
            }
        }
        return children;
    }

    // One level of nesting while it lives, counted in `depth` and refused past
    // `most` by `refuse` at `where`; the level is left on every path, a
    // refusal's too.
    class Nested {
    public:
        Nested(int& depth, int most, void (*refuse)(Location), Location where) : depth_(depth) {
            // The check comes before the count. If refuse throws, the constructor does not finish
            // and the destructor will not run, so a level counted before would never be given
            // back.
            if (depth_ + 1 > most) {
                refuse(where);
            }
            ++depth_;
        }
        ~Nested() { --depth_; }
        Nested(const Nested&) = delete;
        Nested& operator=(const Nested&) = delete;

    private:
        int& depth_;
    };

    [[noreturn]] static void refuseBlockNesting(Location where) {
        fail(where, "blocks and statements are nested more than " +
                        std::to_string(kMaxBlockNesting) + " deep here");
    }

    // One level of blocks and statements, within kMaxBlockNesting.
    Nested nestedStatementLevel() {
        // The braces build the object straight in the caller's variable, which is needed because a
        // Nested can be neither copied nor moved.
        return {blockDepth_, kMaxBlockNesting, refuseBlockNesting, peek().where};
    }

    StatementId block() {
        // The level is held until the method returns, so it covers all the statements inside and
        // is given back when one of them throws.
        const Nested nested = nestedStatementLevel();
        SyntaxStatement statement;
        statement.form = StatementForm::kBlock;
        statement.where = take().where;
        std::vector<StatementId> children = statementsUntil(true);
        if (!peek().is("}")) {
            fail(statement.where, "this { is never closed");
        }
        // `end` is where the } starts and sourceEnd is just past it, so one is set before the
        // token is taken and the other after.
        statement.end = peek().where;
        lastBlockEnd_ = statement.end;
        take();
        statement.sourceEnd = endOfPrevious();
        return addStatement(statement, std::move(children));
    }

    // A statement nested in an if or a loop, within kMaxBlockNesting.
    StatementId nestedStatement() {
        // A body in braces counts twice: `if (a) { b; }` is one level for the body and one for its
        // block. In an `else if` chain each further if lies in the else of the one before, so it
        // is a level deeper.
        const Nested nested = nestedStatementLevel();
        return statement();
    }

    StatementId statement() {
        const Token& first = peek();
        SyntaxStatement statement;
        statement.where = first.where;
        if (first.is("{")) {
            return block();
        }
        if (first.kind == TokenKind::kDirective) {
            fail(first.where, script_.wholeProgram
                                  ? "directives are supported only at the top of a program"
                                  : "write a whole program (#include lines, then int main() "
                                    "{ ... }) to use #include: a script without main is "
                                    "main's body, with <traced_string/String.h> and <iostream> "
                                    "already included");
        }
        // An empty statement keeps the default form and gets an entry of its own, so a loop such
        // as `while (next());` still has a body to refer to.
        if (first.is(";")) {
            take();
        } else if (first.kind == TokenKind::kIdentifier && isKeyword(first.spelling) &&
                   !atTypeName() && !first.isIdentifier("true") && !first.isIdentifier("false") &&
                   !first.isIdentifier("this") && !first.isIdentifier("delete") &&
                   !first.isIdentifier("new") && !first.isIdentifier("nullptr")) {
            // Keywords that begin a type or an expression are let through by the test above. The
            // rest either have a form of their own or are refused by keywordStatement.
            keywordStatement(statement);
        } else if (first.isIdentifier("static") && atTypeName(1)) {
            // A static local: made the first time its declaration runs.
            take();
            statement.isStatic = true;
            declaration(statement);
            expect(";");
        } else if (atDeclaration()) {
            declaration(statement);
            expect(";");
        } else {
            // Tried just before the expression, because `Foo x;` would otherwise be read as the
            // expression Foo and refused at x for a missing ';', which says nothing about the
            // unknown type.
            refuseUnknownType(first);
            statement.form = StatementForm::kExpression;
            statement.expression = fullExpression();
            expect(";");
        }
        // 0 means not set yet. For an if or a loop, sourceEnd marks the end of the head, and
        // putting the current position over it would stretch it across the whole body.
        if (statement.sourceEnd == 0) {  // an if's or a loop's head ended it already
            statement.sourceEnd = endOfPrevious();
        }
        return addStatement(statement);
    }

    void keywordStatement(SyntaxStatement& statement) {
        const Token& keyword = take();
        const std::string_view word = keyword.spelling;
        if (word == "if") {
            statement.form = StatementForm::kIf;
            condition(statement);
            statement.body = nestedStatement();
            // The innermost if still being read looks for the else first, so in `if (a) if (b) x;
            // else y;` the else goes with b, as in C++.
            if (peek().isIdentifier("else")) {
                take();
                statement.otherwise = nestedStatement();
            }
        } else if (word == "while") {
            statement.form = StatementForm::kWhile;
            condition(statement);
            statement.body = nestedStatement();
        } else if (word == "do") {
            doWhile(statement);
        } else if (word == "for") {
            forLoop(statement);
        } else if (word == "break" || word == "continue") {
            statement.form = word == "break" ? StatementForm::kBreak : StatementForm::kContinue;
            expect(";");
            // Set here after the `;`, so the test at the end of statement finds a value and leaves
            // it.
            statement.sourceEnd = endOfPrevious();
        } else if (word == "return") {
            statement.form = StatementForm::kReturn;
            // A plain `return;` leaves the expression at its default. Whether the function needs a
            // value is not looked at here.
            if (!peek().is(";")) {
                if (peek().is("{")) {
                    fail(peek().where,
                         "return {...} is not supported: name the type, "
                         "return String(...);");
                }
                statement.expression = fullExpression();
            }
            expect(";");
            statement.sourceEnd = endOfPrevious();
        } else if (word == "struct" || word == "class" || word == "using") {
            fail(keyword.where, script_.wholeProgram
                                    ? "'" + std::string(word) +
                                          "' is supported only at the top of a program, "
                                          "outside functions"
                                    : "write a whole program (with int main() { ... }) to use '" +
                                          std::string(word) + "'");
        } else if (word == "else") {
            fail(keyword.where, "this else follows no if");
        } else if (word == "try" || word == "catch" || word == "throw") {
            fail(keyword.where,
                 "exceptions are not supported: the subset has no try, catch or "
                 "throw");
        } else {
            fail(keyword.where,
                 quoted(word) + " is not supported: " + std::string(kWhatAScriptHolds));
        }
    }

    // `( expression )` after if or while; the head of the statement ends there.
    void condition(SyntaxStatement& statement) {
        expect("(");
        // Tested after the ( so that `while (int n = f())` gets a message about declarations,
        // instead of one about int not being an expression.
        if (atDeclaration()) {
            fail(peek().where,
                 "a declaration as a condition is not supported: declare it "
                 "before");
        }
        statement.expression = fullExpression();
        expect(")");
        statement.sourceEnd = endOfPrevious();
    }

    void doWhile(SyntaxStatement& statement) {
        statement.form = StatementForm::kDoWhile;
        // The head of a do is the word itself. The loop's test comes after the body, so its place
        // goes into `end` and the end of its line into tailEnd.
        statement.sourceEnd = endOfPrevious();
        statement.body = nestedStatement();
        if (!peek().isIdentifier("while")) {
            unexpected("'while' after the body of do");
        }
        statement.end = take().where;
        expect("(");
        statement.expression = fullExpression();
        expect(")");
        expect(";");
        statement.tailEnd = endOfPrevious();
    }

    void forLoop(SyntaxStatement& statement) {
        statement.form = StatementForm::kFor;
        expect("(");
        // The first part of the head becomes a statement of its own, even when it is only a `;`,
        // so a plain for always has an init to refer to.
        SyntaxStatement init;
        init.where = peek().where;
        if (peek().is(";")) {
            take();
        } else if (atDeclaration()) {
            declaration(init);
            // Only after the declaration has been read can the two kinds of for be told apart: a
            // `:` in place of the `;` makes it range-based, and rangeFor reads the rest from
            // there.
            if (peek().is(":")) {
                rangeFor(statement, init);
                return;
            }
            expect(";");
        } else {
            init.form = StatementForm::kExpression;
            init.expression = fullExpression();
            expect(";");
        }
        init.sourceEnd = endOfPrevious();
        statement.init = addStatement(init);
        // A condition or a step that is left out stays at its default, so in `for (;;)` there is
        // no expression to test.
        if (!peek().is(";")) {
            statement.expression = fullExpression();
        }
        expect(";");
        if (!peek().is(")")) {
            statement.step = fullExpression();
        }
        expect(")");
        statement.sourceEnd = endOfPrevious();
        statement.body = nestedStatement();
    }

    // `for (T x : range) body`, from its `:`, the declaration of x in `init`.
    void rangeFor(SyntaxStatement& statement, SyntaxStatement& init) {
        const Token& colon = take();
        // `for (int a, b : r)` has two declarators and `for (int a = 1 : r)` an initialiser; both
        // are stopped here. The count is tested first, so the declarator is looked up only when
        // there is exactly one.
        if (init.declaratorCount != 1 ||
            script_.declarators[static_cast<std::size_t>(init.firstDeclarator)].initialiser !=
                Initialiser::kNone) {
            fail(colon.where, "a range-based for declares one variable, without an initialiser");
        }
        statement.form = StatementForm::kRangeFor;
        init.sourceEnd = endOfPrevious();
        statement.init = addStatement(init);
        statement.expression = fullExpression();
        expect(")");
        statement.sourceEnd = endOfPrevious();
        statement.body = nestedStatement();
    }

    // `name name` where a statement starts: a declaration of a type unknown here.
    void refuseUnknownType(const Token& first) const {
        // `delete p` and `new Box` are also two identifiers in a row, as keywords have the same
        // kind of token, so those two words are let through as expressions.
        if (first.kind == TokenKind::kIdentifier && peek(1).kind == TokenKind::kIdentifier &&
            !first.isIdentifier("delete") && !first.isIdentifier("new")) {
            fail(first.where, "unknown type " + quoted(first.spelling) +
                                  ": the subset's types are String, int, bool, char, unsigned "
                                  "short and the structs a program defines");
        }
    }

    // Whether the statement at hand is a declaration: it begins with a type,
    // and not with String( or String{, which make a temporary String.
    bool atDeclaration() const {
        if (!atTypeName()) {
            return false;
        }
        // `String (&a)[3]` starts like a temporary, String(, but is a reference to an array. It is
        // treated as a declaration so that declarator can refuse it with its own message.
        const bool arrayReference = peek(1).is("(") && peek(2).is("&");
        if (peek().isIdentifier("String") && !arrayReference &&
            (peek(1).is("(") || peek(1).is("{"))) {
            refuseParenthesisedDeclarator();
            return false;
        }
        // After a struct's name both are possible: `Box b;` and `Box& r = b;` declare, while
        // `Box(1).show();` and `Box{1};` are expressions. The next token decides, and nothing is
        // taken.
        if (structNames_.count(peek().spelling) != 0) {
            // A struct's name begins a declaration where a declarator follows it.
            const Token& next = peek(1);
            return next.kind == TokenKind::kIdentifier || next.is("&") || next.is("&&") ||
                   next.is("*") || arrayReference;
        }
        // What is left are words like int, const or auto. The subset has no expression such as
        // int(x), so they can only begin a declaration.
        return true;
    }

    // `String(a);` declares a String named a, where a learner may expect a copy.
    void refuseParenthesisedDeclarator() const {
        // Matches five tokens exactly: String, (, a name, ), and one that ends or goes on with a
        // declarator. `String(a).getLength();` has a `.` in the fifth place and remains an
        // expression.
        if (peek(1).is("(") && peek(2).kind == TokenKind::kIdentifier && peek(3).is(")") &&
            (peek(4).is(";") || peek(4).is(",") || peek(4).is("="))) {
            const std::string name(peek(2).spelling);
            fail(peek(2).where, "String(" + name + ") here declares a String named " + name +
                                    " (C++ takes the parentheses as part of the declaration), "
                                    "not a temporary copy of it: write String " +
                                    name + "; or String{" + name + "};");
        }
    }

    void declaration(SyntaxStatement& statement) {
        statement.form = StatementForm::kDeclaration;
        const Token& first = peek();
        const Type type = typeName(false);
        // A view from the type's first token to its last, const included, as written in the
        // source. declarator uses it when it has to spell out a corrected line in a message.
        typeSpelling_ =
            std::string_view(first.spelling.data(), endOfPrevious() - first.where.offset);
        // The declarators are read one after another and nothing in their initialisers adds to
        // this list, since an object made by new goes into newObjects. The range is therefore
        // unbroken.
        statement.firstDeclarator = static_cast<int>(script_.declarators.size());
        for (;;) {
            // The type is passed by value, so in `int *p, n;` the star changes p's copy and n is
            // still an int.
            script_.declarators.push_back(declarator(type));
            ++statement.declaratorCount;
            if (!peek().is(",")) {
                break;
            }
            take();
        }
    }

    Declarator declarator(Type type) {
        Declarator declarator;
        if (peek().is("(") && peek(1).is("&")) {
            fail(peek().where,
                 "a reference to an array is supported as a parameter, T (&name)[N]: use the "
                 "array itself here");
        }
        pointer(type);
        if (peek().is("&")) {
            take();
            type.isReference = true;
        }
        refusePointers();
        const Token& name = peek();
        if (name.kind != TokenKind::kIdentifier) {
            unexpected("a name");
        }
        take();
        declarator.name = name.spelling;
        declarator.where = name.where;
        type.extent = arrayExtent(false, &declarator.extentGiven, &declarator.size);
        // Both are tested because `[n]` gives extent 0 and leaves its size as an expression; the
        // extent alone would let `int& r[n]` pass.
        if ((type.extent != 0 || declarator.size != ExpressionId::kNone) && type.isReference) {
            fail(name.where, "references to arrays are not supported");
        }
        declarator.type = type;
        declarator.firstArgument = static_cast<int>(script_.arguments.size());
        if (peek().is("(")) {
            take();
            declarator.initialiser = Initialiser::kParentheses;
            // `String s();` declares a function in C++. The message is put together from the type
            // as written and the name, and offers `String s;` and `String s{};` instead.
            if (peek().is(")")) {
                const std::string declared =
                    std::string(typeSpelling_) + " " + std::string(name.spelling);
                fail(declarator.where, declared + "() declares a function, not a " +
                                           (type.isString() ? "String" : "variable") + ": write " +
                                           declared + "; or " + declared + "{};");
            }
            argumentsUntil(")", declarator.argumentCount, declarator.firstArgument);
        } else {
            bracesOrEquals(declarator);
        }
        declarator.end = endOfPrevious();
        // -1 stands for `[]`, whose size has to come from the initialisers. Without any there
        // would be nothing to count.
        if (declarator.type.extent < 0 && declarator.initialiser == Initialiser::kNone) {
            fail(declarator.where,
                 "an array declared with [] needs its initialisers: "
                 "String a[] = {...};");
        }
        return declarator;
    }

    // Arguments separated by commas up to `close`, which is taken. They are
    // added to Script::arguments as a range, after anything their own
    // expressions add there.
    void argumentsUntil(std::string_view close, int& count, int& first) {
        // The ids are kept in a local list until `close` is reached. In `f(g(1), 2)`, the argument
        // 1 of g is added to the Script first, then g(1) and 2 together, so neither call's range
        // has a stranger in it.
        std::vector<ExpressionId> arguments;
        while (!peek().is(close)) {
            if (!arguments.empty()) {
                expect(",");
            }
            arguments.push_back(peek().is("{") ? braces() : expression());
        }
        take();
        // Noted only now, after the nested expressions have added theirs; a value read before the
        // loop could point at arguments of an inner call.
        first = static_cast<int>(script_.arguments.size());
        count = static_cast<int>(arguments.size());
        script_.arguments.insert(script_.arguments.end(), arguments.begin(), arguments.end());
    }

    // A braced list of initialisers, `{...}`, each an expression or a list.
    ExpressionId braces() {
        Expression node;
        node.kind = ExpressionKind::kBraces;
        // The level is entered while the { is still at hand, so a list that is too deep is refused
        // at its own brace.
        const Nested level = nestedExpressionLevel(peek().where);
        node.where = take().where;
        argumentsUntil("}", node.argumentCount, node.firstArgument);
        node.end = endOfPrevious();
        return add(std::move(node));
    }

    // ---- Expressions

    ExpressionId add(Expression expression) {
        // Gives a node its depth, one more than the deepest of its operands and arguments, so
        // these must have been added before it. In `a + b + c` the second + is one deeper than the
        // first, and a long chain is refused here even though no parentheses were opened.
        for (const ExpressionId operand : {expression.first, expression.second, expression.third}) {
            if (operand != ExpressionId::kNone) {
                expression.depth = std::max(expression.depth, script_.at(operand).depth + 1);
            }
        }
        for (int i = 0; i < expression.argumentCount; ++i) {
            const Expression& argument = script_.at(script_.argument(expression.firstArgument, i));
            expression.depth = std::max(expression.depth, argument.depth + 1);
        }
        if (expression.depth > kMaxNesting) {
            refuseNesting(expression.where);
        }
        // A caller that knows the end has set it. For the others, the last token taken is the last
        // of the expression, so add must be called before the parser takes anything more.
        if (expression.end == 0) {
            expression.end = endOfPrevious();
        }
        // `where` is often the operator's place, as in `a + b`, so the start comes from the first
        // operand. A call has a first operand only when it is made on an object: `s.f()` starts at
        // s, and a plain `f()` at its own name.
        expression.begin =
            startsWithFirstOperand(expression.kind) || (expression.kind == ExpressionKind::kCall &&
                                                        expression.first != ExpressionId::kNone)
                ? script_.at(expression.first).begin
                : expression.where.offset;
        // An id is the index of the node, so it remains valid however many expressions are added
        // later.
        script_.expressions.push_back(std::move(expression));
        return static_cast<ExpressionId>(script_.expressions.size() - 1);
    }

    // Whether an expression of `kind` is written from its first operand on:
    // `a + b`, `a[i]`, `p.name`, `a = b`, `c ? a : b`, `i++`.
    static bool startsWithFirstOperand(ExpressionKind kind) {
        switch (kind) {
            case ExpressionKind::kBinary:
            case ExpressionKind::kPostfix:
            case ExpressionKind::kSubscript:
            case ExpressionKind::kGetLength:
            case ExpressionKind::kMember:
            case ExpressionKind::kAssign:
            case ExpressionKind::kCompound:
            case ExpressionKind::kConditional:
                return true;
            default:
                return false;
        }
    }

    [[noreturn]] static void refuseNesting(Location where) {
        fail(where, "this expression is nested more than " + std::to_string(kMaxNesting) +
                        " deep (each operator and each pair of parentheses is a level)");
    }

    // The levels of an expression are counted once, as the documentation
    // says: each operator and each pair of parentheses is one. A level is
    // known at its opening token when what follows lies inside it (a
    // parenthesis, a unary operator, the right of a binary one, a call's or a
    // braced list's arguments): nestedExpressionLevel counts those while they
    // are read. The levels above a left operand (the first + in a + b + c) are
    // known only when the operator after it is read: add() counts those from
    // the operands' depths. Either refuses at the token that crosses
    // kMaxNesting.
    Nested nestedExpressionLevel(Location opening) {
        return {nesting_, kMaxNesting, refuseNesting, opening};
    }

    // `inner` written in parentheses opened at `opening`, the closing one just
    // taken: one level more, and its text takes in the parentheses.
    ExpressionId parenthesised(ExpressionId inner, Location opening) {
        // No node is made for the parentheses: the inner one is changed and keeps its id. For
        // `((a))` this runs twice on the same node, which ends two levels deeper and starts at the
        // outer parenthesis.
        Expression& expression = script_.expressions[static_cast<std::size_t>(inner)];
        if (++expression.depth > kMaxNesting) {
            refuseNesting(opening);
        }
        expression.begin = opening.offset;
        expression.end = endOfPrevious();
        return inner;
    }

    ExpressionId node(ExpressionKind kind, const Token& op, ExpressionId first,
                      ExpressionId second = ExpressionId::kNone) {
        Expression expression;
        expression.kind = kind;
        expression.where = op.where;
        expression.op = op.spelling;
        // Tokens that operatorSpelt does not list, such as `=`, `[` or `.`, get kNone, and there
        // the kind says what the node is. The spelling itself is kept in `op` as well.
        expression.operation = operatorSpelt(op.spelling);
        expression.first = first;
        expression.second = second;
        return add(std::move(expression));
    }

    // An expression, at the precedence of assignment (right to left).
    ExpressionId expression() {
        // The left side is read without asking whether it can be assigned to, so `a + b = c`
        // becomes an assignment with `a + b` on its left.
        const ExpressionId left = conditional();
        ExpressionId result = left;
        if (peek().is("=") || isCompoundAssignment(peek())) {
            const Token& op = take();
            if (peek().is("{")) {
                fail(peek().where,
                     "a braced list on the right of " + describe(op) + " is not supported");
            }
            // The right side is read by a call to expression() itself, which makes `a = b = c`
            // group as `a = (b = c)`. The level stays open over that call, so a long chain counts
            // one for each =.
            const Nested level = nestedExpressionLevel(op.where);
            result = node(op.is("=") ? ExpressionKind::kAssign : ExpressionKind::kCompound, op,
                          left, expression());
        }
        return result;
    }

    // An expression that a comma cannot follow: C++ would take it for the
    // comma operator.
    ExpressionId fullExpression() {
        const ExpressionId result = expression();
        if (peek().is(",")) {
            fail(peek().where, "the comma operator is not supported: write two statements");
        }
        return result;
    }

    ExpressionId conditional() {
        const ExpressionId test = binary(1);
        if (!peek().is("?")) {
            return test;
        }
        const Token& op = take();
        const Nested level = nestedExpressionLevel(op.where);
        // Between ? and : a whole expression may stand, an assignment or another ?: among them, as
        // though it were in parentheses.
        const ExpressionId chosen = expression();
        expect(":");
        const ExpressionId other = assignmentOperand();
        Expression expression;
        expression.kind = ExpressionKind::kConditional;
        expression.where = op.where;
        expression.first = test;
        expression.second = chosen;
        expression.third = other;
        return add(std::move(expression));
    }

    // The operand after `:`: an assignment expression, as C++'s grammar has it.
    ExpressionId assignmentOperand() {
        // In `c ? a : b = d` the assignment belongs to the last operand, giving `c ? a : (b = d)`.
        // It is taken here, so expression() finds no = left when conditional returns to it.
        const ExpressionId left = conditional();
        if (peek().is("=") || isCompoundAssignment(peek())) {
            const Token& op = take();
            const Nested level = nestedExpressionLevel(op.where);
            return node(op.is("=") ? ExpressionKind::kAssign : ExpressionKind::kCompound, op, left,
                        assignmentOperand());
        }
        return left;
    }

    // Precedence climbing: reads operators that bind at least as tightly as `least`, and leaves a
    // looser one to the caller. In `a + b * c` the right of + is read with least 7, which takes in
    // `b * c` before the + is made.
    ExpressionId binary(int least) {
        ExpressionId left = unary();
        for (;;) {
            const Token& op = peek();
            const int precedence = precedenceOf(op);
            if (precedence < least || precedence == 0) {
                // These operators have no precedence and would end the expression without a word.
                // They are refused here so that the message names the operator, and not merely a
                // missing ';'.
                if (op.is(">>")) {
                    fail(op.where, "operator '>>' is not supported: scripts read no input");
                }
                if (op.is("&") || op.is("|") || op.is("^") || op.is("<=>")) {
                    unexpected("an operator");
                }
                return left;
            }
            take();
            const Nested level = nestedExpressionLevel(op.where);
            // One more than the operator's own level makes equal operators group from the left. In
            // `a - b - c`, both at 6, the right side is read with least 7 and stops after b, so
            // the loop makes `a - b` first and then subtracts c.
            const ExpressionId right = binary(precedence + 1);
            left = node(ExpressionKind::kBinary, op, left, right);
        }
    }

    ExpressionId unary() {
        const Token& op = peek();
        if (op.is("!") || op.is("-") || op.is("+") || op.is("++") || op.is("--")) {
            take();
            // Each prefix operator calls unary again, so `!-x` is read from the inside out, -
            // first and then !, and takes two levels.
            const Nested level = nestedExpressionLevel(op.where);
            const ExpressionId operand = unary();
            return node(ExpressionKind::kUnary, op, operand);
        }
        // `*this` becomes a single kThis node with no indirection, the same node that `this->`
        // starts from. No postfix is read after it, as in C++ `.x` binds tighter than *, so a
        // member is reached by `(*this).x`.
        if (op.is("*") && peek(1).isIdentifier("this")) {
            take();
            take();
            Expression expression;
            expression.kind = ExpressionKind::kThis;
            expression.where = op.where;
            return add(std::move(expression));
        }
        if (op.is("*") || op.is("&")) {
            take();
            const Nested level = nestedExpressionLevel(op.where);
            const ExpressionId operand = unary();
            const ExpressionId id = node(ExpressionKind::kUnary, op, operand);
            // Set by hand because operatorSpelt knows `*` only as multiplication and does not list
            // &.
            script_.at(id).operation = op.is("*") ? Operator::kIndirection : Operator::kAddress;
            return id;
        }
        if (op.isIdentifier("new")) {
            return newExpression();
        }
        if (op.isIdentifier("delete")) {
            take();
            const Nested level = nestedExpressionLevel(op.where);
            // The node's `braces` flag records here whether it was written `delete[]`; there are
            // no braces in the expression itself.
            const bool array = peek().is("[");
            if (array) {
                take();
                expect("]");
            }
            // The operand is read by unary, so `delete p + 1` deletes p and leaves the + to
            // binary, as C++ groups it.
            const ExpressionId id = node(ExpressionKind::kDelete, op, unary());
            script_.at(id).braces = array;
            return id;
        }
        if (op.is("~") || op.isIdentifier("sizeof")) {
            fail(op.where, "unary " + describe(op) +
                               " is not supported: " + std::string(kOperatorsSupported));
        }
        return postfix();
    }

    ExpressionId postfix() {
        // Each turn wraps what has been read so far, so `a[i].name` is first the subscript and
        // then the member of it.
        ExpressionId operand = primary();
        for (;;) {
            const Token& op = peek();
            if (op.is("[")) {
                take();
                const Nested level = nestedExpressionLevel(op.where);
                const ExpressionId index = fullExpression();
                expect("]");
                operand = node(ExpressionKind::kSubscript, op, operand, index);
            } else if (op.is(".")) {
                take();
                operand = memberAccess(op, operand);
            } else if (op.is("++") || op.is("--")) {
                take();
                operand = node(ExpressionKind::kPostfix, op, operand);
            } else if (op.is("(")) {
                // A call by name has been read in full by identifierExpression, and one on an
                // object by memberAccess. A ( that is still here follows something else, as in
                // `f()()` or `(f)(1)`.
                fail(op.where, "only functions can be called, by their name: f(...)");
            } else if (op.is("->")) {
                // p->m is (*p).m.
                take();
                // Two nodes are made for p->m: an indirection on p and then the member access on
                // that, so what reads the tree needs no separate case for the arrow.
                const ExpressionId pointed = node(ExpressionKind::kUnary, op, operand);
                script_.at(pointed).operation = Operator::kIndirection;
                operand = memberAccess(op, pointed);
            } else {
                return operand;
            }
        }
    }

    ExpressionId memberAccess(const Token& dot, ExpressionId object) {
        const Token& member = peek();
        if (member.kind != TokenKind::kIdentifier) {
            unexpected("a member's name after '.'");
        }
        take();
        if (peek().is("(")) {
            // A member function's call; the checker makes String's getLength() a kGetLength.
            Expression call;
            call.kind = ExpressionKind::kCall;
            // A call is placed at the function's name, while a data member is placed at the dot.
            // The object goes into `first`, which is how a member's call differs from a plain one.
            call.where = member.where;
            call.first = object;
            call.name = member.spelling;
            const Nested level = nestedExpressionLevel(take().where);
            callArguments(call);
            return add(std::move(call));
        }
        Expression expression;
        expression.kind = ExpressionKind::kMember;
        expression.where = dot.where;
        expression.first = object;
        expression.name = member.spelling;
        return add(std::move(expression));
    }

    ExpressionId primary() {
        const Token& token = peek();
        Expression expression;
        expression.where = token.where;
        switch (token.kind) {
            case TokenKind::kIdentifier:
                return identifierExpression();
            case TokenKind::kText:
                expression.kind = ExpressionKind::kText;
                // Literals next to each other are joined into one, as C++ does: "ab" "cd" becomes
                // a single text of four characters.
                while (peek().kind == TokenKind::kText) {
                    expression.text += take().text;
                }
                return add(std::move(expression));
            case TokenKind::kCharacter:
            case TokenKind::kNumber:
                expression.kind = token.kind == TokenKind::kNumber ? ExpressionKind::kNumber
                                                                   : ExpressionKind::kCharacter;
                expression.spelling = token.spelling;
                expression.value = take().value;
                return add(std::move(expression));
            case TokenKind::kPunctuator:
                if (token.is("(")) {
                    // fullExpression refuses a comma before the ) is asked for. The level is held
                    // while the inside is read, and parenthesised then adds one to the depth of
                    // the finished node, for the operators around it.
                    const Nested level = nestedExpressionLevel(take().where);
                    const ExpressionId inner = fullExpression();
                    expect(")");
                    return parenthesised(inner, token.where);
                }
                if (token.is("{")) {
                    fail(token.where,
                         "a braced list is supported only to initialise a "
                         "declaration");
                }
                if (token.is("[")) {
                    fail(token.where, "lambdas are not supported: write a function with a name");
                }
                if (token.is("::")) {
                    fail(token.where,
                         "qualified names other than std::cout and std::endl are not supported");
                }
                // Other punctuators cannot begin an expression. They leave the switch for
                // unexpected below, which names an operator if it is one.
                break;
            case TokenKind::kDirective:
            case TokenKind::kEnd:
                break;
        }
        unexpected("an expression");
    }

    ExpressionId identifierExpression() {
        const Token& token = take();
        Expression expression;
        expression.where = token.where;
        // The order of these tests matters: String, true, nullptr, std and this are picked out
        // before the check for keywords, which would refuse some of them, and a struct's name
        // before a plain call, since `Box(1)` makes an object.
        if (token.isIdentifier("String")) {
            requireLibrary(token);
            return construction(std::move(expression));
        }
        if (token.isIdentifier("true") || token.isIdentifier("false")) {
            expression.kind = ExpressionKind::kBoolean;
            expression.value = token.isIdentifier("true") ? 1 : 0;
            return add(std::move(expression));
        }
        if (token.isIdentifier("nullptr")) {
            expression.kind = ExpressionKind::kNull;
            return add(std::move(expression));
        }
        if (token.isIdentifier("std")) {
            expect("::");
            const Token& member = take();
            if (member.isIdentifier("cout") || member.isIdentifier("endl")) {
                requireStreams(member);
                expression.kind =
                    member.isIdentifier("cout") ? ExpressionKind::kCout : ExpressionKind::kEndl;
                return add(std::move(expression));
            }
            // Without a ( after it, std::move falls through to the refusal below, since the subset
            // has these two only as calls.
            if ((member.isIdentifier("move") || member.isIdentifier("swap")) && peek().is("(")) {
                return utility(std::move(expression), member);
            }
            fail(member.where, "std::" + std::string(member.spelling) +
                                   " is not supported: of the standard library, the subset "
                                   "has std::cout and std::endl");
        }
        if (token.isIdentifier("this")) {
            // Alone, `this` is a pointer, kThisPointer. Before an arrow it becomes kThis, the
            // object itself, and the arrow is passed to memberAccess in place of a dot, so no
            // indirection is made.
            if (!peek().is("->")) {
                expression.kind = ExpressionKind::kThisPointer;
                return add(std::move(expression));
            }
            expression.kind = ExpressionKind::kThis;
            const ExpressionId self = add(std::move(expression));
            return memberAccess(take(), self);
        }
        if (isKeyword(token.spelling)) {
            fail(token.where,
                 describe(token) + " is not supported here: " + std::string(kWhatAScriptHolds));
        }
        if (peek().is("::")) {
            fail(peek().where,
                 "qualified names other than std::cout and std::endl are not supported");
        }
        expression.name = token.spelling;
        if (structNames_.count(token.spelling) != 0) {
            return structTemporary(std::move(expression));
        }
        // Only the name is kept; the parser does not ask whether such a function exists, so one
        // may be called above its definition in the text.
        if (peek().is("(")) {
            expression.kind = ExpressionKind::kCall;
            const Nested level = nestedExpressionLevel(take().where);
            callArguments(expression);
            return add(std::move(expression));
        }
        expression.kind = ExpressionKind::kName;
        return add(std::move(expression));
    }

    // std::move(x) or std::swap(a, b), with `expression` at std and `name`
    // taken: declared in <utility>, which a whole program includes for them.
    ExpressionId utility(Expression call, const Token& name) {
        // Only a directive sets this flag, so a script without main cannot pass. The two cases
        // share the refusal and differ in the advice given.
        if (!includesUtility_) {
            fail(name.where,
                 "std::" + std::string(name.spelling) + " is declared in <utility>: " +
                     (script_.wholeProgram ? "this program does not #include <utility> before it"
                                           : "write a whole program that includes it"));
        }
        const bool swap = name.isIdentifier("swap");
        call.kind = swap ? ExpressionKind::kSwap : ExpressionKind::kMove;
        const Nested level = nestedExpressionLevel(take().where);
        call.first = expression();
        if (swap) {
            expect(",");
            call.second = expression();
        }
        // Checked by hand, so the message can tell how many arguments are expected. For
        // std::move(a, b) it is the comma that is refused.
        if (!peek().is(")")) {
            unexpected(swap ? "')' after std::swap's two arguments"
                            : "')' after std::move's argument");
        }
        take();
        return add(std::move(call));
    }

    void callArguments(Expression& call) {
        // Like argumentsUntil, with the ids kept aside until the ) so that inner calls add theirs
        // first, but a braced list is refused here.
        std::vector<ExpressionId> arguments;
        while (!peek().is(")")) {
            if (!arguments.empty()) {
                expect(",");
            }
            if (peek().is("{")) {
                fail(peek().where,
                     "a braced list as an argument is not supported: name the "
                     "type, f(String(...))");
            }
            arguments.push_back(expression());
        }
        take();
        call.firstArgument = static_cast<int>(script_.arguments.size());
        call.argumentCount = static_cast<int>(arguments.size());
        script_.arguments.insert(script_.arguments.end(), arguments.begin(), arguments.end());
    }

    // String(...) or String{...}, with `expression` at String.
    ExpressionId construction(Expression expression) {
        expression.kind = ExpressionKind::kConstruct;
        const bool braces = peek().is("{");
        if (!braces && !peek().is("(")) {
            unexpected("'(' or '{' after String in an expression");
        }
        const Nested level = nestedExpressionLevel(take().where);
        // Recorded because String(...) and String{...} give the same kind of node, and only this
        // flag tells them apart.
        expression.braces = braces;
        argumentsUntil(braces ? "}" : ")", expression.argumentCount, expression.firstArgument);
        return add(std::move(expression));
    }

    // new T, new T(...), new T{...}, new T[n], new T[n]().
    ExpressionId newExpression() {
        Expression expression;
        expression.kind = ExpressionKind::kNew;
        const Token& keyword = take();
        expression.where = keyword.where;
        expression.op = keyword.spelling;
        // Taken at the word new, so it covers the type, the size and the arguments together.
        const Nested level = nestedExpressionLevel(keyword.where);
        if (!atTypeName()) {
            unexpected("a type after new");
        }
        const Location typeAt = peek().where;
        expression.made = typeName(false);
        refuseAuto(expression.made, typeAt);
        if (peek().is("*")) {
            fail(peek().where, "new of a pointer is not supported");
        }
        // For an array the size goes into `first`, so a node without a `first` makes a single
        // object. Any expression may be the size, not just a constant.
        if (peek().is("[")) {
            take();
            expression.first = fullExpression();
            expect("]");
        }
        if (peek().is("(") || peek().is("{")) {
            expression.braces = peek().is("{");
            take();
            // Marks that parentheses or braces were written, as `new T` and `new T()` both have no
            // arguments. It stays 0 for the first, which leaves an int without a value, and is 1
            // for the second, which makes it zero.
            expression.value = 1;
            argumentsUntil(expression.braces ? "}" : ")", expression.argumentCount,
                           expression.firstArgument);
        }
        // A single object also gets a Declarator, as if it were a variable of that type. It goes
        // into newObjects and not into declarators, where it would break the range of a
        // declaration being read.
        if (expression.first == ExpressionId::kNone) {
            // `new T()` value-initialises, as `T{}` does: not a function's declaration.
            Declarator made;
            made.where = keyword.where;
            made.end = endOfPrevious();
            made.type = expression.made;
            // `new T` gives kNone, `new T()` and `new T{2}` give kBraces, and `new T(2)` gives
            // kParentheses.
            made.initialiser = expression.value == 0 ? Initialiser::kNone
                               : expression.braces || expression.argumentCount == 0
                                   ? Initialiser::kBraces
                                   : Initialiser::kParentheses;
            made.firstArgument = expression.firstArgument;
            made.argumentCount = expression.argumentCount;
            expression.declarator = static_cast<int>(script_.newObjects.size());
            script_.newObjects.push_back(made);
        }
        return add(std::move(expression));
    }

    // Name{...} or Name(...), a temporary struct, with `expression` at its name.
    ExpressionId structTemporary(Expression expression) {
        // A struct's name in an expression has to make a temporary, as names are looked up in
        // structNames_ before variables. A variable named like a struct would therefore not be
        // found.
        if (!peek().is("{") && !peek().is("(")) {
            fail(expression.where, quoted(expression.name) +
                                       " names a struct: a variable or a parameter of that name, "
                                       "which would hide it, is not supported; choose another "
                                       "name");
        }
        expression.kind = ExpressionKind::kConstruct;
        expression.braces = peek().is("{");
        const Nested level = nestedExpressionLevel(take().where);
        argumentsUntil(expression.braces ? "}" : ")", expression.argumentCount,
                       expression.firstArgument);
        return add(std::move(expression));
    }

    // Held by reference, like the errors below, so both must outlive the parser. Names in the
    // Script are taken from the tokens' spellings.
    const std::vector<Token>& tokens_;
    ScriptErrors& errors_;
    std::size_t position_ = 0;
    // The levels of expression open at this moment, not the depth of any finished node. Nested
    // raises and lowers it, so it is back to its old value after an error, too.
    int nesting_ = 0;
    int blockDepth_ = 0;
    // These three become true when the #include is read and are not cleared again. The first two
    // are also set at the start of a script without main.
    bool includesLibrary_ = false;
    bool includesStreams_ = false;
    bool includesUtility_ = false;
    Location lastBlockEnd_;
    std::string_view typeSpelling_;  // the type of the declaration being parsed, as written
    // Gives the index in script_.structs. The keys are views, so the text they point into has to
    // last as long as the map.
    std::unordered_map<std::string_view, int> structNames_;  // the first struct of each name
    Script script_;
};

}  // namespace

Operator operatorSpelt(std::string_view spelling) {
    struct Spelling {
        std::string_view text;
        Operator operation;
    };
    // An operator and its compound form share a value: `+` and `+=` are both kPlus, and the kind
    // of the node, kBinary or kCompound, tells them apart. A prefix - is kMinus too, told from
    // subtraction by kUnary.
    constexpr Spelling kSpellings[] = {
        {"+", Operator::kPlus},       {"+=", Operator::kPlus},         {"-", Operator::kMinus},
        {"-=", Operator::kMinus},     {"*", Operator::kTimes},         {"*=", Operator::kTimes},
        {"/", Operator::kDivide},     {"/=", Operator::kDivide},       {"%", Operator::kRemainder},
        {"%=", Operator::kRemainder}, {"<", Operator::kLess},          {">", Operator::kGreater},
        {"<=", Operator::kLessEqual}, {">=", Operator::kGreaterEqual}, {"==", Operator::kEqual},
        {"!=", Operator::kNotEqual},  {"&&", Operator::kAnd},          {"||", Operator::kOr},
        {"!", Operator::kNot},        {"<<", Operator::kShift},        {"++", Operator::kIncrement},
        {"--", Operator::kDecrement},
    };
    for (const Spelling& candidate : kSpellings) {
        if (candidate.text == spelling) {
            return candidate.operation;
        }
    }
    // Reached for spellings that are no arithmetic, comparison, logical, shift or step operator,
    // such as `=` or `[`. Callers that need another value set it after the node is made.
    return Operator::kNone;
}

Script parse(const std::vector<Token>& tokens, ScriptErrors& errors) {
    // Catches what no loop inside the parser did, such as a program without main or an error in
    // mainBody's closing steps. The Script built so far is then lost and an empty one is returned.
    // Errors caught further in do not have that effect, so the caller must look at `errors`, not
    // at the Script, to know whether the text was accepted.
    try {
        return Parser(tokens, errors).run();
    } catch (const ScriptError& error) {
        if (!errors.full()) {
            errors.errors.push_back(error);
        }
        return {};
    }
}

}  // namespace explore
