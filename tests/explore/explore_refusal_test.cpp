// SPDX-License-Identifier: MIT
// Every refusal, with the message and the place it gives: a table of scripts,
// each refused by one rule.

#include <explore/explorer.h>
#include <gtest/gtest.h>

#include <string>

#include "ran_script.h"

namespace {

struct Refusal {
    const char* script;
    const char* text;  // the diagnostic, after "test.cpp:"
};

const Refusal kBeforeRunning[] = {
    // Bytes that are not a script.
    {"String a;\n\n  x\r;",
     "3:4: error: a carriage return not followed by a newline is not "
     "supported: lines end with \\n or \\r\\n"},
    {"// a comment \\\nString a;",
     "1:14: error: a backslash at the end of a line joins it to "
     "the next (line splicing), which is not supported"},
    {"/* \xff */",
     "1:4: error: invalid UTF-8 (byte 0xFF) outside a literal: the script must be "
     "UTF-8 text"},
    {"String caf\xc3\xa9;",
     "1:11: error: unexpected character U+00E9 ('\xc3\xa9'): names and "
     "operators are ASCII; other characters belong in text literals and "
     "comments"},
    {"/* \xc3\xa9 */ @", "1:9: error: unexpected character 0x40 ('@') outside a literal"},
    {"/* never closed", "1:1: error: this comment is never closed with */"},
    // Literals outside the subset.
    {"\"abc", "1:1: error: this text literal is not closed on its line"},
    {"'a", "1:1: error: this character literal is not closed on its line"},
    {"'';", "1:1: error: empty character literal"},
    {"'ab';",
     "1:1: error: multi-character literals are not supported: a character literal "
     "holds one character"},
    {"'\xc3\xa9';",
     "1:1: error: a character literal holds one byte, and this character takes 2 "
     "in UTF-8: write it in a text literal"},
    {"\"\\q\";",
     "1:2: error: unknown escape sequence; the escapes are \\n \\t \\r \\a \\b \\f "
     "\\v \\\\ \\' \\\" \\? \\0, octal \\ooo and \\xhh"},
    {"\"\\u00e9\";",
     "1:2: error: universal character names (\\u, \\U) are not supported: write "
     "the character itself, in UTF-8"},
    {"\"\\777\";", "1:2: error: octal escape sequence out of range: a char holds at most \\377"},
    {"\"\\x100\";",
     "1:2: error: hexadecimal escape sequence out of range: a char holds at most "
     "\\xff"},
    {"\"\\x\";", "1:2: error: \\x used with no hexadecimal digits after it"},
    {"u8\"x\";",
     "1:1: error: prefixed literals such as u8\"...\", L\"...\" and R\"(...)\" are "
     "not supported: write a plain \"...\" or '...'"},
    {"\"x\"s;",
     "1:4: error: literal suffixes (\"...\"s, user-defined literals) are not "
     "supported"},
    {"String a(5u);",
     "1:10: error: '5u' is not a supported number: the subset has integer "
     "literals (decimal, 0 octal, 0x hexadecimal, 0b binary) without suffix or "
     "fraction"},
    {"String a(08);",
     "1:10: error: '08' is not a supported number: the subset has integer "
     "literals (decimal, 0 octal, 0x hexadecimal, 0b binary) without suffix or "
     "fraction"},
    {"String a(1'000);", "1:10: error: digit separators (1'000) are not supported"},
    // Statements, types and operators outside the subset.
    {"return 0;",
     "1:1: error: 'return' is not supported: a script holds declarations of "
     "Strings, expression statements (with =, +=, +, [], .getLength() and "
     "std::cout <<) and blocks"},
    {"int x;",
     "1:1: error: 'int' declarations are not supported: the subset declares Strings "
     "only (String a;)"},
    {"string s;",
     "1:1: error: unknown type 'string': the subset declares Strings only "
     "(String a;)"},
    {"std::string s;",
     "1:6: error: std::string is not supported: of the standard library, the "
     "subset has std::cout and std::endl"},
    {"#include <string>",
     "1:1: error: preprocessor directives are not supported: the script "
     "is the body of main, and <traced_string/String.h> and <iostream> "
     "are already included"},
    {"const int x;", "1:7: error: only const Strings are supported: write const String a(...);"},
    {"String(\"x\");",
     "1:7: error: a statement that begins with String is a declaration here: "
     "String(...) and String{...} as expressions are supported inside one "
     "(a = String(\"x\") + b;)"},
    {"String a, *b;",
     "1:11: error: references and pointers are not supported: declare "
     "Strings"},
    {"String a[3];", "1:9: error: arrays are not supported: declare Strings one by one"},
    {"String a = {\"x\"};",
     "1:12: error: String a = {...} is not supported: write String "
     "a{...} or String a = ..."},
    {"String a(\"x\", 2);",
     "1:13: error: String has no constructor taking two arguments: it "
     "has String(), String(\"text\"), String(n) and String(other)"},
    {"String a; a -= a;",
     "1:13: error: operator '-=' is not supported here: the subset has =, "
     "+=, +, [], << and .getLength()"},
    {"String a; a == a;",
     "1:13: error: operator '==' is not supported here: the subset has =, "
     "+=, +, [], << and .getLength()"},
    {"String a; -a;",
     "1:11: error: unary '-' is not supported: the subset has =, +=, +, [], << "
     "and .getLength()"},
    {"String a; a.size();",
     "1:13: error: 'size' is not supported after '.': of String's "
     "members, the subset calls getLength()"},
    {"String a; a.getLength(1);", "1:23: error: getLength() takes no arguments"},
    {"String a; a(1);",
     "1:12: error: calling a function is not supported: of String's "
     "members, the subset calls getLength()"},
    {"String a; a = {\"x\"};",
     "1:15: error: a braced list on the right of '=' is not "
     "supported"},
    {"x::y;",
     "1:2: error: qualified names other than std::cout and std::endl are not "
     "supported"},
    {"String a; a = nullptr;",
     "1:15: error: 'nullptr' is not supported: a script holds "
     "declarations of Strings, expression statements (with =, +=, +, "
     "[], .getLength() and std::cout <<) and blocks"},
    {"String a", "1:9: error: expected ';', found the end of the script"},
    {"{ String a;", "1:1: error: this { is never closed"},
    {"}", "1:1: error: this } closes no block"},
    // Names.
    {"x = \"a\";", "1:1: error: 'x' is not declared: declare it first (String x;)"},
    {"{ String a; } a;", "1:15: error: 'a' is not declared: declare it first (String a;)"},
    {"std::cout << cout;", "1:14: error: 'cout' is not declared: write std::cout"},
    {"String a; String a;", "1:18: error: 'a' is already declared in this script"},
    {"{ String a, a; }", "1:13: error: 'a' is already declared in this block"},
    {"String a = a;",
     "1:12: error: 'a' is used in its own initialiser, before it is "
     "constructed"},
    {"String a(\"x\"); { String a(a); }",
     "1:27: error: 'a' is used in its own initialiser, "
     "before it is constructed"},
    {"String int;", "1:8: error: 'int' is a C++ keyword, not a name"},
    {"String std;", "1:8: error: 'std' names the standard library; choose another name"},
    {"String String;", "1:8: error: 'String' names the type; choose another name"},
    {"String _a;",
     "1:8: error: '_a' is reserved: C++ keeps names beginning with an underscore "
     "or holding a double underscore for the implementation"},
    {"String a__b;",
     "1:8: error: 'a__b' is reserved: C++ keeps names beginning with an "
     "underscore or holding a double underscore for the implementation"},
    {"String EOF;",
     "1:8: error: names written in capitals, such as 'EOF', are refused: the "
     "wrapped program includes the standard library, whose macros (NULL, EOF, "
     "BUFSIZ, ...) are written so"},
    {"String linux;",
     "1:8: error: 'linux' is a macro or a predefined name in the wrapped "
     "program; choose another name"},
    // What C++ itself rejects.
    {"String a = 5;",
     "1:12: error: a number does not convert to a String (the initialiser "
     "after =): String(unsigned short) is explicit; write String(n)"},
    {"String a; a = a.getLength();",
     "1:16: error: a number does not convert to a String (the "
     "right operand of =): String(unsigned short) is explicit; "
     "write String(n)"},
    {"String a; a += 'x';",
     "1:16: error: a character does not convert to a String (the right "
     "operand of +=): write a text literal, \"x\""},
    {"String a(0);",
     "1:10: error: String(0) is ambiguous in C++: 0 is both the length 0 and a "
     "null pointer (String(const char*)); for an empty String write String a; "
     "or String a(\"\")"},
    {"String a{0x0};",
     "1:10: error: String(0) is ambiguous in C++: 0 is both the length 0 and "
     "a null pointer (String(const char*)); for an empty String write String "
     "a; or String a(\"\")"},
    {"String a();",
     "1:8: error: String a() declares a function, not a String: write String a; "
     "or String a{};"},
    {"String b; String a(String(b));",
     "1:18: error: this declares a function (C++'s most "
     "vexing parse), not a String: write String a{String(...)} "
     "or String a = String(...)"},
    {"String a(String());",
     "1:8: error: this declares a function (C++'s most vexing parse), "
     "not a String: write String a{String(...)} or String a = "
     "String(...)"},
    {"String a{70000};",
     "1:10: error: narrowing conversion of 70000 to unsigned short inside "
     "braces: a length is at most 65535"},
    {"const String a(\"x\"); a = \"y\";",
     "1:22: error: 'a' is const: it cannot be assigned "
     "to"},
    {"const String a(\"x\"); a += a;", "1:22: error: 'a' is const: it cannot be appended to"},
    {"const String a(\"x\"); a[0] = 'y';",
     "1:23: error: this character is a copy: a const "
     "String's read-only subscript returns a char, which "
     "cannot be assigned to"},
    {"\"x\" + String(\"y\");",
     "1:1: error: a text literal cannot be the left operand of +: "
     "String's operator+ is a member, so the left operand must be a "
     "String; write String(\"...\") + ..."},
    {"String a; a + 5;",
     "1:15: error: a number does not convert to a String (the right operand "
     "of +): String(unsigned short) is explicit; write String(n)"},
    {"String a; a[0] + a;",
     "1:16: error: + is supported only on Strings: the left operand must "
     "be a String"},
    {"String a; a << a;",
     "1:13: error: << is supported only for printing: its left operand "
     "must be std::cout (or std::cout << ...)"},
    {"std::cout << std::cout;", "1:14: error: a stream cannot be printed"},
    {"std::endl;",
     "1:1: error: std::endl on its own is not a statement: write std::cout << "
     "std::endl;"},
    {"\"ab\"[0];", "1:5: error: [] on a text literal is not supported: subscript a String"},
    {"String a; a[a];", "1:13: error: an index must be a number or a getLength()"},
    {"String a; std::cout = a;",
     "1:21: error: only Strings and characters of Strings can be "
     "assigned to"},
    {"String a; a[0] += 'x';",
     "1:16: error: += on a character is not supported: the subset "
     "appends to Strings"},
    {"String a; a[0] = a;",
     "1:18: error: only a character, or a number from 0 to 255, can be "
     "assigned to a character"},
    // What C++ accepts but runs other than it reads.
    {"String a; a = 0;",
     "1:15: error: 0 converts to a String only as a null pointer (through "
     "String(const char*)), which is not supported: write \"\" for the "
     "empty text"},
    {"String a('x');",
     "1:10: error: a character as a length is not supported: C++ would take "
     "its code as the length; write the number"},
    {"String a; a['x'];",
     "1:13: error: a character as an index is not supported: C++ would "
     "take its code as the index; write the number"},
    {"String a(70000);",
     "1:10: error: 70000 does not fit an unsigned short: C++ would take it "
     "modulo 65536; lengths up to 65535 are supported"},
    {"String a; a[65536];",
     "1:13: error: index 65536 does not fit an unsigned short: C++ would "
     "take it modulo 65536; indices up to 65535 are supported"},
    {"String a; a[0] = 256;",
     "1:18: error: 256 does not fit a char: characters from 0 to 255 "
     "are supported"},
    {"std::cout << 2147483648;",
     "1:14: error: numbers printed are supported up to 2147483647, "
     "the largest int"},
    {"String a, b; a = b = a;",
     "1:20: error: an assignment inside a larger expression is not "
     "supported: write it as a statement of its own"},
    {"String a; std::cout << (a += a);",
     "1:27: error: an assignment inside a larger expression "
     "is not supported: write it as a statement of its own"},
    {"String a; (a + a) = a;",
     "1:14: error: a temporary String cannot be assigned to in the "
     "subset: only named Strings can"},
};

TEST(ExplorerRefusals, EachRuleRefusesBeforeRunningWithItsMessage) {
    for (const Refusal& refusal : kBeforeRunning) {
        EXPECT_EQ(refusalOf(refusal.script).text, std::string("test.cpp:") + refusal.text)
            << refusal.script;
    }
}

TEST(ExplorerRefusals, NothingRunsBeforeTheWholeScriptIsChecked) {
    // The first statement would print, and the last is refused: nothing is shown.
    const explore::Outcome outcome =
        explore::run("std::cout << \"ran\";\nreturn 0;", "test.cpp", {});
    ASSERT_TRUE(std::holds_alternative<explore::Diagnostic>(outcome));
    EXPECT_EQ(std::get<explore::Diagnostic>(outcome).line, 2);
}

TEST(ExplorerRefusals, WritingOverTheTerminatorIsRefusedWhenItHappens) {
    const Refusal cases[] = {
        {"String a(\"x\");\nstd::cout << a;\na[1] = 'y';",
         "3:6: error: this writes a character other than '\\0' over the String's terminator "
         "(index 1 of a String of length 1): printing it afterwards would read past its buffer, "
         "so it is refused; only '\\0' may be written there"},
        {"String e;\ne[5] = 'y';",
         "2:6: error: this writes a character other than '\\0' over the String's terminator "
         "(index 5 of a String of length 0): printing it afterwards would read past its buffer, "
         "so it is refused; only '\\0' may be written there"},
        {"String a(\"x\"), b(\"yz\");\na[a.getLength()] = b[0];",
         "2:18: error: this writes a character other than '\\0' over the String's terminator "
         "(index 1 of a String of length 1): printing it afterwards would read past its buffer, "
         "so it is refused; only '\\0' may be written there"},
    };
    for (const Refusal& refusal : cases) {
        EXPECT_EQ(refusalOf(refusal.script).text, std::string("test.cpp:") + refusal.text)
            << refusal.script;
    }
}

TEST(ExplorerRefusals, ScriptsTooLargeOrBinaryOrNestedTooDeeplyAreRefused) {
    EXPECT_EQ(refusalOf(std::string(explore::kMaxScriptBytes + 1, ' ')).text,
              "test.cpp:1:1: error: the script is longer than 1 MiB (1048576 bytes), the most "
              "supported: a lesson is shorter");
    EXPECT_EQ(refusalOf(std::string("String a;\n  a\0;", 15)).text,
              "test.cpp:2:4: error: the script holds a NUL byte: it is not C++ source text "
              "(write '\\0' in a literal for a 0 byte)");
    const auto sum = [](int operators) {
        std::string chain = "String a; a";
        for (int i = 0; i < operators; ++i) {
            chain += " + a";
        }
        return chain + ";";
    };
    EXPECT_TRUE(std::holds_alternative<explore::Results>(
        explore::run(sum(explore::kMaxNesting), "test.cpp", {})));
    EXPECT_EQ(refusalOf(sum(explore::kMaxNesting + 1)).message,
              "this expression is nested more than 100 deep (each operator and each pair of "
              "parentheses is a level)");
    const auto parenthesised = [](int pairs) {
        const auto count = static_cast<std::size_t>(pairs);
        return "String a; " + std::string(count, '(') + "a" + std::string(count, ')') + ";";
    };
    EXPECT_TRUE(std::holds_alternative<explore::Results>(
        explore::run(parenthesised(explore::kMaxNesting), "test.cpp", {})));
    EXPECT_EQ(refusalOf(parenthesised(explore::kMaxNesting + 1)).message,
              "this expression is nested more than 100 deep (each operator and each pair of "
              "parentheses is a level)");
}

}  // namespace
