// SPDX-License-Identifier: MIT
// What the explorer runs: each script against the very same code compiled into
// this test, so that the compiler, not a second description of C++, says what
// the trace must be; then the costs, the order of the operands of +, the
// limits, and what a run leaves of std::cout.

#include <explore/explorer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <sstream>
#include <string>

#include "explored_lifetimes.h"
#include "ran_script.h"
#include "trace_difference.h"

namespace {

using explore::OperandOrder;

// A script and the same code as a function: `#__VA_ARGS__` is its text.
struct CompiledCase {
    // Shown as the test's parameter name once the generator below has reduced it to letters,
    // digits and underscores. Two names that differ only in punctuation would collide there, and
    // GoogleTest refuses duplicate parameter names.
    const char* name;
    // The preprocessor joins each run of white space, line breaks included, into one space outside
    // literals, so a script in the table is a single line however it is laid out here.
    const char* script;
    // A lambda that captures nothing converts to this plain pointer, so the code can rely on
    // nothing but its own locals and globals such as std::cout. That lets two different tests run
    // it, each from a fresh start.
    void (*code)();
};

// Variadic because braces do not protect commas from the preprocessor: `String a, b("b")` arrives
// as two arguments, and __VA_ARGS__ puts the comma back in both the text and the lambda. The #
// operator takes the tokens before macro expansion while the lambda gets them after it, so a macro
// used inside a case would read differently in the two.
#define COMPILED_CASE(name, ...)               \
    CompiledCase {                             \
        name, #__VA_ARGS__, [] { __VA_ARGS__ } \
    }

// None of these has a + whose operands both make traced calls, so the order
// the compiler of this test chose for them does not matter. One leaves values
// unused, as a learner may, of which the compilers warn.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-value"
const CompiledCase kCompiledCases[] = {
    COMPILED_CASE("the demonstration", String s1("aaa"); String s2("bbb"); s1 += s2;
                  std::cout << "s1+s2=" << s1 << std::endl;),
    COMPILED_CASE("a prvalue initialises a String directly", String b("b"); String c("cc");
                  String a = b + c; String d(b + c); String e{b + c}; String f = String(b);
                  String g{String{}}; String h = "text";),
    COMPILED_CASE("several declarators, each its own full expression", String a, b("b"),
                  c = b + "x", d(3);),
    COMPILED_CASE("a text converts to a temporary for =, += and +", String a; a = "text";
                  a += "more"; std::cout << a + "!" << std::endl;),
    COMPILED_CASE("self-assignment and self-append", String a("ab"); a = a; a += a;
                  std::cout << a << '\n';),
    COMPILED_CASE(
        "statements printing one after another, nothing traced between", std::cout << "a";
        std::cout << "b"; { std::cout << "c" << std::endl; }),
    COMPILED_CASE("temporaries die after the whole statement, newest first", String a("a");
                  String b("bb"); std::cout << a + b << "|" << b + a << std::endl; a + b;),
    COMPILED_CASE("const Strings read through the read-only subscript", const String c("ro");
                  String w("rw"); std::cout << c[0] << w[1] << '\n'; w[0] = c[1]; w[1] = w[0]; c[5];
                  w[9]; std::cout << w << c << std::endl;),
    COMPILED_CASE(
        "blocks destroy their Strings at }, newest first", String a("abc"); {
            // At the inner } d dies; then e is made, and the outer } destroys e, c and b in that
            // order. f is made after the block, so f goes before a at the end of the function.
            String b(a);
            String c = "x";
            {
                String d(3);
                // The length, 3, follows the String with no separator, while d is still alive; its
                // destruction is the next thing traced.
                std::cout << d << d.getLength();
            }
            String e;
        } String f;),
    COMPILED_CASE(
        "numbers, characters and lengths print as C++ prints them", String a(5);
        std::cout << a.getLength() << ' ' << a << 42 << 0 << 65535 << '\0' << 'x' << std::endl;),
    COMPILED_CASE("escapes, adjacent literals and a 0 byte inside a text",
                  String a("x"
                           "y\tz\\\"q\101\x41\0w");
                  std::cout << a << "\n"
                            << "a\0b"
                            << "\303\251" << std::endl;),
    COMPILED_CASE("a 0 byte may be written over the terminator, and inside", String a("abc");
                  a[3] = '\0'; a[1] = 0; std::cout << a << a.getLength() << std::endl; String e;
                  e[7] = '\0';),
    COMPILED_CASE("temporaries can be subscripted and measured", String a("ab"); (a + a)[0] = 'z';
                  std::cout << (a + a)[1] << (a + "c").getLength() << '\n';),
    COMPILED_CASE("both operands of a built-in operator run left first", String a("ab");
                  const String c("ab"); bool same = a[0] == c[0]; int sum = a[1] + c[1];
                  std::cout << same << sum << (a.getLength() == c.getLength()) << std::endl;),
    COMPILED_CASE("printing nothing before anything else", std::cout << ""
                                                                     << "\0x" << 'y';),
    COMPILED_CASE("empty statements and comments", ;; String a; /* a comment */;  // to the end
                  ),
    COMPILED_CASE("counts saturate at 65535", String big(65535); big += "x";
                  std::cout << big.getLength() << std::endl;),
    COMPILED_CASE("a temporary as a statement, and chained assignment", String("tmp"); String{};
                  String a("a"), b, c; a = b = c = "z"; (a = b) += c;
                  std::cout << a << b << c << std::endl;),
    COMPILED_CASE("scalars: arithmetic, comparison, logic, increments and printing", int i = 7;
                  int j = -i / 2 % 3; bool t = (i > j && !(i == 3)) || false; char c = 'a'; c += 2;
                  unsigned short u = 65535; ++u; int k = i++ + --j; k *= 3; k -= 1; int z{};
                  std::cout << i << ' ' << j << ' ' << t << c << u << k << z << std::endl;),
    COMPILED_CASE(
        "loops and conditions, with break and continue", String s; int n = 0;
        for (int i = 0; i < 6; ++i) {
            // s grows by "ab" when i is 0, 2, 3 and 4, giving lengths 2, 4, 6 and 8. Afterwards n
            // climbs to 3 in the while and falls to 1 in the do, so the output ends in
            // "abababab1".
            if (i == 1) {
                // Leaves before t is constructed, so this pass must trace neither a construction
                // nor a destruction of t.
                continue;
            }
            String t("ab");
            s += t;
            // A length of 6 does not pass the test, 8 does, so the loop stops at i == 4. The jump
            // happens with t alive, and t must still be destroyed on the way out.
            if (s.getLength() > 6) break;
        } while (n < 3) { ++n; } do { --n; } while (n > 1);
        std::cout << s << n << std::endl;),
    COMPILED_CASE(
        "s[i] and getLength() inside expressions", String s("abc"); const String c("xyz");
        int total = 0; for (unsigned short i = 0; i < s.getLength();
                            ++i) { total = total + s[i]; } char last = c[2];
        std::cout << total << last << (s.getLength() * 2) << std::endl;),
    COMPILED_CASE(
        "references and the lifetime of a temporary bound to one", String a("a"); String& r = a;
        r += "b"; const String& t = a + a; {
            // Binding to a const reference extends the temporary's life to the end of this block.
            // It was made before `after`, so it is destroyed following it, and not at the
            // semicolon here.
            const String& u = String("inner");
            String after;
            std::cout << u << after;
        } const String& l = "text";
        std::cout << a << t << l << std::endl;),
    COMPILED_CASE("?: gives an lvalue for two named Strings, a copy otherwise", String a("a");
                  String b("b"); bool first = true; (first ? a : b) += "!";
                  String c = first ? a : b; String d = !first ? a : String("new");
                  std::cout << a << b << c << d << std::endl;),
    COMPILED_CASE("values left unused: texts, ?: of texts, std::cout, a number, Strings",
                  String a("a");
                  bool b = true; "never"; b ? "x" : "y"; !b  ? "x"
                                                         : b ? "y"
                                                             : "z";
                  std::cout; 5; a; (a + a); "a"
                                            "b";
                  std::cout << a << std::endl;),
    COMPILED_CASE(
        "arrays: built in order, destroyed in reverse, missing ones default",
        String w[3] = {"x", "y"};
        String v[] = {"p", "q"}; int n[2] = {1};
        for (int i = 0; i < 3; ++i) { w[i] += v[i % 2]; } std::cout << w[2] << n[1];),
};
#pragma GCC diagnostic pop

// Holds no state of its own; it exists so that the three TEST_P bodies below each run once for
// every entry of kCompiledCases.
class CompiledCaseTest : public ::testing::TestWithParam<CompiledCase> {};

TEST_P(CompiledCaseTest, RunsAsTheCompiledCodeRuns) {
    const CompiledCase& one = GetParam();
    const explore::Results results = ranScript(one.script);
    // An empty string stands for equal traces, so a failure prints the described difference in
    // place of two long outputs. The compiled function runs here, within the test, and its output
    // is the expectation.
    const std::string difference = describeTraceDifference(results.raw, compiledOutput(one.code));
    EXPECT_EQ(difference, "") << one.script;
}

// Checks that the statement records partition the run: their outputs, joined in order, give the
// raw output with no gap, overlap or reordering, and their costs add up to the totals.
TEST_P(CompiledCaseTest, StatementsWriteTheWholeOutputBetweenThem) {
    const explore::Results results = ranScript(GetParam().script);
    std::string joined;
    // Must start from zero in all its counters, as the loop only adds to it.
    explore::Cost summed;
    for (const explore::StatementRun& statement : results.statements) {
        joined += explore::outputOf(results, statement);
        summed += explore::costOf(results, statement);
    }
    EXPECT_EQ(joined, results.raw);
    // What a statement's run prints is its own: no printed span reaches into
    // the next run, however near its print is.
    for (const explore::Span& printed : results.printed) {
        // Containment in a single statement's span is required, with equal bounds allowed. The
        // joined text above cannot show this, since a printed span crossing from one statement
        // into the next would leave the bytes themselves unchanged.
        EXPECT_TRUE(std::any_of(results.statements.begin(), results.statements.end(),
                                [&](const explore::StatementRun& statement) {
                                    return statement.output.begin <= printed.begin &&
                                           printed.end <= statement.output.end;
                                }))
            << "printed bytes " << printed.begin << " to " << printed.end << " span two runs";
    }
    // The counters are compared one at a time, so a mismatch names the counter that is off.
    EXPECT_EQ(summed.traceLines, results.totals.traceLines);
    EXPECT_EQ(summed.calls, results.totals.calls);
    EXPECT_EQ(summed.allocations, results.totals.allocations);
    EXPECT_EQ(summed.allocatedBytes, results.totals.allocatedBytes);
}

// The compiled code's Strings are told apart by their addresses, as the
// library's observer sees them: each line must act on the String of the same
// rank in the order of construction, copy elision and all.
TEST_P(CompiledCaseTest, TiesEachLineToTheStringTheCompiledCodeActsOn) {
    const CompiledCase& one = GetParam();
    const explore::Results results = attributedScript(one.script);
    // Comparing whole lists also catches a missing or extra line, not just one tied to the wrong
    // String.
    EXPECT_EQ(attributedLines(results), compiledLines(one.code)) << one.script;
}

// GoogleTest accepts only letters, digits and underscores in a parameter name, so the readable
// case names are converted. For example "s[i] and getLength() inside expressions" becomes
// s_i_and_getLength_inside_expressions.
INSTANTIATE_TEST_SUITE_P(Scripts, CompiledCaseTest, ::testing::ValuesIn(kCompiledCases),
                         [](const ::testing::TestParamInfo<CompiledCase>& parameter) {
                             std::string name;
                             for (const char c : std::string(parameter.param.name)) {
                                 // The cast matters because std::isalnum is undefined for a
                                 // negative value, which a plain char may hold.
                                 if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
                                     name += c;
                                 } else if (!name.empty() && name.back() != '_') {
                                     // A run of other characters yields one underscore, and none
                                     // is put at the front: the name starting with "?:" begins at
                                     // "gives". A trailing one can remain, as in the case whose
                                     // name ends in "and +".
                                     name += '_';
                                 }
                             }
                             return name;
                         });

TEST(ExplorerExamples, TheDemonstrationPrintsTheRecordedOutput) {
    // The macro must expand to a string literal, as the file name is appended by joining adjacent
    // literals.
    const std::string script = fileContents(EXPLORE_EXAMPLES "/01-demonstration.cpp");
    EXPECT_EQ(describeTraceDifference(ranScript(script).raw, fileContents(EXPLORE_DEMO_OUTPUT)),
              "");
}

// Reads one counter of a cost, using the enumerator's own value as the index. It does no range
// check, so the operation must be one that the counter array has a place for.
std::uint64_t calls(const explore::Cost& cost, String::Operation operation) {
    return cost.calls[static_cast<std::size_t>(operation)];
}

TEST(ExplorerCosts, CountEachStatementsCallsAndAllocations) {
    const explore::Results results = ranScript(
        "String s1(\"aaa\");\nString s2(\"bbb\");\ns1 += s2;\n"
        "std::cout << \"s1+s2=\" << s1 << std::endl;\n");
    // Four statements and the script's end. ASSERT, not EXPECT, since the indexing below would run
    // past the end of a shorter list.
    ASSERT_EQ(results.statements.size(), 5U);
    const explore::Cost append = explore::costOf(results, results.statements[2]);
    // The six kinds of call checked below account for all of these lines: 1 + 1 + 7 + 9 + 1 + 1 =
    // 20.
    EXPECT_EQ(append.traceLines, 20U);
    EXPECT_EQ(calls(append, String::Operation::kAppend), 1U);
    EXPECT_EQ(calls(append, String::Operation::kLengthConstructor), 1U);
    EXPECT_EQ(calls(append, String::Operation::kSubscript), 7U);
    EXPECT_EQ(calls(append, String::Operation::kConstSubscript), 9U);
    EXPECT_EQ(calls(append, String::Operation::kAssignment), 1U);
    EXPECT_EQ(calls(append, String::Operation::kDestructor), 1U);
    EXPECT_EQ(append.allocations, 2U);  // the working String, then s1's new buffer
    // Both buffers hold the six characters of "aaabbb" and a terminator, so 7 + 7 = 14.
    EXPECT_EQ(append.allocatedBytes, 14U);
    // Printing text and a String through std::cout writes output but no trace line, so this
    // statement's cost stays at zero.
    EXPECT_EQ(results.statements[3].cost.traceLines, 0U);
    EXPECT_EQ(results.statements[4].kind, explore::StatementKind::kScriptEnd);
    EXPECT_EQ(
        calls(explore::costOf(results, results.statements[4]), String::Operation::kDestructor), 2U);
    // Two constructions, the 20 lines of the append and two destructions at the end.
    EXPECT_EQ(results.totals.traceLines, 24U);  // and one printed line
    EXPECT_EQ(results.totals.allocations, 4U);
    // The two three-character texts take 4 bytes each with their terminators, and the append adds
    // 14: 4 + 4 + 14 = 22. The allocation count goes the same way, 1 + 1 + 2.
    EXPECT_EQ(results.totals.allocatedBytes, 22U);
}

// The calls of the classes' operations that the first run in main of the
// statement at `line` makes, as the cost line lists them.
std::string classCallsOf(const explore::Results& results, int line) {
    for (const explore::StatementRun& statement : results.statements) {
        // A callRecord of 0 keeps to main itself, so a statement inside a called constructor
        // cannot be picked by its line alone.
        if (statement.line == line && statement.callRecord == 0) {
            std::string listed;
            for (const explore::ClassCalls& made : explore::costOf(results, statement).classCalls) {
                listed += (listed.empty() ? "" : ", ") + std::string(made.className) + " " +
                          std::string(explore::classOperationName(made.operation)) + " " +
                          std::to_string(made.calls);
            }
            // Returning inside the loop is what makes this the first run. The string is empty when
            // the statement made no such calls, which is a valid answer.
            return listed;
        }
    }
    // The failure has to be recorded here, because the empty string returned next equals what some
    // cases expect and would let a wrong line number pass.
    ADD_FAILURE() << "no statement of main at line " << line;
    return "";
}

TEST(ExplorerCosts, CountTheCallsOfTheClassesOperationsAtEveryLevel) {
    const explore::Results results = ranScript(R"(#include <traced_string/String.h>
#include <utility>
struct Track {
    String title;
    Track(const String& t) : title(t) {}
    Track(const Track& other) : title(other.title) {}
    Track(Track&& other) : title(other.title) {}
};
struct Song { Track track; };
struct Album { Track track; ~Album() {} };
struct Pair { String a; String b; };
struct Box { Pair items[3]; };
struct Point { int x; int y; };
int main() {
    Song song{Track("one")};
    Song moved = std::move(song);
    Album album{Track("two")};
    Album copied = std::move(album);
    Box box;
    Box copy = box;
    copy = box;
    Point p{1, 2};
    Point q = p;
    bool flag = false;
    bool taken = flag && Track("x").title.getLength() > 0;
    {
        Pair pair;
    }
}
)");
    struct Case {
        int line;
        const char* calls;
    };
    const Case cases[] = {
        {15, "Track constructor 1"},  // a constructor of the program's, and the aggregate's none
        // The moves C++ writes, member by member; a destructor declared takes
        // them away, so that the copies run.
        {16, "Song move constructor 1, Track move constructor 1"},
        {18, "Album copy constructor 1, Track copy constructor 1"},
        // An array's elements, each a call, in one instruction.
        {19, "Box default constructor 1, Pair default constructor 3"},
        {20, "Box copy constructor 1, Pair copy constructor 3"},
        {21, "Box copy assignment 1, Pair copy assignment 3"},
        {23, ""},  // a class of scalars alone does nothing to count
        {25, ""},  // a temporary never made is never destroyed
        {28, "Pair destructor 1"},
    };
    for (const Case& expected : cases) {
        EXPECT_EQ(classCallsOf(results, expected.line), expected.calls) << "line " << expected.line;
    }
    std::uint64_t pairCopies = 0;
    for (const explore::ClassCalls& made : results.totals.classCalls) {
        pairCopies +=
            made.className == "Pair" && made.operation == explore::ClassOperation::kCopyConstructor
                ? made.calls
                : 0;
    }
    EXPECT_EQ(pairCopies, 3U);
    std::ostringstream annotated;
    explore::writeAnnotated(annotated, results);
    // The calls of the program's classes are listed even for a statement that writes no trace
    // lines, so such a statement does not look free of work.
    EXPECT_NE(
        annotated.str().find("no trace lines (Song move constructor 1, Track move constructor 1)"),
        std::string::npos);
    // The same statement in JSON: the order of the entries is the order listed above, and the keys
    // inside an entry come as calls, class, operation.
    EXPECT_NE(explore::toJson(results).find(
                  R"("classCalls":[{"calls":1,"class":"Song","operation":"move constructor"},)"
                  R"({"calls":1,"class":"Track","operation":"move constructor"}])"),
              std::string::npos);
}

// What new and new[] allocate is counted with the compiled program's sizes
// (checked against operator new replaced in a compiled copy: 9 allocations,
// 115 bytes in all), what new made is named by its new-expression, and what
// nothing deletes is noted, never destroyed.
TEST(ExplorerHeap, CountsNamesAndNotesWhatNewMakes) {
    const explore::Results results = attributedScript(R"(#include <traced_string/String.h>
struct Node { String name; int n = 0; };
struct Pod { int a; int b; };
int main() {
    String* s = new String("ab");
    int* n = new int(5);
    Node* node = new Node{String("x"), 1};
    Pod* pods = new Pod[3];
    String* many = new String[2];
    delete s;
    delete n;
    delete[] pods;
    delete[] many;
    int unused = node->n;
}
)");
    struct Case {
        int line;
        std::uint64_t allocations;
        // Written as sums of their parts: a String takes 16 bytes, its buffer the text and a
        // terminator, and a Node 24, that is 16 for the String and 4 for the int, padded to a
        // multiple of 8.
        std::uint64_t bytes;
    };
    const Case cases[] = {
        {5, 2, 16 + 3},          // the String, then its buffer
        {6, 1, 4},               // an int
        {7, 2, 24 + 2},          // a Node, then its String's buffer
        {8, 1, 3 * 8},           // Pods, which no destructor needs counted
        {9, 3, 2 * 16 + 8 + 2},  // Strings and their count, then each one's buffer
    };
    for (const Case& expected : cases) {
        const auto run = std::find_if(results.statements.begin(), results.statements.end(),
                                      [&](const explore::StatementRun& statement) {
                                          return statement.line == expected.line;
                                      });
        // Stops the test before an end iterator is dereferenced just below.
        ASSERT_NE(run, results.statements.end()) << "line " << expected.line;
        const explore::Cost cost = explore::costOf(results, *run);
        EXPECT_EQ(cost.allocations, expected.allocations) << "line " << expected.line;
        EXPECT_EQ(cost.allocatedBytes, expected.bytes) << "line " << expected.line;
    }
    EXPECT_EQ(results.totals.allocations, 9U);
    // The five cases added up: 19 + 4 + 26 + 24 + 42 = 115, so the deletes and the last statement
    // allocate nothing.
    EXPECT_EQ(results.totals.allocatedBytes, 115U);
    std::vector<std::string> labels;
    for (const explore::TracedObject& object : results.objects) {
        // An object that was not destroyed gets a suffix, so one list checks names, order and fate
        // together. The int and the Pods are absent because they hold no Strings.
        labels.push_back(explore::labelOf(results, object) +
                         (object.destroyed == explore::kNotDestroyed ? " (never destroyed)" : ""));
    }
    EXPECT_EQ(labels, (std::vector<std::string>{
                          "new String(\"ab\") (5:17)",
                          "new Node{String(\"x\"), 1} (7:18).name (never destroyed)",
                          "new String[2] (9:20)[0]",
                          "new String[2] (9:20)[1]",
                      }));
    // The String of the Node never deleted is never destroyed, which only
    // what new made may be: three destructions are written, none after main.
    EXPECT_EQ(lifetimes::faultOf(results), "");
    const std::string_view destructor = String::traceText(String::Operation::kDestructor);
    std::size_t destructions = 0;
    // Counts by searching the raw text, which works because this script prints nothing itself.
    // Starting again at `at + 1` finds the next occurrence and lets the loop end at npos.
    for (std::size_t at = results.raw.find(destructor); at != std::string::npos;
         at = results.raw.find(destructor, at + 1)) {
        ++destructions;
    }
    // One for the String behind s and two for the elements of many.
    EXPECT_EQ(destructions, 3U);
    // Shows that the check on lifetimes can fail: in this copy the Node's String, second in the
    // labels above, passes for a declared variable, and a declared variable left undestroyed must
    // be reported as a fault.
    explore::Results asIfDeclared = results;
    asIfDeclared.objects[1].kind = explore::ObjectKind::kNamed;
    EXPECT_NE(lifetimes::faultOf(asIfDeclared), "");
    // One leak for the Node; the String inside it is not listed as a second one.
    ASSERT_EQ(results.leaks.size(), 1U);
    EXPECT_EQ(results.leaks[0].line, 7);
    EXPECT_EQ(results.leaks[0].column, 18);
    std::ostringstream annotated;
    explore::writeAnnotated(annotated, results);
    EXPECT_NE(annotated.str().find("! never deleted: new Node{String(\"x\"), 1} (7:18) is never "
                                   "destroyed, as nothing deletes it (a leak)"),
              std::string::npos);
}

TEST(ExplorerCosts, PrintedTextIsNeverTakenForATraceLine) {
    std::string text(String::traceText(String::Operation::kTextConstructor));
    text.pop_back();  // its '\n', written as an escape in the script
    const explore::Results results = ranScript("std::cout << \"" + text + "\\n\";");
    // The output is byte for byte what a constructor would have traced, yet the count below must
    // be 0, so trace lines have to be counted by where they come from and not by how they read.
    EXPECT_EQ(results.raw, String::traceText(String::Operation::kTextConstructor));
    EXPECT_EQ(results.totals.traceLines, 0U);
}

TEST(ExplorerCosts, BlockEndsAndTheScriptEndAreStatementsOfTheirOwn) {
    const explore::Results results = ranScript("String a;\n{\n  String b;\n}\n");
    // The two declarations, the block's } and the script's end; the opening { is no statement of
    // its own. Both ends exist to carry the cost of the destructors that run there.
    ASSERT_EQ(results.statements.size(), 4U);
    EXPECT_EQ(results.statements[2].kind, explore::StatementKind::kBlockEnd);
    EXPECT_EQ(results.statements[2].source, "}");
    EXPECT_EQ(results.statements[2].line, 4);
    EXPECT_EQ(results.statements[2].cost.traceLines, 1U);
    EXPECT_EQ(results.statements[3].kind, explore::StatementKind::kScriptEnd);
    EXPECT_EQ(results.statements[3].line, 5);
    EXPECT_EQ(results.statements[3].cost.traceLines, 1U);
}

TEST(ExplorerCosts, AnEmptyScriptRunsAndWritesNothing) {
    for (const char* script : {"", "  \n", "// only a comment\n", "/* and\n this */"}) {
        const explore::Results results = ranScript(script);
        EXPECT_EQ(results.raw, "") << script;
        // Even a script with nothing to run keeps its end as a statement, so the list is not
        // empty.
        ASSERT_EQ(results.statements.size(), 1U) << script;
        EXPECT_EQ(results.statements[0].kind, explore::StatementKind::kScriptEnd);
    }
}

// Scripts and whether one statement, the last but the script's end, writes a
// different trace in the other order of the operands of +.
struct OrderCase {
    const char* script;
    // Two operands that make calls are not enough: their traces must also differ. (a + b) + (b +
    // a) counts as dependent for lengths 1 and 2, but not when both lengths are 2, as the two
    // halves then write the same lines.
    bool dependsOnOrder;
};

const OrderCase kOrderCases[] = {
    {"String a(\"a\"), b(\"b\"); std::cout << a + b + \"yz\";", true},
    {"String a(\"a\"), b(\"bb\"); (a + b) + (b + a);", true},
    {"String a(\"a\"), b(\"b\"); String c = a + b + \"yz\";", true},
    {"String a(\"a\"); a = (a + a) + String(\"q\");", true},
    // Both operands make calls, but the same ones, in either order.
    {"String a = String(\"ab\") + \"cd\";", false},
    {"String a(\"ab\"), b(\"cd\"); (a + b) + (b + a);", false},
    // The same in a loop, whose order is checked before anything is written.
    {"for (int i = 0; i < 2; ++i) { std::cout << String(\"t\") + String(\"u\"); }", false},
    // Only one operand makes calls.
    {"String a(\"a\"), b(\"b\"); a + b + b;", false},
    {"String a(\"a\"); a + \"b\";", false},
};

// Runs each script in both orders and requires three things to agree with the table: the note in
// either run, and whether the two raw outputs really differ.
TEST(ExplorerOrder, NotesExactlyTheStatementsWhoseTraceDependsOnTheOrder) {
    for (const OrderCase& one : kOrderCases) {
        const explore::Results leftFirst = ranScript(one.script, OperandOrder::kLeftFirst);
        const explore::Results rightFirst = ranScript(one.script, OperandOrder::kRightFirst);
        ASSERT_GE(leftFirst.statements.size(), 2U) << one.script;
        // The last entry is the script's end, so the statement of interest is one before it. The
        // assertion above keeps this unsigned subtraction from wrapping round.
        const std::size_t last = leftFirst.statements.size() - 2;
        EXPECT_EQ(leftFirst.statements[last].orderDependent, one.dependsOnOrder) << one.script;
        EXPECT_EQ(rightFirst.statements[last].orderDependent, one.dependsOnOrder) << one.script;
        EXPECT_EQ(leftFirst.raw != rightFirst.raw, one.dependsOnOrder) << one.script;
        // The statements leading up to it must carry no note, so that a script marked throughout
        // would not pass.
        for (std::size_t i = 0; i < last; ++i) {
            EXPECT_FALSE(leftFirst.statements[i].orderDependent) << one.script;
        }
    }
}

TEST(ExplorerOrder, RightFirstConvertsTheRightOperandFirst) {
    // The expression parses as (a + "b") + "c". Right first, "c" is converted, then "b", and only
    // then does the inner + run: text, text, concatenation. Left first, the concatenation would
    // come before the second conversion.
    const explore::Results results =
        ranScript("String a(\"a\"); a + \"b\" + \"c\";", OperandOrder::kRightFirst);
    ASSERT_EQ(results.statements.size(), 3U);
    const std::string_view trace = explore::outputOf(results, results.statements[1]);
    // "c" is converted before the left operand, a + "b", runs at all.
    const std::string textThenPlus =
        std::string(String::traceText(String::Operation::kTextConstructor)) +
        std::string(String::traceText(String::Operation::kTextConstructor)) +
        std::string(String::traceText(String::Operation::kConcatenation));
    EXPECT_EQ(trace.substr(0, textThenPlus.size()), textThenPlus);
    EXPECT_NE(explore::orderNote(OperandOrder::kRightFirst).find("followed g++ (right first)"),
              std::string::npos);
}

TEST(ExplorerLimits, RefuseTooMuchOutputAndTooMuchHeld) {
    explore::Options small;
    small.maxOutputBytes = 1000;
    const explore::Diagnostic output =
        refusalOf("String a(\"0123456789\");\na += a;\na += a;\na += a;\n", small);
    EXPECT_EQ(output.text,
              "test.cpp:2:3: error: the script writes more than 1000 bytes of output, more than "
              "the explorer shows; it is refused rather than shown in part");
    explore::Options held;
    // Two lengths of 50 make exactly 100, which is not more than the limit. With their terminators
    // the buffers take 51 + 51 = 102, so a alone fits and the declaration of b, at 2:8, is
    // refused.
    held.maxHeldBytes = 100;
    EXPECT_EQ(refusalOf("String a(50);\nString b(50);\n", held).text,
              "test.cpp:2:8: error: the Strings alive here hold more than 100 bytes at once, "
              "more than the explorer allows");
}

// A void function's end checks the output its locals' destructors wrote: the
// refusal is at its }, not at the statement of the caller, with records and
// without.
TEST(ExplorerLimits, RefuseTooMuchOutputAtAVoidFunctionsEnd) {
    const std::string script =
        "#include <traced_string/String.h>\nvoid f() {\n    String t(\"ab\");\n}\n"
        "int main() {\n    f();\n}\n";
    explore::Options recorded;
    recorded.maxOutputBytes =
        String::traceText(String::Operation::kTextConstructor).size();  // t's making only
    explore::Options raw = recorded;
    // Turns off the statement records, so the second run shows that the limit is checked at the
    // function's end without relying on them.
    raw.statements = false;
    const std::string expected = "test.cpp:4:1: error: the script writes more than " +
                                 std::to_string(recorded.maxOutputBytes) +
                                 " bytes of output, more than the explorer shows; it is refused "
                                 "rather than shown in part";
    EXPECT_EQ(refusalOf(script, recorded).text, expected);
    EXPECT_EQ(refusalOf(script, raw).text, expected);
}

TEST(ExplorerCout, IsRestoredAndItsFormattingDoesNotLeakIn) {
    // Saved before anything touches std::cout, so the pointer can be compared after both a run
    // that finishes and one that is refused.
    std::streambuf* const original = std::cout.rdbuf();
    const std::ios_base::fmtflags flags = std::cout.flags();
    std::cout << std::hex;
    // With std::hex leaking into the run this would read "a ff".
    EXPECT_EQ(ranScript("std::cout << 10 << ' ' << 255;").raw, "10 255");
    EXPECT_TRUE((std::cout.flags() & std::ios_base::hex) != 0);
    // Index 1 is the place of the terminator in a String of length 1, and writing anything but a 0
    // byte there is refused. The run thus ends early, and the next check shows that std::cout gets
    // its own buffer back on that path as well.
    refusalOf("String a(\"x\"); a[1] = 'y';");
    EXPECT_EQ(std::cout.rdbuf(), original);
    // Undoes the std::hex set above, which would otherwise change how later tests in this process
    // print numbers.
    std::cout.flags(flags);
}

}  // namespace
