// SPDX-License-Identifier: MIT
// Every refusal, with the message and the place it gives: a table of scripts,
// each refused by one rule.

#include <explore/explorer.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <variant>
#include <vector>

#include "ran_script.h"

namespace {

// Pairs a script with the one diagnostic it must give. The tables below are arrays of these, and
// the tests run each script and compare the whole text, so a change to a message, a line or a
// column in the explorer needs the same change in its row. This is the test's own type, distinct
// from explore::Refusal, the alternative of an explore::Outcome that holds the diagnostics of a
// refused run; that one is written with its namespace throughout, since the bare name finds this
// struct.
struct Refusal {
    const char* script;
    // Starts with line and column, both counted from 1. Columns count characters, not bytes: in
    // the script with an é in a comment before '@', the é takes two bytes, so '@' is the 10th byte
    // of the line but the expected column is 9. Expected columns must therefore be counted on the
    // text as it reads, after the escapes of the C++ literal are undone: \n starts a new line and
    // \" is one character.
    const char* text;  // the diagnostic, after "test.cpp:"
};

// Rows that checking alone refuses, from bytes and literals to names, types and constants. The
// spelling of an initialiser decides the rule: String a(70000) is refused because C++ would take
// it modulo 65536, giving a length of 4464, while String a{70000} is refused as narrowing. A zero
// keeps its meaning in another base, so String a{0x0} is as ambiguous as String a(0). With m =
// 2147483647, the size m + 1 overflows and so is no constant expression; the row expects the array
// size message, not the overflow message of a run.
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
    {"string s;",
     "1:1: error: unknown type 'string': the subset's types are String, int, bool, char, "
     "unsigned short and the structs a program defines"},
    {"std::string s;", "1:6: error: std::string is not supported: the subset's strings are String"},
    {"#include <string>",
     "1:1: error: write a whole program (#include lines, then int main() { ... }) to use "
     "#include: a script without main is main's body, with <traced_string/String.h> and "
     "<iostream> already included"},
    {"const int x;", "1:11: error: a const int must be initialised"},
    {"void* p;", "1:1: error: pointers to void are not supported"},
    {"const int n = 3; int* p = &n;",
     "1:27: error: the initialiser after = points to a const int: int* would let it be changed"},
    {"int n = 3; char* p = &n;",
     "1:22: error: the initialiser after = must be a text, a char* or nullptr, not an int*"},
    {"int a = 1; char b = 'x'; std::cout << (&a == &b);",
     "1:43: error: pointers to different types cannot be compared or subtracted: int* and char*"},
    {"int a[2] = {1, 2}; int* p = &a;",
     "1:29: error: the address of a whole array is not supported: point to its first element, "
     "&a[0]"},
    {"int* p = &3;", "1:10: error: & takes an object, not a value: a temporary has no address"},
    {"String s(\"ab\"); char* p = &s[0];",
     "1:27: error: the address of a String's character is not supported: String keeps its "
     "buffer to itself"},
    {"int n = 1; int& r = n; int* p = &r;",
     "1:33: error: the address of an object other than a variable or what a pointer points to "
     "is supported only compared with == or != with the address of an object, as in this != "
     "&other"},
    {"int n = 1; int* p = &n; p + p;", "1:27: error: operator '+' does not take two pointers"},
    {"const char** p;", "1:12: error: a pointer to a pointer is not supported"},
    {"const char* const p = \"x\";",
     "1:13: error: a const pointer (T* const) is not supported: leave out the const after *"},
    {"const char* p = \"x\"; const char*& r = p;",
     "1:33: error: a reference to a pointer is not supported: pass the pointer"},
    {"const char* p = 0;",
     "1:17: error: the subset writes a null pointer as nullptr (the "
     "initialiser after =)"},
    {"const char* p = \"x\"; int n = p;",
     "1:30: error: a pointer does not convert to an int in the subset (the initialiser after "
     "=): compare it, p != nullptr"},
    {"const char* p = \"x\"; String s; p = s;",
     "1:36: error: the right operand of = must be a text, a const char* or nullptr, not a "
     "String"},
    {"const char* p = \"ab\"; *p = 'x';",
     "1:26: error: a const char* points to const characters: = cannot change them (a text "
     "literal is never changed)"},
    {"const char* p = \"ab\"; p[1]++;",
     "1:27: error: a const char* points to const characters: '++' cannot change them (a text "
     "literal is never changed)"},
    {"const char* p = \"ab\"; p * 2;",
     "1:25: error: operator '*' does not take a pointer and a number"},
    {"const char* p = \"ab\"; p + p;", "1:25: error: operator '+' does not take two pointers"},
    {"const char* p = \"ab\"; 1 - p;",
     "1:25: error: operator '-' does not take a pointer and a number: write p - n"},
    {"const char* p = \"ab\"; p < nullptr;",
     "1:25: error: a pointer is compared with nullptr by == and != only"},
    {"const char* p = \"ab\"; p *= 2;",
     "1:25: error: *= does not take a pointer: it moves by += and -="},
    {"const char* p = \"ab\"; p += true;", "1:28: error: a pointer moves by a number, not a bool"},
    {"int n = 1; *n;", "1:12: error: unary * takes a pointer, not an int"},
    {"const int* p = new const int(1);",
     "1:16: error: new of a const object is not supported: leave out the const"},
    {"int* p = new int[2]{1, 2};",
     "1:18: error: an array made by new with values is not supported: give each element its "
     "value after"},
    {"int n = 1; delete n;", "1:12: error: delete takes a pointer that new gave, not an int"},
    {"#include <traced_string/String.h>\nstruct B { B() {} };\nint main() { B* b = new B[2]; }",
     "3:21: error: new[] of B, whose elements are made or destroyed by code of the program's "
     "own, is not supported: make one object at a time"},
    {"int n = 1; int* p = &n; std::cout << p;",
     "1:38: error: printing a pointer prints the address it holds, which differs from run to "
     "run and between the compilers: print what it points to, *p"},
    {"int a[2] = {1, 2}; int* p = &a[0]; a[p];", "1:38: error: an array's index must be a number"},
    {"int n = 1; int* p = &n; int a[p];",
     "1:31: error: an array's size must be a number, not an int*: C++ would take a character's "
     "code or a bool's 0 or 1"},
    {"int n = 1; int* ps[1] = {&n}; for (int x : ps) {}",
     "1:40: error: the range's elements are int*, which do not initialise an int here"},
    {"#include <traced_string/String.h>\n#include <utility>\nint main() { int n = 1; char c = "
     "'a'; int* p = &n; char* q = &c; std::swap(p, q); }",
     "3:66: error: std::swap takes two objects of one type, not an int* and a char*"},
    {"std::cout << nullptr;",
     "1:14: error: std::cout << prints Strings, texts, numbers, characters and bools, not "
     "nullptr"},
    {"String a = {5};",
     "1:13: error: a number or a character in String a = {...} would choose the explicit "
     "length constructor, which C++ refuses in copy-list-initialisation: write String a{n} "
     "or String a(n)"},
    {"String a(\"x\", 2);",
     "1:15: error: String has no constructor taking two arguments: it "
     "has String(), String(\"text\"), String(n) and String(other)"},
    {"String a; a -= a;", "1:13: error: String has no operator-="},
    {"String a; a == a;", "1:13: error: String has no operator==: compare characters, or lengths"},
    {"String a; -a;", "1:11: error: unary '-' takes a number, not a String"},
    {"String a; a.size();",
     "1:13: error: 'size()' is not supported after '.': of String's member functions, the subset "
     "calls getLength()"},
    {"String a; a.getLength(1);", "1:23: error: getLength() takes no arguments"},
    {"String a; a(1);", "1:11: error: 'a' is a variable, not a function: it cannot be called"},
    {"String a; a = {\"x\"};",
     "1:15: error: a braced list on the right of '=' is not "
     "supported"},
    {"x::y;",
     "1:2: error: qualified names other than std::cout and std::endl are not "
     "supported"},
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
     "1:17: error: a number does not convert to a String (the "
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
    {"String a; { String(a); }",
     "1:20: error: String(a) here declares a String named a (C++ takes the parentheses as "
     "part of the declaration), not a temporary copy of it: write String a; or String{a};"},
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
    {"const int n = 3; n = 4;", "1:18: error: 'n' is const: = cannot change it"},
    {"const int n = 3; n += 4;", "1:18: error: 'n' is const: += cannot change it"},
    {"const int n = 3; ++n;", "1:20: error: 'n' is const: '++' cannot change it"},
    {"const char c = 'x'; c--;", "1:21: error: 'c' is const: '--' cannot change it"},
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
    {"String a; a[a];", "1:13: error: an index must be a number or a getLength()"},
    {"String a; std::cout = a;",
     "1:21: error: only Strings, structs, scalars and characters of Strings can be assigned "
     "to"},
    {"String a; a[0] = a;",
     "1:18: error: the right operand of = must be a number, a character or a bool for a "
     "char, not a String"},
    // ?: of operands that have no common type, and the type of those that
    // have: an int between a scalar and another type (too wide for braces
    // of the narrower one), a value (not an lvalue) unless both are lvalues.
    {"bool t = true; String s; int n = 1; t ? s : n;",
     "1:45: error: a number does not convert to a String (the third operand of ?:): "
     "String(unsigned short) is explicit; write String(n)"},
    {"bool t = true; String s; t ? 'a' : s;",
     "1:30: error: a character does not convert to a String (the second operand of ?:): write "
     "a text literal, \"x\""},
    {"bool t = true; String s; t ? s : t;",
     "1:34: error: a bool does not convert to a String (the third operand of ?:)"},
    {"bool t = true; t ? \"a\" : 1;",
     "1:18: error: ?: is supported on Strings, texts, structs, scalars and void calls, with "
     "operands of one type or that convert to one: here a text literal and an int"},
    {"bool t = true; bool b{t ? t : 1};",
     "1:25: error: narrowing conversion of an int to bool inside braces"},
    {"bool t = true; char c = 'c'; char d{t ? c : 1};",
     "1:39: error: narrowing conversion of an int to char inside braces"},
    {"bool t = true; unsigned short u = 1; unsigned short w{t ? u : 1};",
     "1:57: error: narrowing conversion of an int to unsigned short inside braces"},
    {"bool t = true; char c = 'c'; int i = 1; (t ? c : i) = 2;",
     "1:53: error: = needs an object to change, not a value"},
    {"bool t = true; String s; const String k; (t ? s : k) = s;",
     "1:45: error: this String is const: it cannot be assigned to"},
    {"bool t = true; String s; String& r = t ? s : String(\"x\");",
     "1:40: error: a non-const reference cannot bind to a temporary: bind the String& to a "
     "named object, or make it const"},
    // String a = {...} may not choose the explicit length constructor.
    {"String a = {0};",
     "1:13: error: String a = {0} is ambiguous in C++: 0 is both a length and a null pointer"},
    {"String a = {'x'};",
     "1:13: error: a number or a character in String a = {...} would choose the explicit "
     "length constructor, which C++ refuses in copy-list-initialisation: write String a{n} "
     "or String a(n)"},
    // An array's size is a constant expression (g++ and clang take others as
    // an extension, which ISO C++ does not have).
    {"int m = 3; String a[m];",
     "1:21: error: an array's size must be a constant expression, a number or a const int "
     "initialised with one: ISO C++ has no arrays of a size known only when it runs (g++ and "
     "clang take them as an extension)"},
    {"String s(\"ab\"); const int m = s.getLength(); String a[m];",
     "1:55: error: an array's size must be a constant expression, a number or a const int "
     "initialised with one: ISO C++ has no arrays of a size known only when it runs (g++ and "
     "clang take them as an extension)"},
    {"const int m = 2147483647; String a[m + 1];",
     "1:38: error: an array's size must be a constant expression, a number or a const int "
     "initialised with one: ISO C++ has no arrays of a size known only when it runs (g++ and "
     "clang take them as an extension)"},
    {"const int m = 0; String a[m];",
     "1:27: error: an array holds 1 to 4096 elements in the subset, not 0"},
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
    {"bool t = true; String s; t ? s : 0;",
     "1:34: error: 0 converts to a String only as a null pointer (through String(const "
     "char*)), which is not supported: write \"\" for the empty text"},
    {"bool t = true; t ? \"a\" : 0;",
     "1:26: error: 0 beside a text in ?: is a null pointer (const char*), which is not "
     "supported: write \"\" for the empty text"},
    {"bool t = true; String a(t ? t : t);",
     "1:27: error: a bool as a length is not supported: write the number"},
    {"bool t = true; String a; a[t ? 'a' : 'b'];",
     "1:30: error: a character as an index is not supported: C++ would take its code as the "
     "index; write the number"},
    {"const char m = 'a'; String a[m];",
     "1:30: error: an array's size must be a number, not a const char: C++ would take a "
     "character's code or a bool's 0 or 1"},
    {"String a; a[0] = 256;",
     "1:18: error: 256 does not fit a char: characters from 0 to 255 "
     "are supported"},
    {"std::cout << 2147483648;",
     "1:14: error: numbers printed are supported up to 2147483647, "
     "the largest int"},
    {"String a; std::cout << (a += a);",
     "1:27: error: std::cout << prints Strings, texts, numbers, characters and bools, not "
     "nothing (void)"},
    {"String a; (a + a) = a;",
     "1:14: error: a temporary String cannot be assigned to in the "
     "subset: only named Strings can"},
};

// Whole programs, functions, references, scalars, structs and arrays.
// What C++ rejects of the learner's classes: access, const member functions,
// constructors chosen by overload resolution (none, ambiguous, explicit, a
// second conversion), special members deleted by the program or by C++,
// member initialisers, definitions outside the class, rvalue references
// bound to what they cannot bind to, and the program's own operators (their
// forms, none or several fitting, a const or private one).
const Refusal kClassRefusals[] = {
    // The member function called is one whose only declaration was refused.
    {"#include <traced_string/String.h>\nstruct C { void f(); };\nvoid C::g() {}\nint main() { C "
     "c; c.g(); }",
     "3:9: error: no member function of C is declared as C::g(): declare it in the class first"},
    {"#include <traced_string/String.h>\n#include <iostream>\nbool operator==(int a, int b) { "
     "return a == b; }\nint main() {}",
     "3:6: error: operator== must take an object of one of the program's classes or a String: C++ "
     "lets a program define operators only for its own types"},
    {"#include <traced_string/String.h>\n#include <iostream>\nstruct P { int x; };\nbool "
     "operator==(const P& a) { return true; }\nint main() {}",
     "4:6: error: operator== outside a class takes two operands, not 1"},
    {"#include <traced_string/String.h>\n#include <iostream>\nstruct P { int x; };\nint main() { P "
     "a{1}; P b{2}; bool c = a == b; }",
     "4:41: error: no operator== is declared for a P and a P: declare one, as a member of the "
     "class or outside it, before this"},
    {"#include <traced_string/String.h>\n#include <iostream>\nstruct P { int x; bool "
     "operator==(const P& o) const { return x == o.x; } };\nbool operator==(const P& a, const P& "
     "b) { return a.x == b.x; }\nint main() { P a{1}; P b{2}; bool c = a == b; }",
     "5:41: error: operator== of a P and a P is ambiguous: P::operator==(const P&) const and "
     "operator==(const P&, const P&) fit it equally well"},
    {"#include <traced_string/String.h>\n#include <iostream>\nstruct P { int x; P& "
     "operator+=(const P& o) { x += o.x; return *this; } };\nint main() { const P a{1}; P b{2}; a "
     "+= b; }",
     "4:38: error: no operator+= takes a const P and a P: there is P::operator+=(const P&)"},
    {"#include <traced_string/String.h>\n#include <iostream>\nclass P { bool operator<(const P& o) "
     "const { return true; } };\nint main() { P a; P b; bool c = a < b; }",
     "4:35: error: P::operator<(const P&) const is private: only P's own member functions may call "
     "it"},
    {"#include <traced_string/String.h>\n#include <iostream>\nstruct P { int x; };\nint "
     "operator[](const P& p, int i) { return i; }\nint main() {}",
     "4:5: error: operator[] must be a member function of the class it works on"},
    {"#include <traced_string/String.h>\n#include <iostream>\nstruct P { int x; };\nbool "
     "operator<(const P& a, const P& b);\nint main() { P a{1}; bool c = a < a; }",
     "5:33: error: 'operator<' is declared but never defined: the program would not link"},
    {"#include <traced_string/String.h>\n#include <iostream>\nstruct P { int x; };\nbool "
     "operator<(const P& a, int b) { return a.x < b; }\nint main() { P a{1}; bool c = a < a; }",
     "5:33: error: no operator< takes a P and a P: there is operator<(const P&, int)"},
    {"#include <traced_string/String.h>\nclass B { void f() {} public: int n = 0; };\nint main() { "
     "B b; b.f(); }",
     "3:21: error: B::f() is private: only B's own member functions may call it"},
    {"#include <traced_string/String.h>\nstruct B { int n = 0; void f() {} };\nint main() { const "
     "B b; b.f(); }",
     "3:27: error: B::f() is not a const member function, so it cannot be called on a const B: "
     "declare it const if it changes nothing"},
    {"#include <traced_string/String.h>\nstruct B { int n = 0; void f() {} void g() const { f(); } "
     "};\nint main() {}",
     "2:52: error: B::f() is not a const member function, so it cannot be called on a const B "
     "(*this, in a const member function)"},
    {"#include <traced_string/String.h>\nstruct B { int n = 0; void g() const { n = 1; } };\nint "
     "main() {}",
     "2:40: error: this member function is const, so *this and its members are: = cannot change "
     "'n'"},
    {"#include <traced_string/String.h>\nstruct B { String s; int n = 0; void g() const { s = "
     "\"x\"; } void h() const { s += \"y\"; } };\nint main() {}",
     "2:50: error: this member function is const, so *this and its members are: 's' cannot be "
     "assigned to"},
    {"#include <traced_string/String.h>\nstruct B { B(int) {} };\nint main() { B b; }",
     "3:16: error: B has no constructor taking (): it has B(int), B(const B&) and B(B&&)"},
    {"#include <traced_string/String.h>\nstruct B { explicit B(int) {} };\nint main() { B b = 1; }",
     "3:20: error: the initialiser after = must be a B: B(int) would make one from it, but it is "
     "explicit, which only direct-initialisation may use: B x(...) or B x{...}"},
    {"#include <traced_string/String.h>\nstruct B { explicit B(int) {} };\nint main() { B b = {1}; "
     "}",
     "3:20: error: B(int) is explicit, which copy-list-initialisation (= {...}) cannot use: write "
     "B x{...}"},
    {"#include <traced_string/String.h>\nstruct B { B(char) {} B(bool) {} };\nint main() { B b(1); "
     "}",
     "3:16: error: the construction of a B from (int) is ambiguous: B(char) and B(bool) fit it "
     "equally well"},
    {"#include <traced_string/String.h>\nstruct B { B() {} B(const B&) = delete; };\nint main() { "
     "B a; B b = a; }",
     "3:25: error: B(const B&) is deleted (= delete)"},
    {"#include <traced_string/String.h>\nstruct M { M() {} M(const M&) = delete; };\nstruct B { M "
     "m; };\nint main() { B a; B b = a; }",
     "4:25: error: B(const B&) is deleted: C++ deletes it, as its member 'm''s copy constructor is "
     "deleted"},
    {"#include <traced_string/String.h>\nstruct B { const int n = 1; };\nint main() { B a; B b; a "
     "= b; }",
     "3:26: error: B::operator=(const B&) is deleted: C++ deletes it, as its member 'n' is const, "
     "which cannot be assigned to"},
    {"#include <traced_string/String.h>\nclass B { B() {} };\nint main() { B b; }",
     "3:16: error: B() is private: only B's own member functions may call it"},
    {"#include <traced_string/String.h>\nstruct B { B(const String&) {} };\nint main() { B b = "
     "\"x\"; }",
     "3:20: error: the initialiser after = must be a B: B(const String&) would make one only from "
     "a text literal converted first, and C++ makes at most one conversion by a constructor here: "
     "convert it yourself, String(...)"},
    {"#include <traced_string/String.h>\nstruct B { B(int n) : v(n) {} int v; };\nvoid f(B b) "
     "{}\nint main() { f(\"x\"); }",
     "4:16: error: argument 1 of f must be a B, not a text literal, nor converts to one through a "
     "constructor that is not explicit"},
    {"#include <traced_string/String.h>\nstruct B { int a; B() : a(1), a(2) {} };\nint main() {}",
     "2:31: error: 'a' is initialised twice"},
    {"#include <traced_string/String.h>\nstruct B { int a; B() : c(1) {} };\nint main() {}",
     "2:25: error: B has no member 'c' to initialise"},
    {"#include <traced_string/String.h>\nstruct B { int a; B(int x) : a(x) {} B() : B(1), a(2) {} "
     "};\nint main() {}",
     "2:44: error: a constructor that delegates to another has no other initialisers"},
    {"#include <traced_string/String.h>\nstruct B { B() : B() {} };\nint main() {}",
     "2:18: error: this constructor delegates to itself, without end"},
    {"#include <traced_string/String.h>\nstruct B { int f(); };\nint B::g() { return 1; }\nint "
     "main() {}",
     "3:8: error: no member function of B is declared as B::g(): declare it in the class first"},
    {"#include <traced_string/String.h>\nstruct B { int n; };\nint main() { B b{}; b.g(); }",
     "3:23: error: B has no member function 'g'"},
    {"#include <traced_string/String.h>\nstruct B { int n; };\nint main() { B b{}; b.getLength(); "
     "}",
     "3:23: error: B has no member function 'getLength'"},
    {"#include <traced_string/String.h>\nint main() { int n = 1; n.f(); }",
     "2:27: error: '.' is supported only on classes, structs and Strings"},
    {"#include <traced_string/String.h>\nint main() { *this; }",
     "2:14: error: 'this' is used only in a member function"},
    {"#include <traced_string/String.h>\nstruct B { const int n; B() {} };\nint main() {}",
     "2:25: error: the const member 'n' must be initialised, in the constructor's initialisers or "
     "where it is declared"},
    {"#include <traced_string/String.h>\nstruct M { M(int) {} };\nstruct B { M m; B() {} };\nint "
     "main() {}",
     "3:17: error: the member 'm' is not initialised, and M has no default constructor: initialise "
     "it in the constructor's initialisers"},
    {"#include <traced_string/String.h>\nstruct B { const int n; };\nint main() { B b; }",
     "3:16: error: B() is deleted: C++ deletes it, as its member 'n' is a const int without an "
     "initialiser"},
    {"#include <traced_string/String.h>\nstruct B { ~B(int) {} };\nint main() {}",
     "2:12: error: a destructor takes no parameters"},
    {"#include <traced_string/String.h>\nstruct B { B(B other) {} };\nint main() {}",
     "2:16: error: a constructor cannot take its own class by value, as copying the argument would "
     "call it again: write const B&"},
    {"#include <traced_string/String.h>\nstruct B { B(int) = default; };\nint main() {}",
     "2:12: error: B(int) cannot be defaulted: = default is for the default constructor, the copy "
     "and move constructors and assignments, and the destructor"},
    {"#include <traced_string/String.h>\nstruct B { B() const {} };\nint main() {}",
     "2:16: error: a constructor or a destructor cannot be const"},
    {"#include <traced_string/String.h>\nstruct B { int n; };\nint main() { B b = B(1); }",
     "3:20: error: B is an aggregate: C++17 gives its members their values in braces, B{...}"},
    {"#include <traced_string/String.h>\nint main() { std::string s; }",
     "2:19: error: std::string is not supported: the subset's strings are String"},
    {"#include <traced_string/String.h>\n#include <utility>\nvoid f(String&& s) {}\nint main() { "
     "String a; f(a); }",
     "4:26: error: a String&& binds only to an rvalue, a temporary or std::move(...), not to a "
     "named object (argument 1 of f)"},
    {"#include <traced_string/String.h>\n#include <utility>\nstruct B { String s; B(const String& "
     "t) : s(t) {} B(B&&) = default; };\nint main() { B h(\"h\"); B i = h; }",
     "4:30: error: B(const B&) is deleted: C++ deletes it, as the class declares B(B&&), and C++ "
     "deletes the copies it would declare where a class declares a move"},
    {"#include <traced_string/String.h>\n#include <utility>\nvoid f(String& s) {}\nint main() { "
     "String a; f(std::move(a)); }",
     "4:26: error: a non-const reference cannot bind to what std::move gives, an rvalue: take "
     "String&&, or leave std::move out"},
    {"#include <traced_string/String.h>\n#include <utility>\nint main() { String a; int n = 1; "
     "std::swap(a, n); }",
     "3:35: error: std::swap takes two objects of one type, not a String and an int"},
    {"#include <traced_string/String.h>\n#include <utility>\nint main() { const String a; String "
     "b; std::swap(a, b); }",
     "3:50: error: 'a' is const: std::swap cannot change it"},
    {"#include <traced_string/String.h>\n#include <utility>\nstruct B { B() {} B(B&&) = delete; "
     "};\nB f() { B b; return b; }\nint main() { f(); }",
     "4:21: error: B(B&&) is deleted (= delete)"},
    {"#include <traced_string/String.h>\n#include <utility>\nvoid f(String&& s) {}\nint main() { "
     "const String a; f(std::move(a)); }",
     "4:32: error: a String&& cannot bind to a const object"},
};

// What C++ accepts of classes and of objects of static storage but the
// subset leaves out, each refused by name, and reading a member before it is
// made, which is undefined.
const Refusal kClassesOutsideTheSubset[] = {
    {"#include <traced_string/String.h>\n#include <iostream>\nstruct P { int x; };\nbool "
     "operator*(const P& a, const P& b) { return true; }\nint main() {}",
     "4:6: error: the program's own operator* is not supported: of the program's own operators the "
     "subset has =, +=, +, ==, !=, <, [] and <<; write a function with a name instead"},
    {"#include <traced_string/String.h>\n#include <iostream>\nstruct P { int x; P& operator<<(int "
     "n) { x = n; return *this; } };\nint main() {}",
     "3:22: error: a member operator<< is not supported: print a class with a function outside it, "
     "std::ostream& operator<<(std::ostream& out, const T& x)"},
    {"#include <traced_string/String.h>\n#include <iostream>\nString operator+(const String& a, "
     "const String& b) { return a; }\nint main() {}",
     "3:8: error: operator+ must take an object of one of the program's classes: String has its "
     "own, which another would make ambiguous"},
    {"#include <traced_string/String.h>\n#include <iostream>\nstruct P { int x; };\nvoid "
     "operator<<(int n, const P& p) {}\nint main() {}",
     "4:21: error: of the program's own operator<< the subset has the one that prints, "
     "std::ostream& operator<<(std::ostream& out, const T& x)"},
    {"#include <traced_string/String.h>\n#include <iostream>\nint main() { std::ostream& out = "
     "std::cout; out << 1; }",
     "3:28: error: a std::ostream variable is not supported: a stream is taken and given by "
     "functions, by reference, std::ostream&"},
    {"#include <traced_string/String.h>\n#include <iostream>\nstruct P { int x; };\nstd::ostream& "
     "operator<<(std::ostream out, const P& p) { return out; }\nint main() {}",
     "4:39: error: a std::ostream is taken and given by reference, std::ostream&: a stream is not "
     "copied, and a const one cannot be written to"},
    {"#include <traced_string/String.h>\nString g;\nString& r = g;\nint main() {}",
     "3:9: error: a reference of static storage (at namespace scope, or static) is not "
     "supported: name the object itself, or declare the reference in a function"},
    {"#include <traced_string/String.h>\nString g;\nint main() { static String& r = g; }",
     "3:29: error: a reference of static storage (at namespace scope, or static) is not "
     "supported: name the object itself, or declare the reference in a function"},
    {"#include <traced_string/String.h>\nauto n = 1;\nint main() {}",
     "2:6: error: auto at namespace scope is not supported: write the type"},
    {"#include <traced_string/String.h>\nString g = g;\nint main() {}",
     "2:12: error: 'g' is used in its own initialiser, before it is constructed"},
    {"#include <traced_string/String.h>\n#include <utility>\nint main() { String a = "
     "std::move(String(\"x\")); }",
     "3:25: error: std::move takes an object with a name: a temporary is one to move from already"},
    {"#include <traced_string/String.h>\nint main() { String a; String b = std::move(a); }",
     "2:40: error: std::move is declared in <utility>: this program does not #include <utility> "
     "before it"},
    {"#include <traced_string/String.h>\n#include <utility>\nint main() { String&& r = "
     "String(\"x\"); }",
     "3:20: error: rvalue references (T&&) are supported as parameters only, as of a move "
     "constructor or a move assignment"},
    {"#include <traced_string/String.h>\nstruct B { int a; int b; B() : a(b), b(1) {} };\nint "
     "main() {}",
     "2:34: error: 'b' is used before it is made: B's members are made in the order they are "
     "declared"},
    {"#include <traced_string/String.h>\nstruct B { int f() { return 1; } int f(int n) { return n; "
     "} };\nint main() {}",
     "2:38: error: overloaded member functions are not supported: 'f' is already declared in B "
     "with other parameters"},
    {"#include <traced_string/String.h>\nstruct B { int n = 0; void f() { this; } };\nint main() "
     "{}",
     "2:34: error: this as a pointer is supported only compared with == or != with the address "
     "of an object, as in this != &other"},
    {"#include <traced_string/String.h>\nstruct B { int n = 0; B* me() { return this; } };\nint "
     "main() {}",
     "2:40: error: this as a pointer is supported only compared with == or != with the address "
     "of an object, as in this != &other"},
    {"#include <traced_string/String.h>\nstruct B { ~B() = delete; };\nint main() {}",
     "2:12: error: a deleted destructor is not supported: every object of B could then never die"},
    {"#include <traced_string/String.h>\nstruct B { B() {} B(B& other) {} };\nint main() {}",
     "2:24: error: a copy constructor taking a non-const B& is not supported: take const B&"},
    {"#include <traced_string/String.h>\nstruct B { B& operator=(int n) { return *this; } };\nint "
     "main() {}",
     "2:15: error: of the program's own operator= the subset has the copy assignment, "
     "operator=(const B&), and the move assignment, operator=(B&&)"},
    {"#include <traced_string/String.h>\nstruct B { virtual void f() {} };\nint main() {}",
     "2:12: error: virtual functions are not supported: the subset's classes have no bases"},
    {"#include <traced_string/String.h>\nstruct B { friend void f(); };\nint main() {}",
     "2:12: error: friends are not supported: a class's own member functions are the ones that "
     "name its private members"},
    {"#include <traced_string/String.h>\nstruct B { static int n; };\nint main() {}",
     "2:12: error: static members are not supported: a class holds data members and member "
     "functions of its objects"},
    {"#include <traced_string/String.h>\nstruct A {};\nstruct B : A {};\nint main() {}",
     "3:10: error: inheritance is not supported: the subset's classes have no bases"},
    {"#include <traced_string/String.h>\ntemplate <typename T> struct B {};\nint main() {}",
     "2:1: error: templates are not supported"},
    {"#include <traced_string/String.h>\nint main() { [](){}; }",
     "2:14: error: lambdas are not supported: write a function with a name"},
    {"#include <traced_string/String.h>\nint main() { try { } catch (...) {} }",
     "2:14: error: exceptions are not supported: the subset has no try, catch or throw"},
    {"#include <traced_string/String.h>\nint main() { throw 1; }",
     "2:14: error: exceptions are not supported: the subset has no try, catch or throw"},
    {"#include <traced_string/String.h>\n#include <vector>\nint main() {}",
     "2:1: error: #include <vector> is not supported: a program may include "
     "<traced_string/String.h>, <iostream>, <ostream>, <string> and <utility>"},
};

// Rows about a program's top level: directives, headers, main, namespace scope, access and object
// sizes. The size rows sit just past their limits. From a char[4096], each struct multiplies by
// 4096, so E takes 2^60 bytes and E[4096] would take 2^72, past 2^63 - 1. In the last row a Big
// takes 200 * 16384 = 3276800 bytes: one fits in 4 MiB (4194304), two do not. The refusal is at
// the second make(), so the first result and the variable it initialises count as one object.
const Refusal kWholeProgramRefusals[] = {
    {"#include <traced_string/String.h>\n#include <vector>\nint main() {}",
     "2:1: error: #include <vector> is not supported: a program may include "
     "<traced_string/String.h>, <iostream>, <ostream>, <string> and <utility>"},
    {"#include <traced_string/String.h>\n#define N 3\nint main() {}",
     "2:1: error: of the preprocessor's directives the subset has #include, of "
     "<traced_string/String.h>, <iostream> and a few other standard headers"},
    {"#include <iostream>\nint main() { String a; }",
     "2:14: error: String is not declared: this program does not #include <traced_string/String.h> "
     "before it"},
    {"#include <traced_string/String.h>\nint main() { std::cout << 1; }",
     "2:19: error: std::cout is not declared: this program does not #include <iostream> before it"},
    {"#include <traced_string/String.h>\nvoid f() {}",
     "2:12: error: this program has no int main(): a whole program defines main"},
    {"#include <traced_string/String.h>\nvoid main() {}",
     "2:6: error: main returns int: write int main()"},
    {"#include <traced_string/String.h>\nint main(int argc, char** argv) {}",
     "2:25: error: a pointer to a pointer is not supported"},
    {"#include <traced_string/String.h>\n#include <iostream>\nvoid f() { std::cout << g; }\n"
     "String g;\nint main() {}",
     "3:25: error: 'g' is declared at namespace scope only after this, at line 4: C++ finds a "
     "name from its declaration on"},
    {"#include <traced_string/String.h>\nString a = b;\nString b;\nint main() {}",
     "2:12: error: 'b' is declared at namespace scope only after this, at line 3: C++ finds a "
     "name from its declaration on"},
    {"#include <traced_string/String.h>\nvoid g() {}\nString g;\nint main() {}",
     "3:8: error: 'g' already names a function"},
    {"#include <traced_string/String.h>\nString g;\nint g;\nint main() {}",
     "3:5: error: 'g' is already declared at namespace scope"},
    {"#include <traced_string/String.h>\n#include <iostream>\nusing std::endl;\nint endl = 1;\n"
     "int main() {}",
     "4:5: error: 'endl' is std::endl here, which using std::endl makes visible: a variable of "
     "that name would clash with it; choose another name"},
    {"#include <traced_string/String.h>\n#include <iostream>\nint exit = 0;\nint main() {}",
     "3:5: error: 'exit' is declared in the global namespace by the headers a program may "
     "include: a variable of that name would clash with it; choose another name"},
    {"#include <traced_string/String.h>\nusing std::string;\nint main() {}",
     "2:12: error: using std::string is not supported: the subset has using std::cout, using "
     "std::endl and using namespace std"},
    {"#include <traced_string/String.h>\nnamespace n {}\nint main() {}",
     "2:1: error: namespaces are not supported: define functions and structs at the top of the "
     "program"},
    {"#include <traced_string/String.h>\nint main() { struct P { int a; }; }",
     "2:14: error: 'struct' is supported only at the top of a program, outside functions"},
    {"#include <traced_string/String.h>\nstruct P { String a; virtual void f(); };\nint main() {}",
     "2:22: error: virtual functions are not supported: the subset's classes have no bases"},
    {"#include <traced_string/String.h>\nclass B { int n; };\nint main() { B b{}; b.n; }",
     "3:22: error: 'n' is a private member of B: only its class's own member functions may name "
     "it"},
    {"#include <traced_string/String.h>\nstruct B {\nprotected:\n    int n;\n};\nint main() { "
     "B b{}; b.n = 1; }",
     "6:22: error: 'n' is a protected member of B: only its class's own member functions may "
     "name it"},
    {"#include <traced_string/String.h>\nclass B { String s; };\nint main() { B b{\"x\"}; }",
     "3:16: error: B has private or protected members, so it is no aggregate, whose braces would "
     "give them values, and it has only the constructors C++ declares, B(), B(const B&) and "
     "B(B&&): "
     "none takes (a text literal)"},
    {"#include <traced_string/String.h>\nclass B {\npublic:\n    int n;\nprivate:\n    int m;\n};"
     "\nstruct P { B b; int k; };\nint main() { P p{{1}, 2}; }",
     "9:18: error: B has private or protected members, so it is no aggregate, whose braces would "
     "give them values, and it has only the constructors C++ declares, B(), B(const B&) and "
     "B(B&&): "
     "none takes (int)"},
    {"#include <traced_string/String.h>\nclass B { int n; };\nint main() { B a{}; B b{a, a}; }",
     "3:23: error: B has private or protected members, so it is no aggregate, whose braces would "
     "give them values, and it has only the constructors C++ declares, B(), B(const B&) and "
     "B(B&&): "
     "none takes (B, B)"},
    {"#include <traced_string/String.h>\nstruct P { static int n; };\nint main() {}",
     "2:12: error: static members are not supported: a class holds data members and member "
     "functions of its objects"},
    {"#include <traced_string/String.h>\nint main() { class C { int n; }; }",
     "2:14: error: 'class' is supported only at the top of a program, outside functions"},
    {"#include <traced_string/String.h>\nstruct P { String a; ~P(int n) {} };\nint main() {}",
     "2:22: error: a destructor takes no parameters"},
    {"#include <traced_string/String.h>\nstruct P { P(int n) {} };\nint main() { P p; }",
     "3:16: error: P has no constructor taking (): it has P(int), P(const P&) and P(P&&)"},
    {"#include <traced_string/String.h>\nstruct P { int x; };\nint main() { P p{1}; p.f(); }",
     "3:24: error: P has no member function 'f'"},
    {"#include <traced_string/String.h>\nstruct P { String a(\"x\"); };\nint main() {}",
     "2:20: error: a member's own initialiser is written with = or braces, not parentheses: C++ "
     "would read a function"},
    {"#include <traced_string/String.h>\nstruct P { String& a; };\nint main() {}",
     "2:18: error: members that are references are not supported"},
    {"#include <traced_string/String.h>\nstruct P { int a; };\nstruct P { int a; };\nint main() {}",
     "3:1: error: 'P' is already defined"},
    // Names that the headers declare in the global namespace, and names that
    // hide a struct.
    {"#include <traced_string/String.h>\n#include <iostream>\nstruct printf { int a; };\nint "
     "main() { printf p; }",
     "3:8: error: 'printf' is declared in the global namespace by the headers a program may "
     "include: a struct of that name would clash with it, or be hidden by it; choose another "
     "name"},
    {"#include <traced_string/String.h>\nstruct size_t { int a; };\nint main() {}",
     "2:8: error: 'size_t' is declared in the global namespace by the headers a program may "
     "include: a struct of that name would clash with it, or be hidden by it; choose another "
     "name"},
    {"#include <traced_string/String.h>\nusing std::endl;\nstruct endl { int a; };\nint main() {}",
     "3:1: error: 'endl' is std::endl here, which using std::endl makes visible: a struct of that "
     "name would be hidden by it; choose another name"},
    {"#include <traced_string/String.h>\nstruct Q { int a; };\nstruct P { Q Q; };\nint main() {}",
     "3:14: error: 'Q' is a struct that P uses: a member of that name would change what it names "
     "in P; choose another name"},
    {"#include <traced_string/String.h>\nstruct Q { int a; };\nstruct P { int Q; Q r; };\nint "
     "main() {}",
     "3:16: error: 'Q' is a struct that P uses: a member of that name would change what it names "
     "in P; choose another name"},
    {"#include <traced_string/String.h>\nstruct P { int a; };\nint main() { P P; P q; }",
     "3:19: error: 'P' is a variable here, which hides the struct of that name: it cannot name a "
     "type"},
    // Sizes, as the compiled program lays the objects out.
    {"#include <traced_string/String.h>\nstruct A { char c[4096]; };\nstruct B { A a[4096]; };\n"
     "struct C { B b[4096]; };\nstruct D { C c[4096]; };\nstruct E { D d[4096]; };\nstruct F { "
     "int n; E e[4096]; };\nint main() {}",
     "7:21: error: 'e' makes F larger than 9223372036854775807 bytes, the largest object g++ and "
     "clang allow"},
    {"#include <traced_string/String.h>\nstruct T { int x[4096]; };\nint main() { T a[4096]; }",
     "3:16: error: 'a' (a T[4096], 67108864 bytes) makes main hold more than 4 MiB on the stack "
     "(its parameters, variables and temporaries counted together), the most the explorer runs: "
     "half the compiled program's 8 MiB stack"},
    // P takes 32 bytes, padding included, and U exactly 4 MiB.
    {"#include <traced_string/String.h>\nstruct P { char c; String s; bool b; };\nstruct T { P "
     "p[4096]; };\nstruct U { T t[32]; };\nvoid f(U u, int n) {}\nint main() {}",
     "5:17: error: 'n' (an int, 4 bytes) makes f hold more than 4 MiB on the stack (its "
     "parameters, variables and temporaries counted together), the most the explorer runs: half "
     "the compiled program's 8 MiB stack"},
    {"#include <traced_string/String.h>\nstruct T { int x[4096]; };\nstruct Big { T t[200]; "
     "};\nBig make() { Big b{}; return b; }\nint main() { Big a = make(); Big b = make(); }",
     "5:38: error: this temporary (a Big, 3276800 bytes) makes main hold more than 4 MiB on the "
     "stack (its parameters, variables and temporaries counted together), the most the explorer "
     "runs: half the compiled program's 8 MiB stack"},
};

// Rows about calls, overloads, default arguments, references and names that hide others. The
// overload is chosen first and checked afterwards: with f(int) defined and f(bool) only declared,
// f(true) picks f(bool) and is refused as never defined, rather than falling back on f(int). For a
// variable that hides a struct or a function, the column tells where the rule bites: int P = 1; P
// = 2; is refused at column 25, the use, not at the declaration at column 18.
const Refusal kFunctionAndReferenceRefusals[] = {
    {"#include <traced_string/String.h>\n#include <iostream>\nvoid f(String s) {}\nvoid f(const "
     "String& s) {}\nint main() { String a(\"x\"); f(a); }",
     "5:29: error: the call of 'f' with (String) is ambiguous: f(String), f(const String&) fit it "
     "equally well"},
    {"#include <traced_string/String.h>\n#include <iostream>\nvoid f(int n) {}\nvoid f(String& s) "
     "{}\nint main() { f(String(\"x\")); }",
     "5:14: error: no 'f' takes (String): there is f(int), f(String&)"},
    {"#include <traced_string/String.h>\n#include <iostream>\nvoid f(int n) {}\nint f(int n);\nint "
     "main() {}",
     "4:5: error: 'f' is already declared with these parameters and another result, which C++ "
     "cannot tell apart at a call"},
    {"#include <traced_string/String.h>\n#include <iostream>\nvoid f(int n) {}\nvoid f(bool "
     "b);\nint main() { f(true); }",
     "5:14: error: f(bool) is declared but never defined: the program would not link"},
    {"#include <traced_string/String.h>\nint main() { f(); }",
     "2:14: error: 'f' is not declared: declare or define the function before this call"},
    {"#include <traced_string/String.h>\nvoid f();\nint main() { f(); }",
     "3:14: error: 'f' is declared but never defined: the program would not link"},
    {"#include <traced_string/String.h>\nvoid f(int a) {}\nint main() { f(); }",
     "3:14: error: 'f' takes 1 argument, not 0"},
    {"#include <traced_string/String.h>\nvoid f(String& a) {}\nint main() { f(\"x\"); }",
     "3:16: error: a String& binds only to a String (argument 1 of f is a text literal)"},
    {"#include <traced_string/String.h>\nvoid f(String& a) {}\nint main() { const String c; f(c); "
     "}",
     "3:32: error: a non-const reference cannot bind to a const object"},
    {"#include <traced_string/String.h>\nconst String& f() { return String(\"x\"); }\nint main() "
     "{}",
     "2:28: error: this returns a reference to a temporary, which dies at the end of the return "
     "statement"},
    {"#include <traced_string/String.h>\nvoid f() { return 1; }\nint main() {}",
     "2:12: error: a void function returns no value"},
    {"#include <traced_string/String.h>\nint f() { return; }\nint main() {}",
     "2:11: error: this function returns int: return needs a value"},
    {"#include <traced_string/String.h>\nint main() { break; }",
     "2:14: error: break is supported only inside a loop"},
    {"#include <traced_string/String.h>\nint main() { main(); }",
     "2:14: error: main cannot be called"},
    {"#include <traced_string/String.h>\nvoid f() {}\nvoid f() {}\nint main() {}",
     "3:6: error: 'f' is already defined"},
    {"#include <traced_string/String.h>\nvoid f(String a = \"x\", int n) {}\nint main() {}",
     "2:28: error: a parameter after one with a default argument needs one too"},
    {"#include <traced_string/String.h>\nvoid f(int n = 1);\nvoid f(int n = 1) {}\nint main() {}",
     "3:12: error: a default argument is given once, in one declaration of the function"},
    {"#include <traced_string/String.h>\nvoid f(int n, int m = 2) {}\nint main() { f(); }",
     "3:14: error: 'f' takes at least 1 argument, not 0"},
    {"#include <traced_string/String.h>\nvoid f(int n = 1) {}\nint main() { f(1, 2); }",
     "3:14: error: 'f' takes at most 1 argument, not 2"},
    {"#include <traced_string/String.h>\nvoid f(String& s = String(\"x\")) {}\nint main() {}",
     "2:20: error: a non-const reference cannot bind to a temporary: bind the String& to a named "
     "object, or make it const"},
    {"#include <traced_string/String.h>\nvoid f(const String (&w)[2]) {}\nint main() { "
     "String a[3]; f(a); }",
     "3:29: error: a const String (&)[2] binds only to a String[2] (argument 1 of f is a "
     "String[3])"},
    {"#include <traced_string/String.h>\nvoid f(String (&w)[2]) {}\nint main() { const "
     "String a[2]; f(a); }",
     "3:35: error: a non-const reference cannot bind to a const object"},
    {"#include <traced_string/String.h>\nstruct P { String name; };\nint main() { String& r = "
     "P{\"x\"}.name; }",
     "3:32: error: a non-const reference cannot bind to a temporary: bind the String& to a "
     "named object, or make it const"},
    {"#include <traced_string/String.h>\nstruct P { String name; int count; };\nint main() { "
     "P{\"x\", 1}.count++; }",
     "3:29: error: '++' needs an object to change, not a value"},
    {"#include <traced_string/String.h>\nstruct P { String name; };\nint main() { bool t = "
     "true; const String& r = t ? P{\"x\"}.name : P{\"y\"}.name; }",
     "3:49: error: ?: between two members of temporaries is not supported: declare the "
     "temporaries first"},
    {"#include <traced_string/String.h>\nstruct P { String name; int count; };\nint main() { "
     "P p = P(\"x\", 1); }",
     "3:20: error: P is an aggregate: C++17 gives its members their values in braces, P{...}"},
    {"#include <traced_string/String.h>\nvoid f(String a[]) {}\nint main() {}",
     "2:16: error: array parameters are not supported: C++ passes a pointer to the first element; "
     "wrap the array in a struct"},
    {"#include <traced_string/String.h>\n#include <iostream>\nint exit(int n) { return n; "
     "}\nint main() {}",
     "3:5: error: 'exit' is declared in the global namespace by the headers a program may include: "
     "a function of that name would clash with it, or overload it; choose another name"},
    {"#include <traced_string/String.h>\n#include <iostream>\nusing std::cout;\nvoid cout() "
     "{}\nint main() {}",
     "4:6: error: 'cout' is std::cout here, which using std::cout makes visible: a function of "
     "that name would clash with it; choose another name"},
    {"#include <traced_string/String.h>\nint f(int n) { return n; }\nint main() { int f = 2; "
     "f(3); }",
     "3:25: error: 'f' is a variable here, which hides the function of that name: it cannot be "
     "called"},
    {"#include <traced_string/String.h>\nstruct P { int a; };\nvoid f(P P) { P q; }\nint main() "
     "{}",
     "3:15: error: 'P' is a variable here, which hides the struct of that name: it cannot name a "
     "type"},
    {"#include <traced_string/String.h>\nstruct P { int a; };\nvoid f(P P, P q);\nint main() {}",
     "3:15: error: 'P' is a variable here, which hides the struct of that name: it cannot name a "
     "type"},
    // C++ lets a variable hide a struct where it is then used as a variable; the
    // subset, whose struct names are types throughout, refuses the use.
    {"#include <traced_string/String.h>\nstruct P { int a; };\nint main() { int P = 1; P = 2; "
     "}",
     "3:25: error: 'P' names a struct: a variable or a parameter of that name, which would hide "
     "it, is not supported; choose another name"},
    {"#include <traced_string/String.h>\nstruct P { int a; };\nint f(const P& P) { return P.a; "
     "}\nint main() {}",
     "3:28: error: 'P' names a struct: a variable or a parameter of that name, which would hide "
     "it, is not supported; choose another name"},
    {"#include <traced_string/String.h>\nusing namespace std;\nString move(const String& s) { "
     "return s; }\nint main() {}",
     "3:8: error: 'move' is also a name of the standard library, which using namespace std makes "
     "visible here: a call could find either; choose another name"},
};

// Rows about single statements: references, arrays, auto, loops, narrowing and unsequenced
// changes. Two ranges apply to a char: 300 is past 255 and is refused as not fitting at all, while
// 200 fits but is refused inside braces, where the upper bound is 127. A constant narrows by its
// value, so with n = 1 the initialiser n - 2 is -1 and does not fit an unsigned short. For n = ++n
// + n++ both positions are those of the operators, 23 and 16, not of the names beside them.
const Refusal kStatementRefusals[] = {
    {"String& r;", "1:9: error: a reference must be initialised: String& r = ...;"},
    {"String a; String& r = a + a;",
     "1:25: error: a non-const reference cannot bind to a temporary: bind the String& to a named "
     "object, or make it const"},
    {"int& r = 5;",
     "1:10: error: a non-const reference cannot bind to a temporary: bind the int& to a named "
     "object, or make it const"},
    {"String a; bool b = true; b++;", "1:27: error: '++' on a bool is not C++ (C++17 removed it)"},
    {"String a; a = 5 + a;",
     "1:17: error: + is supported only on Strings: the left operand must be a String"},
    {"int i = 3000000000;",
     "1:9: error: 3000000000 does not fit an int: numbers up to 2147483647 are supported"},
    {"String w[2] = {\"a\", \"b\", \"c\"};",
     "1:15: error: too many initialisers: the array holds 2"},
    {"String w[2]; String v[2] = w;",
     "1:28: error: arrays cannot be copied: C++ copies an array only as a struct's member"},
    {"String w[2]; w = w;",
     "1:16: error: arrays cannot be assigned: assign their elements one by one"},
    {"String w[2]; w[2];", "1:16: error: index 2 is out of bounds: the array holds 2 elements"},
    {"String w[];",
     "1:8: error: an array declared with [] needs its initialisers: String a[] = {...};"},
    {"int i = 0; i << 2;",
     "1:14: error: bit shifts are not supported: << is for printing, std::cout << ..."},
    {"std::cin >> a;",
     "1:6: error: std::cin is not supported: of the standard library, the subset has std::cout and "
     "std::endl"},
    {"int a = 1, b = 2; a = 1, b = 3;",
     "1:24: error: the comma operator is not supported: write two statements"},
    {"for (String s : \"abc\") {}",
     "1:17: error: a range-based for goes over an array in the subset, not a text literal"},
    {"String w[2]; for (String& s : w) { String s; }",
     "1:43: error: 's' is already declared by this for loop's first clause, which C++ does not let "
     "the outermost block of its body declare again"},
    {"const String w[2]; for (String& s : w) {}",
     "1:33: error: a non-const reference cannot refer to the elements of a const array"},
    {"int w[2] = {1, 2}; for (String s : w) {}",
     "1:32: error: the range's elements are int, which do not initialise a String here"},
    {"auto a = nullptr;", "1:10: error: auto cannot be deduced from nullptr"},
    {"auto a;", "1:6: error: auto needs an initialiser to deduce the type from"},
    {"auto a = {1};",
     "1:6: error: auto deduces the type from one value here: auto x = value; "
     "(auto x = {...} would be a std::initializer_list)"},
    {"String s; auto& r = s + s;",
     "1:23: error: a non-const reference cannot bind to a temporary: bind the String& to a named "
     "object, or make it const"},
    {"if (String a = \"x\") {}",
     "1:5: error: a declaration as a condition is not supported: declare it before"},
    {"else {}", "1:1: error: this else follows no if"},
    {"String a; a.length;",
     "1:12: error: 'length' is not supported after '.': of String's members, the subset calls "
     "getLength()"},
    {"char c{300};", "1:8: error: 300 does not fit a char: characters from 0 to 255 are supported"},
    {"int i = 5; unsigned short u{i};",
     "1:29: error: narrowing conversion of an int to unsigned short inside braces"},
    {"int x = 1; char a[2] = {x, 'b'};",
     "1:25: error: narrowing conversion of an int to char inside braces"},
    {"bool b{2};",
     "1:8: error: narrowing conversion of 2 to bool inside braces: a bool holds 0 and 1"},
    {"char c{200};",
     "1:8: error: narrowing conversion of 200 to char inside braces: a char holds numbers from "
     "-128 to 127"},
    // A constant expression narrows only where the target cannot hold its value.
    {"const int n = 300; char c{n};",
     "1:27: error: narrowing conversion of a const int to char inside braces"},
    {"const int n = 1; unsigned short u{n - 2};",
     "1:37: error: narrowing conversion of an int to unsigned short inside braces"},
    {"const int n = 70000; String a{n};",
     "1:31: error: narrowing conversion of an int to unsigned short inside braces: write "
     "String(n), or make n an unsigned short"},
    {"#include <traced_string/String.h>\nstruct P { char c; int n; };\nint main() { int x = 1; P "
     "p{x}; P q = {x, 2}; }",
     "3:29: error: narrowing conversion of an int to char inside braces"},
    {"for (int i = 0; i < 2; ++i) { int i = 5; }",
     "1:35: error: 'i' is already declared by this for loop's first clause, which C++ does not let "
     "the outermost block of its body declare again"},
    {"for (int i = 0; i < 2; ++i) int i = 5;",
     "1:33: error: 'i' is already declared by this for loop's first clause, which C++ does not let "
     "the outermost block of its body declare again"},
    {"const int b[2];", "1:11: error: a const int[2] must be initialised"},
    {"String w[2]; String (&v)[2] = w;",
     "1:21: error: a reference to an array is supported as a parameter, T (&name)[N]: use the "
     "array itself here"},
    {"#include <traced_string/String.h>\nstruct P { String s; int n; };\nint main() { const P p; }",
     "3:22: error: a const P must be initialised: its member 'n' would be a const scalar without a "
     "value"},
    {"#include <traced_string/String.h>\nstruct P { const int n; };\nint main() { P p; }",
     "3:16: error: P() is deleted: C++ deletes it, as its member 'n' is a const int without an "
     "initialiser"},
    {"String a; String b{a.getLength() - 1};",
     "1:34: error: narrowing conversion of an int to unsigned short inside braces: write "
     "String(n), or make n an unsigned short"},
    // Undefined behaviour that the source shows: a scalar changed in one operand of an operator
    // whose operands are unsequenced, and changed or read in the other.
    {"int n = 0; n = ++n + n++;",
     "1:23: error: 'n' is changed here and at 1:16, in the other operand of +: the two are "
     "unsequenced, which is undefined behaviour in C++"},
    {"int n = 0; int k = n + n++;",
     "1:25: error: 'n' is changed here and read at 1:20, in the other operand of +: the two are "
     "unsequenced, which is undefined behaviour in C++"},
    {"int n = 3; String t = String(n++) + String(n);",
     "1:31: error: 'n' is changed here and read at 1:44, in the other operand of +: the two are "
     "unsequenced, which is undefined behaviour in C++"},
};

// Rows whose refusal depends on values met in a run: pointers and references that outlive their
// object, overflow, bounds, missing values and the explorer's limits. Moving a pointer just past
// the end is accepted and using it there is not: "ab" has 3 bytes with its terminator, so p += 3
// passes and String s(p) is refused, while p + 4 is refused at the move. Overflow is met at the
// step that causes it: from 2147483646 the first ++i still fits and the second is refused.
const Refusal kRefusedWhileRunning[] = {
    {"int* p = new int(1); delete p; delete p;",
     "1:39: error: 'p' points to an object deleted already: deleting it again is undefined "
     "behaviour in C++"},
    {"int n = 1; int* p = &n; delete p;",
     "1:32: error: 'p' points to a variable, which new did not make: delete of it is undefined "
     "behaviour in C++"},
    {"int* p = new int[2]; delete p;",
     "1:29: error: 'p' points to an array made by new[]: delete of it is undefined behaviour in "
     "C++ (write delete[])"},
    {"int* p = new int(1); delete[] p;",
     "1:31: error: 'p' points to an object made by new, not new[]: delete[] of it is undefined "
     "behaviour in C++ (write delete)"},
    {"int* p = new int[2]; delete[] (p + 1);",
     "1:34: error: '(p + 1)' points into what new made, not to its start: delete[] of it is "
     "undefined behaviour in C++"},
    {"String* s = new String(\"x\"); delete s; std::cout << *s;",
     "1:54: error: 's' points to an object that no longer exists: using it is undefined "
     "behaviour in C++"},
    {"const char* t = \"ab\"; delete t;",
     "1:30: error: 't' points into a text, which new did not make: delete of it is undefined "
     "behaviour in C++"},
    {"int n = -1; int* p = new int[n];",
     "1:30: error: 'n' is negative: new[] of it throws std::bad_array_new_length, and the "
     "subset has no exceptions"},
    {"int* p = nullptr; { int n = 3; p = &n; } std::cout << *p;",
     "1:56: error: 'p' points to an object that no longer exists: using it is undefined "
     "behaviour in C++"},
    {"#include <traced_string/String.h>\n#include <iostream>\nint* make() { int n = 3; return "
     "&n; }\nint main() { int* p = make(); std::cout << *p; }",
     "4:45: error: 'p' points to an object that no longer exists: using it is undefined "
     "behaviour in C++"},
    {"String* p = nullptr; for (int i = 0; i < 2; ++i) { String s(\"x\"); if (p) { std::cout "
     "<< *p; } p = &s; }",
     "1:90: error: 'p' points to an object that no longer exists: using it is undefined "
     "behaviour in C++"},
    {"#include <traced_string/String.h>\n#include <iostream>\nstruct B { int n; };\nint main() "
     "{ B* b = nullptr; std::cout << b->n; }",
     "4:43: error: 'b' is a null pointer: using what it points to is undefined behaviour in "
     "C++"},
    {"int a[2] = {1, 2}; int* p = &a[1]; ++p; std::cout << *p;",
     "1:54: error: '*p' points just past the end of its array, where there is no object: using "
     "it is undefined behaviour in C++"},
    {"int a[2] = {1, 2}; int* p = &a[1]; p += 2;",
     "1:36: error: 'p' moved by 2 would point outside its array (2 elements), which is "
     "undefined behaviour in C++"},
    {"#include <traced_string/String.h>\nstruct P { int x; int y; };\nint main() { P p{1, 2}; "
     "int* q = &p.x; ++q; }",
     "3:42: error: 'q' points to a member, or to a part of an element: moving it within its "
     "object is not supported"},
    {"int n; int* p = &n; std::cout << *p;",
     "1:34: error: '*p' is read before it is given a value, which is undefined behaviour in "
     "C++: initialise it where it is declared"},
    {"int a = 1; int b = 2; int* p = &a; int* q = &b; std::cout << (p < q);",
     "1:63: error: 'p' and the other pointer do not point into one array or text: which is "
     "less is unspecified in C++"},
    {"int a = 1; int b = 2; int* p = &a + 1; std::cout << (p == &b);",
     "1:54: error: 'p' and the other pointer point into two objects, one of them just past its "
     "end, where the other may lie: whether they are equal is unspecified in C++"},
    {"char buf[2] = {'h', 'i'}; char* p = &buf[0]; std::cout << p;",
     "1:59: error: 'p' reads past the end of its array (for a text, a 0 after its characters), "
     "which is undefined behaviour in C++"},
    {"const char* p = nullptr; std::cout << p;",
     "1:39: error: 'p' is a null pointer, which printing would read"},
    {"const char* p = nullptr; std::cout << *p;",
     "1:40: error: 'p' is a null pointer: reading through it is undefined behaviour in C++"},
    {"const char* p = nullptr; ++p;",
     "1:28: error: 'p' is a null pointer: moving it is undefined behaviour in C++"},
    {"const char* p; String s(p);",
     "1:25: error: 'p' is read before it is given a value, which is undefined behaviour in C++: "
     "initialise it where it is declared"},
    {"const char* p = \"ab\"; p = p + 4;",
     "1:27: error: 'p' moved by 4 would point outside its text (3 bytes with its terminator), "
     "which is undefined behaviour in C++"},
    {"const char* p = \"ab\"; p -= 1;",
     "1:23: error: 'p' moved by -1 would point outside its text (3 bytes with its "
     "terminator), which is undefined behaviour in C++"},
    {"const char* p = \"ab\"; std::cout << p[3];",
     "1:37: error: 'p[3]' reads outside its text (3 bytes with its terminator), which is "
     "undefined behaviour in C++"},
    {"const char* p = \"ab\"; p += 3; String s(p);",
     "1:40: error: 'p' points just past the end of its text, where there is nothing to read"},
    {"const char* p = \"ab\"; const char* q = \"cd\"; std::cout << (p - q);",
     "1:59: error: 'p' and the other pointer do not point into one array or text: their distance "
     "is "
     "undefined behaviour in C++"},
    {"const char* p = \"ab\"; const char* q = \"cd\"; std::cout << (p < q);",
     "1:59: error: 'p' and the other pointer do not point into one array or text: which is less is "
     "unspecified in C++"},
    {"const char* p = \"xab\"; std::cout << (p + 1 == \"ab\");",
     "1:40: error: 'p + 1' and the other pointer point into two texts that may share their "
     "last bytes, or lie side by side: whether they are equal is unspecified in C++ (g++ -O0 "
     "keeps such texts apart, other builds share them)"},
    {"#include <traced_string/String.h>\nint f(int n) {\n    if (n == 0) return 0;\n    return "
     "f(n - 1) + 0 + 0 + 0 + 0 + 0 + 0 + 0 + 0 + 0 + 0;\n}\nint main() { f(198); }",
     "4:21: error: calls, statements and expressions nest more than 1500 levels deep here, "
     "together, the most the explorer runs; it is refused rather than shown in part"},
    {"int x; x = x + 1;",
     "1:12: error: 'x' is read before it is given a value, which is undefined behaviour in C++: "
     "initialise it where it is declared"},
    {"int i = 2147483647; i++;",
     "1:22: error: 2147483647 + 1 overflows an int (signed overflow), which is undefined "
     "behaviour in C++"},
    // A for loop's step and test are one instruction, which counts alike.
    {"for (int i = 2147483646; i > 0; ++i) {}",
     "1:33: error: 2147483647 + 1 overflows an int (signed overflow), which is undefined "
     "behaviour in C++"},
    {"for (int i = -2147483647; i < 0; --i) {}",
     "1:34: error: -2147483648 - 1 overflows an int (signed overflow), which is undefined "
     "behaviour in C++"},
    {"int i = -2147483647; i = i - 2;",
     "1:28: error: -2147483647 - 2 overflows an int (signed overflow), which is undefined "
     "behaviour in C++"},
    {"int i = 65536; i = i * i;",
     "1:22: error: 65536 * 65536 overflows an int (signed overflow), which is undefined behaviour "
     "in C++"},
    {"int i = 0; int j = 5 / i;",
     "1:22: error: 5 / 0 divides by zero, which is undefined behaviour in C++"},
    {"int i = 0; i %= i;",
     "1:14: error: 0 % 0 divides by zero, which is undefined behaviour in C++"},
    {"int n = 0; int& r = n; int k = r++ + n++;",
     "1:39: error: 'n' is changed here and, as 'r', at 1:33, in the other operand of +: the two "
     "are unsequenced, which is undefined behaviour in C++"},
    {"int a[2] = {0, 0}; int i = 1; int j = 1; bool b = a[i] < a[j]++;",
     "1:62: error: an element of 'a' is changed here and read at 1:52, in the other operand of <: "
     "the two are unsequenced, which is undefined behaviour in C++"},
    {"String a(\"ab\"); String b(\"ab\"); bool t = false; int k = (t ? a : b)[0]++ + b[0];",
     "1:71: error: a character of the String that a call or ?: gives is changed here and, as a "
     "character of 'b', read at 1:77, in the other operand of +: the two are unsequenced, which "
     "is undefined behaviour in C++"},
    {"int i = -2147483647 - 1; int j = i % -1;",
     "1:36: error: -2147483648 % -1 overflows an int: its quotient, 2147483648, does not fit "
     "(signed overflow), which is undefined behaviour in C++"},
    {"String w[2]; int i = 2; w[i] = \"a\";",
     "1:27: error: index 2 is out of bounds: the array holds 2 elements, and C++ leaves reading or "
     "writing past them undefined"},
    {"String w[2]; int i = -1; std::cout << w[i];",
     "1:41: error: index -1 is out of bounds: the array holds 2 elements, and C++ leaves reading "
     "or writing past them undefined"},
    {"String s; int n = -1; String t(n);",
     "1:32: error: the length -1 does not fit an unsigned short: C++ would take it modulo 65536; "
     "numbers from 0 to 65535 are supported"},
    {"String s; int i = 70000; s[i];",
     "1:28: error: the index 70000 does not fit an unsigned short: C++ would take it modulo 65536; "
     "numbers from 0 to 65535 are supported"},
    {"int i = 0; while (true) { ++i; }",
     "1:12: error: this run takes more than 1000000 steps, the most the explorer runs (each "
     "statement run is a step, and each further declarator of a declaration, each argument of a "
     "call, and each member or element of a struct or an array made, copied, assigned or "
     "destroyed; a loop without end?); it is refused rather than shown in part"},
    {"for (int i = 0; i < 333000; ++i) { int a[4096]; }",
     "1:36: error: this run takes more than 1000000 steps, the most the explorer runs (each "
     "statement run is a step, and each further declarator of a declaration, each argument of a "
     "call, and each member or element of a struct or an array made, copied, assigned or "
     "destroyed; a loop without end?); it is refused rather than shown in part"},
    {"#include <traced_string/String.h>\nstruct M { char c[4096]; };\nstruct B { M m[64]; };\nint "
     "main() { B a; B b; a = b; a = b; }",
     "4:31: error: this run takes more than 1000000 steps, the most the explorer runs (each "
     "statement run is a step, and each further declarator of a declaration, each argument of a "
     "call, and each member or element of a struct or an array made, copied, assigned or "
     "destroyed; a loop without end?); it is refused rather than shown in part"},
    {"#include <traced_string/String.h>\nstruct T { String s[1536]; };\nvoid f(int n) { if (n > "
     "0) { f(n - 1); } else { T t; } }\nint main() { f(200); }",
     "3:30: error: this call makes main and the 171 calls active here hold more than 4 MiB on the "
     "stack (each call's parameters, variables and temporaries counted in full), the most the "
     "explorer runs: half the compiled program's 8 MiB stack (a recursion too deep?); it is "
     "refused rather than shown in part"},
    {"#include <traced_string/String.h>\nconst String& f() { String s(\"x\"); return s; }\nint "
     "main() { f(); }",
     "2:36: error: this returns a reference to a local object, which dies as the function returns: "
     "the caller would use a dangling reference, which is undefined behaviour in C++"},
    {"#include <traced_string/String.h>\nString& f(String s) { return s; }\nint main() { f(\"x\"); "
     "}",
     "2:23: error: this returns a reference to a by-value parameter, which dies as the function "
     "returns: the caller would use a dangling reference, which is undefined behaviour in C++"},
    {"#include <traced_string/String.h>\nstruct P { String name; };\nP make() { P p; return p; "
     "}\nconst P& pick(const P& p) { return p; }\nint main() {\n    const P& p = pick(make());\n   "
     " "
     "p.name.getLength();\n}",
     "7:5: error: 'p' refers to a temporary that died at the end of its declaration (line 6): "
     "bound "
     "through a function's result, a temporary does not live as long as the reference, so this "
     "uses a dangling reference, which is undefined behaviour in C++"},
    {"#include <traced_string/String.h>\nconst String& f(const String& s) { return s; }\nconst "
     "String& g() { return f(\"x\"); }\nint main() { g(); }",
     "3:21: error: this returns a reference to a temporary, which dies at the end of the return "
     "statement: the caller would use a dangling reference, which is undefined behaviour in C++"},
    {"#include <traced_string/String.h>\nint f(int n) { if (n > 0) { return n; } }\nint main() { "
     "f(0); }",
     "2:41: error: this function ends without returning a value, which is undefined behaviour in "
     "C++: return one on every path"},
    {"#include <traced_string/String.h>\nint f(int n) { return f(n + 1); }\nint main() { f(0); }",
     "2:23: error: calls nest more than 200 deep here, the most the explorer runs (a recursion "
     "without end?); it is refused rather than shown in part"},
    {"#include <traced_string/String.h>\n#include <iostream>\nstruct P { String a; int n; };\nint "
     "main() { P p; std::cout << p.n; }",
     "4:33: error: the member 'n' is read before it is given a value, which is undefined behaviour "
     "in C++: initialise it where it is declared"},
    // A reference to a character of a String dangles once the String dies or
    // replaces its buffer; it is refused where it is used next.
    {"String s(\"abc\");\nchar& r = s[0];\ns = \"xyz\";\nr = 'q';",
     "4:1: error: 'r' refers to a character of a String whose buffer the = at line 3 replaced: the "
     "reference dangles, and using it is undefined behaviour in C++"},
    {"String s(\"abc\");\nconst char& r = s[0];\ns += \"d\";\nstd::cout << r;",
     "4:14: error: 'r' refers to a character of a String whose buffer the += at line 3 replaced: "
     "the reference dangles, and using it is undefined behaviour in C++"},
    {"#include <traced_string/String.h>\nstruct P { String name; };\nint main() {\n    P "
     "p{\"a\"};\n"
     "    P q{\"b\"};\n    char& r = p.name[0];\n    p = q;\n    ++r;\n}",
     "8:7: error: 'r' refers to a character of a String whose buffer the = at line 7 replaced: the "
     "reference dangles, and using it is undefined behaviour in C++"},
    {"#include <traced_string/String.h>\nvoid f(char& c, String& s) {\n    s += \"x\";\n    "
     "c++;\n}\n"
     "int main() {\n    String t(\"ab\");\n    f(t[0], t);\n}",
     "4:5: error: 'c' refers to a character of a String whose buffer the += at line 3 replaced: "
     "the "
     "reference dangles, and using it is undefined behaviour in C++"},
    {"const char& r = String(\"abc\")[1];\nstd::cout << r;",
     "2:14: error: 'r' refers to a character of a String that has been destroyed: the reference "
     "dangles, and using it is undefined behaviour in C++"},
    {"#include <traced_string/String.h>\nchar& f() { String s(\"abc\"); return s[0]; }\nint main() "
     "{ f(); }",
     "2:30: error: this returns a reference to a character of a local String, which dies as the "
     "function returns: the caller would use a dangling reference, which is undefined behaviour "
     "in C++"},
    {"#include <traced_string/String.h>\nchar& f(String s) { return s[0]; }\nint main() { "
     "f(\"abc\"); }",
     "2:21: error: this returns a reference to a character of a by-value parameter, which dies as "
     "the function returns: the caller would use a dangling reference, which is undefined "
     "behaviour in C++"},
    {"#include <traced_string/String.h>\nchar& f() { return String(\"abc\")[0]; }\nint main() { "
     "f(); }",
     "2:13: error: this returns a reference to a character of a temporary String, which dies at "
     "the "
     "end of the return statement: the caller would use a dangling reference, which is undefined "
     "behaviour in C++"},
    {"#include <traced_string/String.h>\nchar& f(String& s) {\n    char& c = s[0];\n    s = "
     "\"x\";\n"
     "    return c;\n}\nint main() {\n    String t(\"ab\");\n    f(t);\n}",
     "5:12: error: 'c' refers to a character of a String whose buffer the = at line 4 replaced: "
     "the "
     "reference dangles, and using it is undefined behaviour in C++"},
};

// Each refusal is the same whether the statements' runs are recorded or not
// (--raw), which runs the script without its records.
void expectRefusals(const Refusal* begin, const Refusal* end) {
    // Default options with this one field changed, so the second run of each script differs from
    // the first in recording alone. It is set up once, before the loop, as no row alters it.
    explore::Options raw;
    raw.statements = false;
    // Walks a half-open range, so tables of different lengths share this helper and no count has
    // to be kept beside them. An empty range would check nothing and pass.
    for (const Refusal* refusal = begin; refusal != end; ++refusal) {
        // The file name is joined on here, so the rows need not repeat it. It must match the name
        // the script is run under, as the diagnostic starts with it. One operand has to be a
        // std::string first, since C++ cannot add two const char*.
        const std::string expected = std::string("test.cpp:") + refusal->text;
        // The comparison is of the whole text, position included. EXPECT rather than ASSERT lets
        // the remaining rows run after a mismatch, and the script is printed because a failure
        // here reports the same source line for any row of any table.
        EXPECT_EQ(refusalOf(refusal->script).text, expected) << refusal->script;
        // Runs the script a second time, with no records, and holds it to the same text. The
        // prefix in the failure message tells which of the two runs differed: if both lines fail,
        // the row or the rule is off; if one fails, the two ways of running have drifted apart.
        EXPECT_EQ(refusalOf(refusal->script, raw).text, expected) << "--raw: " << refusal->script;
    }
}

// A number too large for its place is quoted as the script writes it, however
// large: not as its value in some base, nor cut to what a word holds.
TEST(ExplorerRefusals, ANumberThatDoesNotFitIsQuotedAsWritten) {
    // Each number is just past a bound or past 64 bits, and must come back in its own spelling.
    // 0200000 and 0x10000 are both 65536, one more than an unsigned short holds, and 0b100000000
    // is 256, one more than a char may take here. 18446744073709551616 is 2^64, which a 64-bit
    // word would cut to 0, and 0x1234567890123456789 needs 73 bits. A diagnostic built from a
    // parsed value instead of the source text would fail on these rows.
    const Refusal cases[] = {
        {"String a(123456789012345678901234567890);",
         "1:10: error: 123456789012345678901234567890 does not fit an unsigned short: C++ would "
         "take it modulo 65536; lengths up to 65535 are supported"},
        {"int i = 0x1234567890123456789;",
         "1:9: error: 0x1234567890123456789 does not fit an int: numbers up to 2147483647 are "
         "supported"},
        {"String a{0200000};",
         "1:10: error: narrowing conversion of 0200000 to unsigned short inside braces: a length "
         "is at most 65535"},
        {"String a; a[0x10000];",
         "1:13: error: index 0x10000 does not fit an unsigned short: C++ would take it modulo "
         "65536; indices up to 65535 are supported"},
        {"int a[2]; a[99999999999999999999] = 1;",
         "1:13: error: index 99999999999999999999 is out of bounds: the array holds 2 elements"},
        {"char c = 0b100000000;",
         "1:10: error: 0b100000000 does not fit a char: characters from 0 to 255 are supported"},
        {"int i = 1 + 18446744073709551616;",
         "1:13: error: 18446744073709551616 does not fit an int: numbers up to 2147483647 are "
         "supported"},
    };
    // std::begin and std::end take the length from the array's type, so a row added above is
    // checked with no other change. The helper also runs these scripts without records.
    expectRefusals(std::begin(cases), std::end(cases));
}

// Compares the diagnostics of the first table. A matching text does not by itself show that
// nothing had run before the refusal; a later test, with a printing statement ahead of a refused
// one, covers that.
TEST(ExplorerRefusals, EachRuleRefusesBeforeRunningWithItsMessage) {
    // Failures are reported row by row, so one changed message used by several rules, such as the
    // one for an array size that is no constant expression, shows up as one failure for each row
    // and mode that expects it.
    expectRefusals(std::begin(kBeforeRunning), std::end(kBeforeRunning));
}

// Joins three tables in one test. They differ in the level they look at: the program's top level,
// then functions and what their references bind to, then statements inside a body.
TEST(ExplorerRefusals, WholeProgramsFunctionsAndStatementsRefuseWhatCxxRejects) {
    // Includes rows that need exact sizes. A P of a char, a String and a bool takes 32 bytes, so
    // 4096 of them take 131072, and 32 of those take 4194304, the limit itself. The parameter u
    // alone is therefore accepted, and the refusal falls on n, whose 4 bytes are the first past
    // the limit. A change to String's layout would move these rows.
    expectRefusals(std::begin(kWholeProgramRefusals), std::end(kWholeProgramRefusals));
    // These rows expect the position of whichever part breaks the rule: the call when no overload
    // or too few arguments fit, the argument when a reference cannot bind to it, and the later
    // declaration when two declarations of one function disagree.
    expectRefusals(std::begin(kFunctionAndReferenceRefusals),
                   std::end(kFunctionAndReferenceRefusals));
    expectRefusals(std::begin(kStatementRefusals), std::end(kStatementRefusals));
}

// Covers the two tables about the learner's classes: the first holds programs that C++ itself
// rejects, the second mostly programs that C++ would accept but the subset leaves out.
TEST(ExplorerRefusals, ClassesRefuseWhatCxxRejectsAndWhatTheSubsetLeavesOut) {
    // The same rule can have several causes, each with its own wording, and the rows keep them
    // apart. A copy constructor that the program deletes ends in (= delete), while one that C++
    // deletes names the reason, such as a member that cannot be copied or a declared move. Access
    // is checked after a function is chosen: a private operator< that fits is reported as private,
    // not as missing.
    expectRefusals(std::begin(kClassRefusals), std::end(kClassRefusals));
    // One row reads a member before it exists: in B() : a(b), b(1) the members are made in the
    // order of their declaration, a first, so b has no value yet when a is made from it. The order
    // in which the initialisers are written does not matter. The other rows name the construct
    // that is left out and often what to write instead.
    expectRefusals(std::begin(kClassesOutsideTheSubset), std::end(kClassesOutsideTheSubset));
}

// Runs the scripts whose fault shows only with the values of a run, so the position is where the
// run stops, which may be far from the cause.
TEST(ExplorerRefusals, UndefinedBehaviourAndTheLimitsAreRefusedWhereTheyHappen) {
    // The stack row can be traced. With a String of 16 bytes, a T of 1536 Strings takes 24576
    // bytes, and with the int parameter a call of f holds 24580. 170 calls take 4178600 bytes and
    // fit in 4194304; 171 take 4203180 and do not. T lies in a branch that the recursing calls
    // never enter, yet it counts, as each call is counted in full. The limit of 200 nested calls
    // is not reached first.
    expectRefusals(std::begin(kRefusedWhileRunning), std::end(kRefusedWhileRunning));
}

// A declaration of a thousand declarators, or a call of a thousand
// arguments, run a thousand times takes more than the most steps: each
// declarator past the first and each argument is one.
TEST(ExplorerRefusals, EachDeclaratorAndEachArgumentIsAStep) {
    // The three strings start with their first item, without a comma, and the loop adds the other
    // 999 with one each. The scripts built from them thus have exactly 1000 declarators,
    // parameters and arguments.
    std::string declarators = "a0";
    std::string parameters = "int";
    std::string arguments = "0";
    // Starts at 1 because item 0 is already in each string. The count matters: with far fewer
    // items the total would stay under a million steps and both scripts would run to their end.
    for (int i = 1; i < 1000; ++i) {
        // The names must differ, a0 to a999, or the script would be refused before running for
        // declaring a name twice in one block.
        declarators += ", a" + std::to_string(i);
        // The parameters have no names, as f has an empty body and uses none. There must be as
        // many of them as arguments, or the call would be refused for its argument count instead
        // of for its steps.
        parameters += ", int";
        arguments += ", 0";
    }
    // Both scripts must end in this same message at different places, so the text is kept without
    // its position and each check puts its own in front.
    const std::string steps =
        "error: this run takes more than 1000000 steps, the most the explorer runs (each "
        "statement run is a step, and each further declarator of a declaration, each argument "
        "of a call, and each member or element of a struct or an array made, copied, assigned or "
        "destroyed; a loop without end?); it is refused rather than shown in part";
    // One pass runs the declaration statement and its 999 further declarators, 1000 steps, so 1000
    // passes spend 1000000 steps. That alone is the most allowed and not more; the loop's own
    // steps carry the run past it. If further declarators were free, the script would take a few
    // thousand steps and run. Column 34 is where int a0 starts, after the 33 characters of the
    // loop's head and the opening brace.
    EXPECT_EQ(refusalOf("for (int i = 0; i < 1000; ++i) { int " + declarators + "; }").text,
              "test.cpp:1:34: " + steps);
    EXPECT_EQ(
        refusalOf("#include <traced_string/String.h>\nvoid f(" + parameters +
                  ") {}\nint main() { for (int i = 0; i < 1000; ++i) { f(" + arguments + "); } }")
            .text,
        "test.cpp:3:47: " + steps);
}

// The text of the first refusal of `script` run with `options`, or "ran".
std::string outcomeOf(const std::string& script, const explore::Options& options) {
    // Runs the script under the same file name as the other checks, so that two outcomes of one
    // script can be compared as plain text, position included.
    const explore::Outcome outcome = explore::run(script, "test.cpp", options);
    // An Outcome holds one of several alternatives, and get_if gives a null pointer when it is not
    // a refusal, without throwing. The namespace is needed: a bare Refusal here would name the
    // struct of the tables, which is not an alternative of the variant.
    const auto* refusal = std::get_if<explore::Refusal>(&outcome);
    // Cannot be mistaken for a diagnostic, as their texts start with the file name. front() relies
    // on a refusal holding at least one diagnostic; on an empty list it would be undefined
    // behaviour.
    return refusal == nullptr ? "ran" : refusal->diagnostics.front().text;
}

// Raises a limit from `least`, set in both options by `limit(options,
// value)`, until the script runs, checking that each refusal met on the way
// is the same without records as with them; gives how many were met.
template <typename Limit>
int limitsMetAlike(const std::string& script, std::uint64_t least, Limit limit) {
    // Counts the refused values of the limit. It lets the caller tell a real comparison from one
    // that passed because the limit had no effect.
    int met = 0;
    // Has no upper end: the loop stops only when the script runs to its end. The script passed in
    // must therefore be one that is accepted and finishes once the limit is high enough. One that
    // is refused for any other reason, or that loops for ever, would keep this loop going. Steps
    // of 1 matter too, as a larger stride could jump over a limit at which the two ways of running
    // differ.
    for (std::uint64_t value = least;; ++value) {
        // Both option sets are made anew for each value, so nothing carries over from the round
        // before, and they differ in the statements field alone.
        explore::Options raw;
        raw.statements = false;
        explore::Options recorded;
        // The caller's function sets one field from the value. It is applied to both sets, since
        // the comparison means something only if the two runs have the same limit; the remaining
        // limits keep their defaults and must be high enough not to be met first.
        limit(raw, value);
        limit(recorded, value);
        // The run with records is the reference. Its text holds the position, the message or
        // "ran", so one string comparison covers both where and how a run ended.
        const std::string expected = outcomeOf(script, recorded);
        // Comes before the test for the end of the loop, so the first value at which the recorded
        // script runs is compared as well: the run without records must then finish too, not be
        // refused one step later. The value is printed because the source line alone would not
        // tell which round failed.
        EXPECT_EQ(outcomeOf(script, raw), expected) << "with the limit at " << value;
        // Decided by the recorded run alone. If the other run differs, the failure is already
        // noted and the loop still ends at the same value.
        if (expected == "ran") {
            // With a start of 1 and a first accepted value of N this is N - 1; with a start of 0
            // it is N.
            return met;
        }
        ++met;
    }
}

// Without records, the step of each statement run and the check of the
// output at the end of each full expression are folded into the instruction
// after them, two steps at most, never into one that a jump reaches: every
// limit a run could meet is met at the same place as with records, where
// each is an instruction of its own.
TEST(ExplorerRefusals, EveryLimitIsMetAtTheSamePlaceWithAndWithoutRecords) {
    // The first script is a body without main, the second a whole program. The first makes and
    // destroys a String three times, declares two variables in one statement, and in its while
    // loop takes a from 1 to 4, skipping the print at 3 by continue, so it prints 2 and 4. The
    // second adds 3 to total three times, giving 9, passes a String by value in an inner block,
    // then counts down from 9 to 5 in a do loop. Between them they reach jumps back, jumps ahead,
    // calls and returns.
    const std::string scripts[] = {
        "for (int i = 0; i < 3; ++i) { String t(\"ab\"); }\nint a = 1, b = 2;\n"
        "while (a < 4) { ++a; if (a == 3) { continue; } std::cout << a; }",
        "#include <traced_string/String.h>\n#include <iostream>\n"
        "int length(const String& s) { return s.getLength(); }\n"
        "void show(String s) { std::cout << s << std::endl; }\n"
        "int main() {\n    String w(\"hey\");\n    int total = 0;\n"
        "    for (int i = 0; i < 3; ++i) { total += length(w); { show(w); } }\n"
        "    do { --total; } while (total > 5);\n    std::cout << total << std::endl;\n}",
    };
    // Both limits are swept for each script, every value with two runs, so the cost grows with the
    // number of steps times the length of a run. Scripts added here should stay short.
    for (const std::string& script : scripts) {
        // Adds the script to failures reported inside the helper, whose own message gives only the
        // value of the limit. It lasts to the end of this pass of the loop, so the two counts
        // below are covered as well.
        SCOPED_TRACE(script);
        // Sweeps the most steps a run may take, from 1 upwards. The lambda touches maxSteps only
        // and leaves the output limit at its default, so the refusals met are those of the step
        // limit.
        const int steps = limitsMetAlike(
            script, 1,
            [](explore::Options& options, std::uint64_t most) { options.maxSteps = most; });
        // Starts at 0, a limit that the first byte of output already passes. Since output is
        // checked at the end of each full expression, several neighbouring values can be refused
        // at one and the same place; each still counts as one met.
        const int bytes =
            limitsMetAlike(script, 0, [](explore::Options& options, std::uint64_t most) {
                // The helper passes a 64-bit value for either limit, and this field is a size, so
                // the conversion is written out. The values stay as small as the output of the
                // scripts, so nothing is cut off.
                options.maxOutputBytes = static_cast<std::size_t>(most);
            });
        // Guards the sweep against being empty. If the step limit were ignored, the script would
        // run at the first value, the helper would give 0, and its comparisons would hold without
        // having tested a limit. More than 10 means that at least the limits 1 to 11 were each
        // refused.
        EXPECT_GT(steps, 10);
        // The same guard for the output: at least the limits 0 to 10 were refused. The first
        // script prints just the two characters 2 and 4 by its own statements, so its count also
        // rests on other output of the run; a change to what its Strings write would show here.
        EXPECT_GT(bytes, 10);
    }
}

// Structs each holding two of the one before, 40 deep: 2^40 members, which
// the checks of a declaration look through once for each struct, not once
// for each member, before the stack refuses it.
TEST(ExplorerRefusals, AStructOfDoubledStructsIsCheckedOnceForEachStruct) {
    std::string script = "#include <traced_string/String.h>\nstruct s0 { char c; };\n";
    for (int i = 1; i <= 40; ++i) {
        // The struct before this one, which must already be defined, as a struct can hold only
        // members of a complete type.
        const std::string inner = "s" + std::to_string(i - 1);
        // Two members of the same type double the size with each line while the text grows by one
        // short line. Work done for each struct stays at 40 rounds; work done for each member
        // would take about 10^12 and the test would not finish in any useful time.
        script += "struct s" + std::to_string(i) + " { " + inner + " a; " + inner + " b; };\n";
    }
    // 2^40 is 1099511627776, the size in the message. The struct definitions are accepted, being
    // far below the largest object allowed, and the refusal falls on the variable x at column 18,
    // since only an object takes room on the stack. The size must be computed without visiting
    // each member, which is the reason for using a struct this large.
    EXPECT_EQ(refusalOf(script + "int main() { s40 x; }").text,
              "test.cpp:43:18: error: 'x' (a s40, 1099511627776 bytes) makes main hold more than "
              "4 MiB on the stack (its parameters, variables and temporaries counted together), "
              "the most the explorer runs: half the compiled program's 8 MiB stack");
}

// One brace more than the limit, opened and then closed again, so the text is balanced and the
// depth is its only fault. The parentheses of the constructor matter: they choose the form that
// repeats a character a number of times, where braces would make a list of characters.
TEST(ExplorerRefusals, ARefusedNestingLeavesTheDepthOfWhatFollows) {
    const std::string deep = std::string(explore::kMaxBlockNesting + 1, '{') +
                             std::string(explore::kMaxBlockNesting + 1, '}');
    const std::vector<explore::Diagnostic> refusals = refusalsOf(deep + "\n" + deep);
    // Stops the test if there are fewer than two, since front() and back() need an entry and have
    // to be two different ones for the checks to mean anything. The exact number is left open, and
    // the entries between the two are not looked at.
    ASSERT_GE(refusals.size(), 2U);
    // Column 101 is the 101st opening brace, the first past the limit of 100.
    EXPECT_EQ(refusals.front().text,
              "test.cpp:1:101: error: blocks and statements are nested more than 100 deep here");
    EXPECT_EQ(refusals.back().text,
              "test.cpp:2:101: error: blocks and statements are nested more than 100 deep here");
}

// Each operator and each pair of parentheses is one level, counted together,
// and the refusal is at the token that makes the level past the most.
TEST(ExplorerRefusals, OperatorsAndParenthesesAreLevelsOfOneNesting) {
    // Joins a piece to itself a number of times, and gives an empty string for 0. The pieces have
    // fixed lengths, which the expected columns below rely on: " + a" is 4 characters, "(a + " and
    // " + a)" are 5.
    const auto repeated = [](std::string_view piece, int times) {
        std::string text;
        for (int i = 0; i < times; ++i) {
            text += piece;
        }
        return text;
    };
    // The messages give this limit as 100. The counts and columns below are computed from it, but
    // the message checked at the end spells the number out. Half of it is used where a piece makes
    // two levels, which reaches the limit exactly only if it is even.
    const int most = explore::kMaxNesting;
    // A row of its own kind, as these cases compare a column computed from the limit rather than a
    // fixed text, and some of them must be accepted.
    struct Nesting {
        std::string script;
        // 0 is free to mean accepted because columns start at 1.
        int refusedAt;  // the column, or 0 if accepted
    };
    // Its length fixes the columns below: the expression after it starts at column 20. Declaring a
    // first also keeps the scripts free of any other refusal, so the nesting is the only rule at
    // work.
    const std::string declared = "int a = 1; int b = ";  // 19 columns
    // The cases come in pairs, one at the limit and one just past it. With a limit of 100, the
    // 101st " + a" has its + at 20 + 400 + 2 = 422, and the 101st parenthesis is at 20 + 100 =
    // 120. In "(a + " each piece makes two levels, so 50 pieces fill the limit and the 51st
    // parenthesis is at 20 + 250 = 270. In the left-nested case, 51 parentheses and an a come
    // first, and the 51st + is at 20 + 51 + 1 + 250 + 1 = 323. For the negations the 101st ! is at
    // 10 + 100 = 110.
    const Nesting cases[] = {
        // a + a + ... : the levels are known at each + in turn.
        {declared + "a" + repeated(" + a", most) + ";", 0},
        {declared + "a" + repeated(" + a", most + 1) + ";", 20 + 4 * most + 2},
        // ((...(a)...)): at the parenthesis past the most.
        {declared + repeated("(", most) + "a" + repeated(")", most) + ";", 0},
        {declared + repeated("(", most + 1) + "a" + repeated(")", most + 1) + ";", 20 + most},
        // (a + (a + ...)): a parenthesis and an operator each level.
        {declared + repeated("(a + ", most / 2) + "a" + repeated(")", most / 2) + ";", 0},
        {declared + repeated("(a + ", most / 2 + 1) + "a" + repeated(")", most / 2 + 1) + ";",
         20 + 5 * (most / 2)},
        // ((a + a) + a) ...: the levels above the left operand, at its +.
        {declared + repeated("(", most / 2) + "a" + repeated(" + a)", most / 2) + ";", 0},
        {declared + repeated("(", most / 2 + 1) + "a" + repeated(" + a)", most / 2 + 1) + ";",
         20 + (most / 2 + 1) + 1 + 5 * (most / 2) + 1},
        // !!...!true
        {"bool c = " + repeated("!", most) + "true;", 0},
        {"bool c = " + repeated("!", most + 1) + "true;", 10 + most},
    };
    // Each script is built from the limit, so it is printed with a failure; the source line would
    // not tell which case it was.
    for (const Nesting& nesting : cases) {
        // The two kinds of case need different checks, as an accepted script has no diagnostic to
        // compare.
        if (nesting.refusedAt == 0) {
            // Asks for results, not merely for the absence of a nesting refusal: the deepest
            // expression allowed must also run to its end within the run's own limits. For the
            // sum, a is 1, so 101 terms give 101 and no overflow gets in the way.
            EXPECT_TRUE(std::holds_alternative<explore::Results>(
                explore::run(nesting.script, "test.cpp", {})))
                << nesting.script;
            // Leaves the accepted case here, since the code below asks for a refusal and this
            // script has none.
            continue;
        }
        // Taken as a whole diagnostic, not just its text, so that the column can be compared as a
        // number. That spares the rows from putting a computed column into a string.
        const explore::Diagnostic refusal = refusalOf(nesting.script);
        // EXPECT leaves the message check below to run as well: a wrong column with the right
        // message points at the counting of levels, a wrong message at another rule stepping in
        // first.
        EXPECT_EQ(refusal.column, nesting.refusedAt) << nesting.script;
        // The message field holds the text without the file name, the position and the word error,
        // unlike the text field that the tables compare.
        EXPECT_EQ(refusal.message,
                  "this expression is nested more than 100 deep (each operator and each pair of "
                  "parentheses is a level)")
            << nesting.script;
    }
}

// A refusal deep in parentheses leaves their levels: the next statement has
// the whole budget.
TEST(ExplorerRefusals, ARefusedExpressionLeavesItsLevels) {
    // One less than the limit, 99, leaves room for one more level in the first script: the +
    // inside is the 100th, so the nesting itself is allowed and the refusal comes from the missing
    // operand. The conversion is for the string constructor, which takes a size.
    const auto count = static_cast<std::size_t>(explore::kMaxNesting - 1);
    // Fails at its deepest point, with 99 parentheses open, where the ) follows a + that still
    // needs its right operand. That is where levels would be lost if they were given back only on
    // the way out of an accepted expression.
    const std::string refused =
        "int a = " + std::string(count, '(') + "1 +" + std::string(count, ')') + ";\n";
    const std::string deepest =
        "int b = " + std::string(count + 1, '(') + "1" + std::string(count + 1, ')') + ";\n";
    // Both statements go in one script, as the levels of the first could reach the second only
    // within one run.
    const std::vector<explore::Diagnostic> refusals = refusalsOf(refused + deepest);
    ASSERT_EQ(refusals.size(), 1U);
    // The one refusal must belong to the broken statement, not to the deep one after it.
    EXPECT_EQ(refusals[0].line, 1);
    // The message has to be the syntax error. If it were the one about nesting, the first script
    // would not have left the expression in the way this test is about.
    EXPECT_EQ(refusals[0].message, "expected an expression, found ')'");
}

// Checks that a refusal does not end the checking: later statements are still read and their
// refusals added in the order of the source, until the most that are kept.
TEST(ExplorerRefusals, ReportEveryRefusalInOrderUpToTheMost) {
    const std::vector<explore::Diagnostic> three =
        refusalsOf("String a = 5;\nint i = \"x\";\nString b;\nb -= b;\n");
    // ASSERT, since the entries are read by index below. A fourth entry would mean that one fault
    // was reported twice or set off another.
    ASSERT_EQ(three.size(), 3U);
    // The line is enough here; the wording for a number given to a String is held by the first
    // table.
    EXPECT_EQ(three[0].line, 1);
    // Column 9 is the text literal, after the 8 characters of int i = and its space. The expected
    // wording names the type wanted and the kind of value found.
    EXPECT_EQ(three[1].text,
              "test.cpp:2:9: error: the initialiser after = must be a number, a character or a "
              "bool for an int, not a text literal");
    EXPECT_EQ(three[2].text, "test.cpp:4:3: error: String has no operator-=");
    // Syntax errors too, each statement on its own.
    const std::vector<explore::Diagnostic> syntax = refusalsOf("String a(;\nString b;\nb b;\n}");
    ASSERT_EQ(syntax.size(), 3U);
    // Only the lines of the first two are compared, so the wording of these syntax errors can
    // change without touching this test.
    EXPECT_EQ(syntax[0].line, 1);
    EXPECT_EQ(syntax[1].line, 3);
    // The closing brace has no opening one, and it is still reported although other statements
    // were refused before it.
    EXPECT_EQ(syntax[2].text, "test.cpp:4:1: error: this } closes no block");
    // Builds twice as many refused lines as are kept, so the cut falls well inside the list.
    std::string many;
    // Written in terms of the limit, so the test holds for another value of it as well.
    for (std::size_t i = 0; i < 2 * explore::kMaxDiagnostics; ++i) {
        many += "x" + std::to_string(i) + ";\n";
    }
    const std::vector<explore::Diagnostic> most = refusalsOf(many);
    // The list stops at the limit although as many faults again follow.
    EXPECT_EQ(most.size(), explore::kMaxDiagnostics);
    // With one refusal a line, the last one kept stands on the line whose number is the limit.
    // This shows that the first refusals are the ones kept and the later ones dropped. The
    // conversion is needed because lines are ints and the limit is a size.
    EXPECT_EQ(most.back().line, static_cast<int>(explore::kMaxDiagnostics));
}

TEST(ExplorerRefusals, NothingRunsBeforeTheWholeScriptIsChecked) {
    // The first statement would print, and the last is refused: nothing is shown.
    const explore::Outcome outcome =
        explore::run("std::cout << \"ran\";\nString a = 5;", "test.cpp", {});
    // The outcome is either a refusal or results, so finding a refusal means no results came with
    // it, not even for the statement that could have run. ASSERT stops the test here, as std::get
    // below throws if another alternative is held.
    ASSERT_TRUE(std::holds_alternative<explore::Refusal>(outcome));
    EXPECT_EQ(std::get<explore::Refusal>(outcome).first().line, 2);
}

// Takes the write over the character after the last one, reached by a subscript, by a variable
// index or through a reference. The rule looks at the value written as well as the place, so it
// can be decided only when the write happens.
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
        // Through a reference to the character, which keeps the index it was bound by.
        {"String a(\"abc\");\nchar& end = a[3];\nend = '\\0';\nend = 'y';",
         "4:5: error: this writes a character other than '\\0' over the String's terminator "
         "(index 3 of a String of length 3): printing it afterwards would read past its buffer, "
         "so it is refused; only '\\0' may be written there"},
        {"String e;\nchar& r = e[5];\n++r;",
         "3:1: error: this writes a character other than '\\0' over the String's terminator "
         "(index 5 of a String of length 0): printing it afterwards would read past its buffer, "
         "so it is refused; only '\\0' may be written there"},
        {"#include <traced_string/String.h>\nchar& at(String& s, int i) { return s[i]; }\nint "
         "main() "
         "{\n    String s(\"ab\");\n    at(s, 1) += 1;\n    at(s, 2) += 1;\n}",
         "6:14: error: this writes a character other than '\\0' over the String's terminator "
         "(index 2 of a String of length 2): printing it afterwards would read past its buffer, "
         "so it is refused; only '\\0' may be written there"},
    };
    // Compares these cases in a loop of its own, with the default options, so the run that keeps
    // records is the one checked here. The messages quote the index as the script gave it together
    // with the String's length at that moment, which ties each expected text to the values of the
    // run.
    for (const Refusal& refusal : cases) {
        EXPECT_EQ(refusalOf(refusal.script).text, std::string("test.cpp:") + refusal.text)
            << refusal.script;
    }
}

// Gathers the limits that concern a script as a whole, each with the smallest script that passes
// it. The script of spaces is one byte over 1048576 and has nothing else to refuse, and it is
// reported at 1:1, since its length belongs to no one place in it.
TEST(ExplorerRefusals, ScriptsTooLargeOrBinaryOrNestedTooDeeplyAreRefused) {
    EXPECT_EQ(refusalOf(std::string(explore::kMaxScriptBytes + 1, ' ')).text,
              "test.cpp:1:1: error: the script is longer than 1 MiB (1048576 bytes), the most "
              "supported: a lesson is shorter");
    EXPECT_EQ(refusalOf(std::string("String a;\n  a\0;", 15)).text,
              "test.cpp:2:4: error: the script holds a NUL byte: it is not C++ source text "
              "(write '\\0' in a literal for a 0 byte)");
    // Builds a chain of + on Strings, where the earlier nesting test uses ints. Here each + calls
    // String's operator and makes a temporary, so the accepted case also runs a hundred
    // concatenations.
    const auto sum = [](int operators) {
        std::string chain = "String a; a";
        for (int i = 0; i < operators; ++i) {
            chain += " + a";
        }
        return chain + ";";
    };
    // At the limit itself the script must run and give results, which fixes the bound from below;
    // the next check fixes it from above with a single operator more. Together they show that the
    // 101st level is the first one refused.
    EXPECT_TRUE(std::holds_alternative<explore::Results>(
        explore::run(sum(explore::kMaxNesting), "test.cpp", {})));
    // Compares the message without its position, as the columns are worked out in the nesting test
    // above.
    EXPECT_EQ(refusalOf(sum(explore::kMaxNesting + 1)).message,
              "this expression is nested more than 100 deep (each operator and each pair of "
              "parentheses is a level)");
    // Puts a String in the given number of parentheses. They change nothing about the value, so
    // the number of pairs is the only thing that can make the script refused.
    const auto parenthesised = [](int pairs) {
        // The count comes in as an int, like the limit, and the string constructor wants a size,
        // so it is converted once here and used for both sides. That also keeps the parentheses
        // balanced.
        const auto count = static_cast<std::size_t>(pairs);
        return "String a; " + std::string(count, '(') + "a" + std::string(count, ')') + ";";
    };
    // 100 pairs are accepted, and the deepest expression allowed is evaluated as well as read.
    EXPECT_TRUE(std::holds_alternative<explore::Results>(
        explore::run(parenthesised(explore::kMaxNesting), "test.cpp", {})));
    // One pair more gives the same message as one operator more, since both kinds of level are
    // counted against one limit.
    EXPECT_EQ(refusalOf(parenthesised(explore::kMaxNesting + 1)).message,
              "this expression is nested more than 100 deep (each operator and each pair of "
              "parentheses is a level)");
}

}  // namespace
