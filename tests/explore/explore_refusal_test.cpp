// SPDX-License-Identifier: MIT
// Every refusal, with the message and the place it gives: a table of scripts,
// each refused by one rule.

#include <explore/explorer.h>
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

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
    {"string s;",
     "1:1: error: unknown type 'string': the subset's types are String, int, bool, char, "
     "unsigned short and the structs a program defines"},
    {"std::string s;", "1:6: error: std::string is not supported: the subset's strings are String"},
    {"#include <string>",
     "1:1: error: write a whole program (#include lines, then int main() { ... }) to use "
     "#include: a script without main is main's body, with <traced_string/String.h> and "
     "<iostream> already included"},
    {"const int x;", "1:11: error: a const int must be initialised"},
    {"String a, *b;", "1:11: error: pointers are not supported: use a reference (String& a)"},
    {"String a = {\"x\"};",
     "1:12: error: String a = {...} is not supported: write String "
     "a{...} or String a = ..."},
    {"String a(\"x\", 2);",
     "1:15: error: String has no constructor taking two arguments: it "
     "has String(), String(\"text\"), String(n) and String(other)"},
    {"String a; a -= a;", "1:13: error: String has no operator-="},
    {"String a; a == a;", "1:13: error: String has no operator==: compare characters, or lengths"},
    {"String a; -a;", "1:11: error: unary '-' takes a number, not a String"},
    {"String a; a.size();",
     "1:13: error: 'size' is not supported after '.': of String's "
     "members, the subset calls getLength()"},
    {"String a; a.getLength(1);", "1:23: error: getLength() takes no arguments"},
    {"String a; a(1);", "1:11: error: 'a' is a variable, not a function: it cannot be called"},
    {"String a; a = {\"x\"};",
     "1:15: error: a braced list on the right of '=' is not "
     "supported"},
    {"x::y;",
     "1:2: error: qualified names other than std::cout and std::endl are not "
     "supported"},
    {"String a; a = nullptr;",
     "1:15: error: 'nullptr' is not supported here: a script holds declarations, "
     "expressions, blocks, if, while, do, for, break, continue and return"},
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
     "1:21: error: only Strings, structs, scalars and characters of Strings can be assigned "
     "to"},
    {"String a; a[0] = a;",
     "1:18: error: the right operand of = must be a number, a character or a bool for a "
     "char, not a String"},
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
    {"String a; std::cout << (a += a);",
     "1:27: error: std::cout << prints Strings, texts, numbers, characters and bools, not "
     "nothing (void)"},
    {"String a; (a + a) = a;",
     "1:14: error: a temporary String cannot be assigned to in the "
     "subset: only named Strings can"},
};

// Whole programs, functions, references, scalars, structs and arrays.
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
     "2:24: error: pointers are not supported: use a reference (String& a)"},
    {"#include <traced_string/String.h>\nString g;\nint main() {}",
     "2:8: error: variables outside functions are not supported: declare them in main or in a "
     "function"},
    {"#include <traced_string/String.h>\nusing std::string;\nint main() {}",
     "2:12: error: using std::string is not supported: the subset has using std::cout, using "
     "std::endl and using namespace std"},
    {"#include <traced_string/String.h>\nnamespace n {}\nint main() {}",
     "2:1: error: namespaces are not supported: define functions and structs at the top of the "
     "program"},
    {"#include <traced_string/String.h>\nint main() { struct P { int a; }; }",
     "2:14: error: 'struct' is supported only at the top of a program, outside functions"},
    {"#include <traced_string/String.h>\nstruct P { String a; void f(); };\nint main() {}",
     "2:28: error: member functions are not supported: a struct holds data members; write a free "
     "function taking the struct"},
    {"#include <traced_string/String.h>\nstruct P { String a = \"x\"; };\nint main() {}",
     "2:21: error: default member initialisers are not supported: initialise the members where the "
     "struct is declared"},
    {"#include <traced_string/String.h>\nstruct P { String& a; };\nint main() {}",
     "2:18: error: members that are references or pointers are not supported"},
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

const Refusal kFunctionAndReferenceRefusals[] = {
    {"#include <traced_string/String.h>\nvoid f(int a);\nvoid f(String a);\nint main() {}",
     "3:6: error: overloaded functions are not supported: 'f' is already declared with other "
     "parameters or another result"},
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
    {"#include <traced_string/String.h>\nvoid f(String a = \"x\") {}\nint main() {}",
     "2:17: error: default arguments are not supported"},
    {"#include <traced_string/String.h>\nvoid f(String a[]) {}\nint main() {}",
     "2:16: error: array parameters are not supported: C++ passes a pointer to the first element; "
     "wrap the array in a struct"},
    {"#include <traced_string/String.h>\nusing namespace std;\nString move(const String& s) { "
     "return s; }\nint main() {}",
     "3:8: error: 'move' is also a name of the standard library, which using namespace std makes "
     "visible here: a call could find either; choose another name"},
};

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
     "1:15: error: range-based for loops are not supported: count with an int"},
    {"if (String a = \"x\") {}",
     "1:5: error: a declaration as a condition is not supported: declare it before"},
    {"else {}", "1:1: error: this else follows no if"},
    {"String a; a.length;",
     "1:12: error: 'length' is not supported after '.': of String's members, the subset calls "
     "getLength()"},
    {"char c{300};", "1:8: error: 300 does not fit a char: characters from 0 to 255 are supported"},
    {"int i = 5; unsigned short u{i};",
     "1:29: error: narrowing conversion of an int to unsigned short inside braces"},
    {"String a; String b{a.getLength() - 1};",
     "1:34: error: narrowing conversion of an int to unsigned short inside braces: write "
     "String(n), or make n an unsigned short"},
};

const Refusal kRefusedWhileRunning[] = {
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
     "statement run is a step, and each member or element of a struct or an array made, copied, "
     "assigned or destroyed; a loop without end?); it is refused rather than shown in part"},
    {"for (int i = 0; i < 333000; ++i) { int a[4096]; }",
     "1:36: error: this run takes more than 1000000 steps, the most the explorer runs (each "
     "statement run is a step, and each member or element of a struct or an array made, copied, "
     "assigned or destroyed; a loop without end?); it is refused rather than shown in part"},
    {"#include <traced_string/String.h>\nstruct M { char c[4096]; };\nstruct B { M m[64]; };\nint "
     "main() { B a; B b; a = b; a = b; }",
     "4:31: error: this run takes more than 1000000 steps, the most the explorer runs (each "
     "statement run is a step, and each member or element of a struct or an array made, copied, "
     "assigned or destroyed; a loop without end?); it is refused rather than shown in part"},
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
};

void expectRefusals(const Refusal* begin, const Refusal* end) {
    for (const Refusal* refusal = begin; refusal != end; ++refusal) {
        EXPECT_EQ(refusalOf(refusal->script).text, std::string("test.cpp:") + refusal->text)
            << refusal->script;
    }
}

// A number too large for its place is quoted as the script writes it, however
// large: not as its value in some base, nor cut to what a word holds.
TEST(ExplorerRefusals, ANumberThatDoesNotFitIsQuotedAsWritten) {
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
    expectRefusals(std::begin(cases), std::end(cases));
}

TEST(ExplorerRefusals, EachRuleRefusesBeforeRunningWithItsMessage) {
    expectRefusals(std::begin(kBeforeRunning), std::end(kBeforeRunning));
}

TEST(ExplorerRefusals, WholeProgramsFunctionsAndStatementsRefuseWhatCxxRejects) {
    expectRefusals(std::begin(kWholeProgramRefusals), std::end(kWholeProgramRefusals));
    expectRefusals(std::begin(kFunctionAndReferenceRefusals),
                   std::end(kFunctionAndReferenceRefusals));
    expectRefusals(std::begin(kStatementRefusals), std::end(kStatementRefusals));
}

TEST(ExplorerRefusals, UndefinedBehaviourAndTheLimitsAreRefusedWhereTheyHappen) {
    expectRefusals(std::begin(kRefusedWhileRunning), std::end(kRefusedWhileRunning));
}

TEST(ExplorerRefusals, ARefusedNestingLeavesTheDepthOfWhatFollows) {
    const std::string deep = std::string(explore::kMaxBlockNesting + 1, '{') +
                             std::string(explore::kMaxBlockNesting + 1, '}');
    const std::vector<explore::Diagnostic> refusals = refusalsOf(deep + "\n" + deep);
    ASSERT_GE(refusals.size(), 2U);
    EXPECT_EQ(refusals.front().text,
              "test.cpp:1:101: error: blocks and statements are nested more than 100 deep here");
    EXPECT_EQ(refusals.back().text,
              "test.cpp:2:101: error: blocks and statements are nested more than 100 deep here");
}

// Each operator and each pair of parentheses is one level, counted together,
// and the refusal is at the token that makes the level past the most.
TEST(ExplorerRefusals, OperatorsAndParenthesesAreLevelsOfOneNesting) {
    const auto repeated = [](std::string_view piece, int times) {
        std::string text;
        for (int i = 0; i < times; ++i) {
            text += piece;
        }
        return text;
    };
    const int most = explore::kMaxNesting;
    struct Nesting {
        std::string script;
        int refusedAt;  // the column, or 0 if accepted
    };
    const std::string declared = "int a = 1; int b = ";  // 19 columns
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
    for (const Nesting& nesting : cases) {
        if (nesting.refusedAt == 0) {
            EXPECT_TRUE(std::holds_alternative<explore::Results>(
                explore::run(nesting.script, "test.cpp", {})))
                << nesting.script;
            continue;
        }
        const explore::Diagnostic refusal = refusalOf(nesting.script);
        EXPECT_EQ(refusal.column, nesting.refusedAt) << nesting.script;
        EXPECT_EQ(refusal.message,
                  "this expression is nested more than 100 deep (each operator and each pair of "
                  "parentheses is a level)")
            << nesting.script;
    }
}

// A refusal deep in parentheses leaves their levels: the next statement has
// the whole budget.
TEST(ExplorerRefusals, ARefusedExpressionLeavesItsLevels) {
    const auto count = static_cast<std::size_t>(explore::kMaxNesting - 1);
    const std::string refused =
        "int a = " + std::string(count, '(') + "1 +" + std::string(count, ')') + ";\n";
    const std::string deepest =
        "int b = " + std::string(count + 1, '(') + "1" + std::string(count + 1, ')') + ";\n";
    const std::vector<explore::Diagnostic> refusals = refusalsOf(refused + deepest);
    ASSERT_EQ(refusals.size(), 1U);
    EXPECT_EQ(refusals[0].line, 1);
    EXPECT_EQ(refusals[0].message, "expected an expression, found ')'");
}

TEST(ExplorerRefusals, ReportEveryRefusalInOrderUpToTheMost) {
    const std::vector<explore::Diagnostic> three =
        refusalsOf("String a = 5;\nint i = \"x\";\nString b;\nb -= b;\n");
    ASSERT_EQ(three.size(), 3U);
    EXPECT_EQ(three[0].line, 1);
    EXPECT_EQ(three[1].text,
              "test.cpp:2:9: error: the initialiser after = must be a number, a character or a "
              "bool for an int, not a text literal");
    EXPECT_EQ(three[2].text, "test.cpp:4:3: error: String has no operator-=");
    // Syntax errors too, each statement on its own.
    const std::vector<explore::Diagnostic> syntax = refusalsOf("String a(;\nString b;\nb b;\n}");
    ASSERT_EQ(syntax.size(), 3U);
    EXPECT_EQ(syntax[0].line, 1);
    EXPECT_EQ(syntax[1].line, 3);
    EXPECT_EQ(syntax[2].text, "test.cpp:4:1: error: this } closes no block");
    std::string many;
    for (std::size_t i = 0; i < 2 * explore::kMaxDiagnostics; ++i) {
        many += "x" + std::to_string(i) + ";\n";
    }
    const std::vector<explore::Diagnostic> most = refusalsOf(many);
    EXPECT_EQ(most.size(), explore::kMaxDiagnostics);
    EXPECT_EQ(most.back().line, static_cast<int>(explore::kMaxDiagnostics));
}

TEST(ExplorerRefusals, NothingRunsBeforeTheWholeScriptIsChecked) {
    // The first statement would print, and the last is refused: nothing is shown.
    const explore::Outcome outcome =
        explore::run("std::cout << \"ran\";\nString a = 5;", "test.cpp", {});
    ASSERT_TRUE(std::holds_alternative<explore::Refusal>(outcome));
    EXPECT_EQ(std::get<explore::Refusal>(outcome).first().line, 2);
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
