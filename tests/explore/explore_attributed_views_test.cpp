// SPDX-License-Identifier: MIT
// The views that name the String of each trace line: the labels, the annotated
// view with its labels and glosses, and the lifelines.

#include <explore/explorer.h>
#include <explore/views/operations.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "hand_run.h"
#include "ran_script.h"

namespace {

using explore::ObjectKind;
using Op = String::Operation;

// The trace text of `operation`, without its line break.
std::string t(Op operation) {
    const std::string_view text = String::traceText(operation);
    // Returned as a std::string, not a view, because the tests join it to literals with +.
    return std::string(text.substr(0, text.size() - 1));
}

// `expected` with each {heading} ({text}, {+=}: the summary's column headings)
// replaced by the trace text of its operation, without the line break.
std::string withTraceTexts(std::string expected) {
    // The position in kOperations is cast to the operation, so the table must keep the order of
    // String::Operation.
    for (std::size_t i = 0; i < explore::kOperations.size(); ++i) {
        // The braces are part of the marker, which keeps headings that contain one another apart:
        // {=} is not found inside {+=}, nor {[]} inside {[]c}.
        const std::string marker = "{" + std::string(explore::kOperations[i].heading) + "}";
        const std::string text = t(static_cast<Op>(i));
        // The search goes on after the text just put in, so a trace text that held its own marker
        // could not make the loop run for ever.
        for (std::size_t at = expected.find(marker); at != std::string::npos;
             at = expected.find(marker, at + text.size())) {
            expected.replace(at, marker.size(), text);
        }
    }
    return expected;
}

// An exception from writeAnnotated passes through to the caller, which the tests of mismatched
// attribution rely on.
std::string annotated(const explore::Results& results, explore::Gloss gloss) {
    std::ostringstream out;
    explore::writeAnnotated(out, results, gloss);
    return out.str();
}

// As with annotated, a std::logic_error from the view reaches the test.
std::string lifelines(const explore::Results& results) {
    std::ostringstream out;
    explore::writeLifelines(out, results);
    return out.str();
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A break at the end of the text gives no extra empty line, while blank lines within it are
    // kept.
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The demonstration's own code, from the examples.
std::string demonstration() {
    return fileContents(std::string(EXPLORE_EXAMPLES) + "/01-demonstration.cpp");
}

// A temporary made and destroyed within one statement, printed between.
constexpr char kTemporary[] = "String a(\"x\");\nstd::cout << String(\"hi\") << a;\n";
constexpr char kByValue[] =
    "#include <traced_string/String.h>\n"
    "#include <iostream>\n"
    "void show(String s) { std::cout << s; }\n"
    "int main() {\n"
    "    String a(\"x\");\n"
    "    show(a);\n"
    "}\n";
// The assignment reads one element and writes another, so its two trace lines must name different
// Strings of the same array.
constexpr char kArray[] = "String w[2] = {\"a\", \"b\"};\nw[1] = w[0];\n";
constexpr char kLoop[] =
    "String s;\n"
    "for (int i = 0; i < 2; ++i) {\n"
    "    s += \"a\";\n"
    "}\n";

TEST(ExplorerLabels, NameEachStringByItsNameOrTheExpressionThatMadeIt) {
    // The positions in the expected labels are counted in this text, so any edit before an
    // expression moves them. In the fifth line String("z") starts at column 23 counted in
    // characters, and would be at 25 counted in bytes, as each of the two é takes two.
    HandRun run(
        "String s1(\"x\"), s2(\"y\");\n"
        "s1 += s2;\n"
        "String b = s1 +\n"
        "    s2;\n"
        "std::cout << \"\xc3\xa9t\xc3\xa9\" << String(\"z\");\n"
        "std::cout << String(\"a text of more than forty characters, cut\");\n"
        "String c = String(\"\x1b[1m\");\n");
    struct Case {
        ObjectKind kind;
        const char* name;
        const char* madeBy;  // the script's text, or null
        const char* label;
    };
    // A name is used as it stands, with or without a range. The others are named by the text of
    // the expression, cut after 40 characters: String(" is 8 of them and "a text of more than
    // forty charac" the other 32, then come three dots. A temporary also has its line and column,
    // which a working String does not.
    const Case cases[] = {
        {ObjectKind::kNamed, "s1", nullptr, "s1"},
        {ObjectKind::kParameter, "s", nullptr, "s"},
        {ObjectKind::kMember, "p.name", nullptr, "p.name"},
        {ObjectKind::kElement, "w[1]", nullptr, "w[1]"},
        {ObjectKind::kInternal, "", "s1 += s2", "working String of s1 += s2"},
        // Over two lines: one line, the break and the indentation made one space.
        {ObjectKind::kInternal, "", "s1 +\n    s2", "working String of s1 + s2"},
        {ObjectKind::kTemporary, "", "s1 +\n    s2", "temporary s1 + s2 (3:12)"},
        // Columns count characters: "été" is three, written in five bytes.
        {ObjectKind::kTemporary, "", "String(\"z\")", "temporary String(\"z\") (5:23)"},
        {ObjectKind::kTemporary, "", "String(\"a text of more than forty characters, cut\")",
         "temporary String(\"a text of more than forty charac... (6:14)"},
        // Controls are kept: the views escape them.
        {ObjectKind::kTemporary, "", "String(\"\x1b[1m\")", "temporary String(\"\x1b[1m\") (7:12)"},
    };
    // The Strings are added in the order of the cases, so that objects[i] below belongs to
    // cases[i]. A case without an expression gets an empty range.
    for (const Case& c : cases) {
        const explore::SourceRange madeBy =
            c.madeBy != nullptr ? run.rangeOf(c.madeBy) : explore::SourceRange{};
        run.string(c.kind, c.name, madeBy);
    }
    const explore::Results results = run.results();
    const explore::Labels labels(results);
    // The label is asked for in both ways, by the function and by the Labels object built once for
    // the whole run, and the two must agree.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(explore::labelOf(results, results.objects[i]), cases[i].label) << i;
        EXPECT_EQ(labels(results.objects[i]), cases[i].label) << i;
    }
}

// A String with no text to show is named by where it is: a parameter its
// function leaves unnamed, or an expression the script does not hold.
TEST(ExplorerLabels, NameAStringWithoutTextByWhereItIs) {
    HandRun run("void f(String) {}\n");
    run.string(ObjectKind::kParameter, "");
    run.string(ObjectKind::kTemporary, "", {9, 1, 9, 4});
    run.string(ObjectKind::kInternal, "", {1, 3, 1, 1});  // its end before its start
    explore::Results results = run.results();
    // The position of the declaration is filled in by hand, as the calls above do not give it.
    // Column 8 is where the type starts in "void f(String) {}", there being no name to point at.
    results.objects[0].declaredLine = 1;
    results.objects[0].declaredColumn = 8;
    EXPECT_EQ(explore::labelOf(results, results.objects[0]), "unnamed parameter (1:8)");
    EXPECT_EQ(explore::labelOf(results, results.objects[1]), "temporary (9:1)");
    EXPECT_EQ(explore::labelOf(results, results.objects[2]), "working String of ");
}

// One case of a view: `name` appears in the failure message, `script` is run, and `expected` is
// the whole text of the view, compared character by character.
struct Shown {
    const char* name;
    std::string script;
    std::string expected;
};

// The costs can be worked out from the texts: a String of n characters allocates n + 1 bytes, so
// "x" takes 2 and "hi" takes 3. In the demonstration s1 += s2 makes two allocations of 7 bytes,
// one for the working String of six characters and one for the copy assigned to s1, which gives
// the 14 in its summary.
TEST(ExplorerAnnotated, NamesTheStringBesideEachTraceLineAndGlossesIt) {
    // What the script prints stands among the trace lines where it was written: "hix" comes after
    // the temporary is made and before it is destroyed at the end of the statement. The elements
    // of the array are destroyed in reverse order, w[1] first.
    const std::vector<Shown> plain = {
        {"a temporary in one statement", kTemporary, withTraceTexts(R"--(  1 | String a("x");
    |   {text}  a
    = 1 trace line (text constructor 1); 1 allocation, 2 bytes
  2 | std::cout << String("hi") << a;
    |   {text}         temporary String("hi") (2:14)
    > hix
    |   {dtor}  temporary String("hi") (2:14)
    = 2 trace lines (text constructor 1, destructor 1); 1 allocation, 3 bytes
  3 | (end of script)
    |   {dtor}  a
    = 1 trace line (destructor 1); no allocations
)--")},
        {"an array", kArray, withTraceTexts(R"--(  1 | String w[2] = {"a", "b"};
    |   {text}  w[0]
    |   {text}  w[1]
    = 2 trace lines (text constructor 2); 2 allocations, 4 bytes
  2 | w[1] = w[0];
    |   {=}     w[1]
    |   {[]c}  w[0]
    = 2 trace lines (operator[] const 1, operator= 1); 1 allocation, 2 bytes
  3 | (end of script)
    |   {dtor}  w[1]
    |   {dtor}  w[0]
    = 2 trace lines (destructor 2); no allocations
)--")},
    };
    for (const Shown& shown : plain) {
        EXPECT_EQ(annotated(attributedScript(shown.script), explore::Gloss::kOff), shown.expected)
            << shown.name;
    }
    // The first script is the one already shown without glosses, so the two expectations differ
    // only by the text after each label. In the demonstration the labels of s1 += s2 are padded to
    // 26 characters, the length of "working String of s1 += s2", so that its glosses start in one
    // column.
    const std::vector<Shown> glossed = {
        {"a temporary in one statement", kTemporary, withTraceTexts(R"--(  1 | String a("x");
    |   {text}  a  text constructor: from a text such as "abc"
    = 1 trace line (text constructor 1); 1 allocation, 2 bytes
  2 | std::cout << String("hi") << a;
    |   {text}         temporary String("hi") (2:14)  text constructor: from a text such as "abc"
    > hix
    |   {dtor}  temporary String("hi") (2:14)  destructor: the String ends, its characters freed
    = 2 trace lines (text constructor 1, destructor 1); 1 allocation, 3 bytes
  3 | (end of script)
    |   {dtor}  a  destructor: the String ends, its characters freed
    = 1 trace line (destructor 1); no allocations
)--")},
        {"the demonstration", demonstration(), withTraceTexts(R"--(  3 | String s1("aaa");
    |   {text}  s1  text constructor: from a text such as "abc"
    = 1 trace line (text constructor 1); 1 allocation, 4 bytes
  4 | String s2("bbb");
    |   {text}  s2  text constructor: from a text such as "abc"
    = 1 trace line (text constructor 1); 1 allocation, 4 bytes
  5 | s1 += s2;
    |   {+=}                 s1                          append: s += t adds t to the end of s
    |   {len}  working String of s1 += s2  length constructor: n zero characters
    |   {[]}                    working String of s1 += s2  writable subscript: s[i] on a String not const
    |   {[]}                    working String of s1 += s2  writable subscript: s[i] on a String not const
    |   {[]}                    working String of s1 += s2  writable subscript: s[i] on a String not const
    |   {[]c}               s2                          read-only subscript: s[i] on a const String or const&
    |   {[]}                    working String of s1 += s2  writable subscript: s[i] on a String not const
    |   {[]c}               s2                          read-only subscript: s[i] on a const String or const&
    |   {[]}                    working String of s1 += s2  writable subscript: s[i] on a String not const
    |   {[]c}               s2                          read-only subscript: s[i] on a const String or const&
    |   {[]}                    working String of s1 += s2  writable subscript: s[i] on a String not const
    |   {[]}                    working String of s1 += s2  writable subscript: s[i] on a String not const
    |   {=}                  s1                          assignment: s = t copies t into s
    |   {[]c}               working String of s1 += s2  read-only subscript: s[i] on a const String or const&
    |   {[]c}               working String of s1 += s2  read-only subscript: s[i] on a const String or const&
    |   {[]c}               working String of s1 += s2  read-only subscript: s[i] on a const String or const&
    |   {[]c}               working String of s1 += s2  read-only subscript: s[i] on a const String or const&
    |   {[]c}               working String of s1 += s2  read-only subscript: s[i] on a const String or const&
    |   {[]c}               working String of s1 += s2  read-only subscript: s[i] on a const String or const&
    |   {dtor}                   working String of s1 += s2  destructor: the String ends, its characters freed
    = 20 trace lines (length constructor 1, destructor 1, operator[] 7, operator[] const 9, operator= 1, operator+= 1); 2 allocations, 14 bytes
  6 | std::cout << "s1+s2=" << s1 << std::endl;
    > s1+s2=aaabbb
    = no trace lines; no allocations
  7 | (end of script)
    |   {dtor}  s2  destructor: the String ends, its characters freed
    |   {dtor}  s1  destructor: the String ends, its characters freed
    = 2 trace lines (destructor 2); no allocations
)--")},
    };
    for (const Shown& shown : glossed) {
        EXPECT_EQ(annotated(attributedScript(shown.script), explore::Gloss::kOn), shown.expected)
            << shown.name;
    }
}

// The labels are padded to the widest in the statement, up to 30 characters:
// a longer one pushes its own gloss only.
TEST(ExplorerAnnotated, AlignsTheLabelsWithinAStatementUpToAWidth) {
    // The run is put together by hand, so it has exactly the lines traced here: no allocations are
    // counted, and no end of script follows in which s would be destroyed.
    HandRun run("String s(\"a\");\ns = String(\"a long text to make the label long\");\n");
    const int s = run.string(ObjectKind::kNamed, "s");
    run.statement(1, "String s(\"a\");").trace(Op::kTextConstructor, s);
    // The label made from this range is far wider than 30 characters, even with its expression cut
    // after 40.
    const int temporary = run.string(ObjectKind::kTemporary, "",
                                     run.rangeOf("String(\"a long text to make the label long\")"));
    run.statement(2, "s = String(\"a long text to make the label long\");")
        .trace(Op::kTextConstructor, temporary)
        .trace(Op::kAssignment, s)
        .trace(Op::kDestructor, temporary);
    // The label "s" is padded to 30 characters and followed by two spaces, so 31 spaces stand
    // before its gloss. The long labels are followed by their glosses after two spaces, and do not
    // push the gloss of s out to their own width.
    const std::string expected = withTraceTexts(R"--(  1 | String s("a");
    |   {text}  s  text constructor: from a text such as "abc"
    = 1 trace line (text constructor 1); no allocations
  2 | s = String("a long text to make the label long");
    |   {text}          temporary String("a long text to make the label lo... (2:5)  text constructor: from a text such as "abc"
    |   {=}  s                               assignment: s = t copies t into s
    |   {dtor}   temporary String("a long text to make the label lo... (2:5)  destructor: the String ends, its characters freed
    = 3 trace lines (text constructor 1, destructor 1, operator= 1); no allocations
)--");
    EXPECT_EQ(annotated(run.results(), explore::Gloss::kOn), expected);
}

TEST(ExplorerAnnotated, GlossesARunWithoutAttribution) {
    // The empty options leave attribution off. The outcome is kept in a variable because `results`
    // refers into it.
    explore::Outcome outcome = explore::run("String a(\"x\");\na += a;\n", "test.cpp", {});
    const auto& results = std::get<explore::Results>(outcome);
    const std::string shown = annotated(results, explore::Gloss::kOn);
    // Without labels the gloss follows the trace text itself, padded to the widest in the
    // statement. The append's text is 15 characters shorter than the length constructor's, hence
    // 17 spaces before its gloss and 2 before the other.
    EXPECT_NE(shown.find("  2 | a += a;\n"
                         "    |   " +
                         t(Op::kAppend) +
                         "                 append: s += t adds t to the end of s\n"
                         "    |   " +
                         t(Op::kLengthConstructor) + "  length constructor: n zero characters\n"),
              std::string::npos)
        << shown;
    // The summaries write "text constructor 1", with no colon, so "constructor:" is a sign of a
    // gloss.
    EXPECT_EQ(annotated(results, explore::Gloss::kOff).find("constructor:"), std::string::npos);
}

TEST(ExplorerAnnotated, KeepsTheLaterRunsOfALoopFoldedWithTheirStrings) {
    // A thousand iterations, of which the view lists three and folds the rest into one line.
    const explore::Results results = attributedScript(
        "String s;\n"
        "for (int i = 0; i < 1000; ++i) {\n"
        "    s += \"a\";\n"
        "}\n");
    const std::string shown = annotated(results, explore::Gloss::kOff);
    // The number is 3 * 997 + 1: the condition, the body and ++i for each of the iterations 4 to
    // 1000, then the last condition, which ends the loop.
    EXPECT_NE(
        shown.find("    ~ 2992 more statement runs in later iterations, folded (from line 2)\n"),
        std::string::npos)
        << shown;
    EXPECT_EQ(shown.find("[iteration 4]"), std::string::npos);
    // Counts the trace lines that are written out. Each iteration has two more than the one
    // before, as s is one character longer: one more writable subscript to fill the working String
    // and one more read-only subscript to copy it.
    std::size_t traceLines = 0;
    for (const std::string& line : linesOf(shown)) {
        // A trace line starts with these eight characters. The source lines, the output, the
        // summaries and the line about folding start otherwise and are passed over.
        if (line.substr(0, 8) != "    |   ") {
            continue;
        }
        ++traceLines;
        // A trace line must end in the label of s, or hold that of the temporary made from "a" or
        // of the working String. The length is checked first because the subtraction would wrap
        // round on a shorter line.
        const bool named =
            line.size() > 3 && (line.substr(line.size() - 3) == "  s" ||
                                line.find("  temporary \"a\" (3:10)") != std::string::npos ||
                                line.find("  working String of s += \"a\"") != std::string::npos);
        EXPECT_TRUE(named) << line;
    }
    // The first three runs of s += "a" write 10, 12 and 14 lines; s is made and destroyed.
    EXPECT_EQ(traceLines, 1 + 10 + 12 + 14 + 1);
}

// Later iterations of loops within calls within loops, left by break and
// continue, and a do-while: the stretches the annotated view folds.
constexpr char kLaterIterations[] = R"(#include <traced_string/String.h>
#include <iostream>
String twice(const String& s) {
    String t = s + s;
    for (int k = 0; k < 5; ++k) {
        String u("u");
    }
    return t;
}
int main() {
    String s("a");
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < i; ++j) {
            if (j == 4) {
                break;
            }
            s += "b";
        }
        if (i == 4) {
            continue;
        }
        String t = twice(s);
        std::cout << t.getLength() << std::endl;
    }
    int n = 0;
    do {
        String d("d");
        ++n;
    } while (n < 7);
}
)";

// Results made in a later iteration, returned from within it: the copy of a
// parameter, a sum, and named locals returned without a copy (a String and a
// struct's) outlive the stretch folded, in the caller, named as before.
constexpr char kReturnedFromALaterIteration[] = R"(#include <traced_string/String.h>
#include <iostream>
struct Tag {
    String text;
    int n;
};
String make() {
    for (int i = 0;; ++i) {
        String r("r");
        if (i == 5) {
            return r;
        }
    }
}
Tag tagged() {
    for (int i = 0;; ++i) {
        Tag t{"t", i};
        if (i == 4) {
            return t;
        }
    }
}
String pick(String p) {
    for (int i = 0; i < 10; ++i) {
        if (i == 5) {
            return p;
        }
    }
    return p;
}
String joined(const String& a) {
    for (int i = 0; i < 10; ++i) {
        if (i == 7) {
            return a + a;
        }
    }
    return a;
}
int main() {
    String a("a");
    String b = pick(a);
    std::cout << b << joined(b) << std::endl;
    for (int i = 0; i < 5; ++i) {
        String c = pick(joined(a));
    }
    String m = make();
    Tag t = tagged();
    std::cout << m << t.text << t.n << std::endl;
}
)";

// The annotated view of a run whose later iterations were folded as it ran
// is that of the run listing each of them.
TEST(ExplorerAnnotated, WritesTheSameOfLaterIterationsFoldedAsTheyRan) {
    // The loop of kLoop runs twice, fewer than the three iterations the view lists, so it stands
    // for a script with no later iterations. The examples and constructs add whatever loops they
    // hold.
    std::vector<std::string> scripts = {kLaterIterations, kReturnedFromALaterIteration, kLoop};
    for (const std::filesystem::path& path : exampleAndConstructScripts()) {
        scripts.push_back(fileContents(path.string()));
    }
    int folded = 0;
    for (const std::string& script : scripts) {
        // Both orders are run because the order of the operands changes the order of the trace
        // lines, and so what a folded stretch contains.
        for (const auto order :
             {explore::OperandOrder::kLeftFirst, explore::OperandOrder::kRightFirst}) {
            explore::Options options;
            options.order = order;
            options.attribution = true;
            const explore::Outcome listed = explore::run(script, "test.cpp", options);
            // Set after the first run, so that the two runs differ in this option alone.
            options.foldLaterIterations = true;
            const explore::Outcome gathered = explore::run(script, "test.cpp", options);
            const auto& each = std::get<explore::Results>(listed);
            const auto& stretches = std::get<explore::Results>(gathered);
            // A run that folded something has fewer statements than the one listing each. The
            // count is checked at the end because, if nothing had been folded, the views would be
            // equal without showing anything about folding.
            folded += stretches.statements.size() < each.statements.size() ? 1 : 0;
            for (const auto gloss : {explore::Gloss::kOff, explore::Gloss::kOn}) {
                EXPECT_EQ(annotated(stretches, gloss), annotated(each, gloss)) << script;
            }
        }
    }
    EXPECT_GE(folded, 8);  // the scripts with later iterations, in both orders
}

TEST(ExplorerAnnotated, RaisesAnErrorOnAttributionThatDoesNotMatchTheOutput) {
    // Each case below spoils one thing in a good result. The results are made afresh when a
    // different thing is to be spoiled, so that an earlier change cannot be what raises the error.
    explore::Results results = attributedScript(demonstration());
    // Lines count from 0: the first two are the text constructors of s1 and s2, and the third is
    // the operator+= that starts s1 += s2.
    results.lines[2].operation = Op::kConcatenation;  // it is operator+=
    EXPECT_THROW(annotated(results, explore::Gloss::kOff), std::logic_error);
    results = attributedScript(demonstration());
    // The output now holds one trace line more than the list, which both views must notice.
    results.lines.pop_back();
    EXPECT_THROW(annotated(results, explore::Gloss::kOff), std::logic_error);
    EXPECT_THROW(lifelines(results), std::logic_error);
    results = attributedScript(demonstration());
    // The objects are numbered from 0, so their count is the first number that names none of them.
    results.lines[0].object = static_cast<int>(results.objects.size());
    EXPECT_THROW(lifelines(results), std::logic_error);
    // The last statement's lines said to start one later and be one fewer:
    // its output holds one line more than Results::lines has from there.
    results = attributedScript(demonstration());
    ++results.statements.back().firstLine;
    --results.statements.back().cost.traceLines;
    EXPECT_THROW(annotated(results, explore::Gloss::kOff), std::logic_error);
    EXPECT_THROW(lifelines(results), std::logic_error);
}

// Each row marks one String, the one its trace line acts on, and draws a bar for the others alive
// at that point. A String with a name heads its own column, while temporaries and working Strings
// get a number that is explained above the table, since their labels are too long for a heading.
// The trace numbers run on from one statement to the next.
TEST(ExplorerLifelines, DrawEachStringFromItsConstructionToItsDestruction) {
    const std::vector<Shown> cases = {
        {"the demonstration: s1, s2 and the working String of s1 += s2", demonstration(),
         R"--(marks: + constructed, * called, x destroyed, | alive
#1: working String of s1 += s2
trace  operation            s1 s2 #1
line 3: String s1("aaa");
    1  text constructor     +
line 4: String s2("bbb");
    2  text constructor     |  +
line 5: s1 += s2;
    3  operator+=           *  |
    4  length constructor   |  |  +
    5  operator[]           |  |  *
    6  operator[]           |  |  *
    7  operator[]           |  |  *
    8  operator[] const     |  *  |
    9  operator[]           |  |  *
   10  operator[] const     |  *  |
   11  operator[]           |  |  *
   12  operator[] const     |  *  |
   13  operator[]           |  |  *
   14  operator[]           |  |  *
   15  operator=            *  |  |
   16  operator[] const     |  |  *
   17  operator[] const     |  |  *
   18  operator[] const     |  |  *
   19  operator[] const     |  |  *
   20  operator[] const     |  |  *
   21  operator[] const     |  |  *
   22  destructor           |  |  x
line 6: std::cout << "s1+s2=" << s1 << std::endl;
       > s1+s2=aaabbb
line 7: (end of script)
   23  destructor           |  x
   24  destructor           x
)--"},
        {"a temporary made and destroyed in one statement, printed between", kTemporary,
         R"--(marks: + constructed, * called, x destroyed, | alive
#1: temporary String("hi") (2:14)
trace  operation            a #1
line 1: String a("x");
    1  text constructor     +
line 2: std::cout << String("hi") << a;
    2  text constructor     | +
       > hix
    3  destructor           | x
line 3: (end of script)
    4  destructor           x
)--"},
        {"a parameter, in the call and back", kByValue,
         R"--(marks: + constructed, * called, x destroyed, | alive
trace  operation            a s
line 5: String a("x");
    1  text constructor     +
line 6: show(a);
    2  copy constructor     | +
    3  operator[] const     * |
line 3: std::cout << s;   [in show, called from line 6]
       > x
line 6: (back from the call) show(a);
    4  destructor           | x
line 7: }
    5  destructor           x
)--"},
        {"an array's elements", kArray,
         R"--(marks: + constructed, * called, x destroyed, | alive
trace  operation            w[0] w[1]
line 1: String w[2] = {"a", "b"};
    1  text constructor     +
    2  text constructor     |    +
line 2: w[1] = w[0];
    3  operator=            |    *
    4  operator[] const     *    |
line 3: (end of script)
    5  destructor           |    x
    6  destructor           x
)--"},
        {"a loop: each run's temporary and working String take the last run's columns", kLoop,
         R"--(marks: + constructed, * called, x destroyed, | alive
#1: temporary "a" (3:10)
#2: working String of s += "a"
trace  operation            s #1 #2
line 1: String s;
    1  default constructor  +
line 3: s += "a";   [iteration 1]
    2  text constructor     | +
    3  operator+=           * |
    4  length constructor   | |  +
    5  operator[] const     | *  |
    6  operator[]           | |  *
    7  operator[]           | |  *
    8  operator=            * |  |
    9  operator[] const     | |  *
   10  destructor           | |  x
   11  destructor           | x
line 3: s += "a";   [iteration 2]
   12  text constructor     | +
   13  operator+=           * |
   14  length constructor   | |  +
   15  operator[]           | |  *
   16  operator[] const     | *  |
   17  operator[]           | |  *
   18  operator[]           | |  *
   19  operator=            * |  |
   20  operator[] const     | |  *
   21  operator[] const     | |  *
   22  destructor           | |  x
   23  destructor           | x
line 5: (end of script)
   24  destructor           x
)--"},
        {"the member of a temporary of a class and of a function's result: a lane each",
         R"--(#include <traced_string/String.h>
struct Card {
    String name;
    Card(const String& n) : name(n) {}
};
Card make() { return Card(String("m")); }
int main() {
    Card(String("t"));
    make();
}
)--",
         R"--(marks: + constructed, * called, x destroyed, | alive
#1: temporary String("t") (8:10)
#2: temporary Card(String("t")) (8:5).name
#3: temporary String("m") (6:27)
#4: temporary make() (9:5).name
trace  operation            #1 #2 #3 #4
line 8: Card(String("t"));
    1  text constructor     +
line 4: Card(const String& n) : name(n)   [in Card, called from line 8]
    2  copy constructor     |  +
    3  operator[] const     *  |
line 8: (back from the call) Card(String("t"));
    4  destructor           |  x
    5  destructor           x
line 6: return Card(String("m"));   [in make, called from line 9]
    6  text constructor           +
line 4: Card(const String& n) : name(n)   [in Card, called from line 6]
    7  copy constructor           |  +
    8  operator[] const           *  |
line 6: (back from the call) return Card(String("m"));   [in make, called from line 9]
    9  destructor                 x  |
line 9: (back from the call) make();
   10  destructor                    x
)--"},
    };
    // The scripts run with attribution, as the lifelines need to know the String behind each trace
    // line.
    for (const Shown& shown : cases) {
        EXPECT_EQ(lifelines(attributedScript(shown.script)), shown.expected) << shown.name;
    }
}

// Thirty Strings alive do not fit in kLifelinesWidth: the Strings that the
// rows of a section do not act on are folded, and the header says how many.
TEST(ExplorerLifelines, FoldTheStringsThatDoNothingWhenTheLiveOnesDoNotFit) {
    // The Strings are empty, so the append has no character of w[3] to read. That is why w[3] is
    // not acted on and gets no column in the section of that statement.
    const explore::Results results = attributedScript("String w[30];\nw[2] += w[3];\n");
    const std::vector<std::string> shown = linesOf(lifelines(results));
    std::vector<std::string> headers;
    std::size_t rows = 0;
    for (const std::string& line : shown) {
        EXPECT_LE(line.size(), explore::kLifelinesWidth) << line;
        // A row is a line whose first character after the padding is a digit. The cast is needed
        // because isdigit is undefined for a negative char.
        if (line.find_first_not_of(' ') != std::string::npos &&
            std::isdigit(static_cast<unsigned char>(line[line.find_first_not_of(' ')]))) {
            ++rows;
            // The columns of Strings start after 28 characters: 5 for the number, 2 spaces, 19 for
            // the operation and 2 more spaces. They are cut off before looking for marks because
            // the names of operations hold the same characters, such as the x of "text
            // constructor" and the + of "operator+=".
            const std::string cells = line.substr(28);
            // The first and the last mark are at the same place when the row has a single one.
            EXPECT_EQ(cells.find_first_of("+*x"), cells.find_last_of("+*x"))
                << "one mark: " << line;
        } else if (line.substr(0, 5) != "line ") {
            headers.push_back(line);
        }
    }
    // Folding hides columns and never rows: there are 65, from 30 constructors, the 5 lines of the
    // append and 30 destructors.
    EXPECT_EQ(rows, results.lines.size());
    // The statement that acts on w[2] gets a section of its own, the others folded.
    const std::vector<std::string> expected =
        linesOf(R"--(marks: + constructed, * called, x destroyed, | alive
trace  operation            w[0] w[1] w[2] w[3] w[4] w[5] w[6] w[7] w[8] w[9] w[10] w[11] w[12]
folded: 13 more Strings alive, not acted on in the rows below
trace  operation            w[13] w[14] w[15] w[16] w[17] w[18] w[19] w[20] w[21] w[22] w[23] w[24]
folded: 25 more Strings alive, not acted on in the rows below
trace  operation            w[25] w[26] w[27] w[28] w[29]
folded: 29 more Strings alive, not acted on in the rows below
#1: working String of w[2] += w[3]
trace  operation            w[2] #1
folded: 18 more Strings alive, not acted on in the rows below
trace  operation            w[18] w[19] w[20] w[21] w[22] w[23] w[24] w[25] w[26] w[27] w[28] w[29]
folded: 6 more Strings alive, not acted on in the rows below
trace  operation            w[6] w[7] w[8] w[9] w[10] w[11] w[12] w[13] w[14] w[15] w[16] w[17]
trace  operation            w[0] w[1] w[2] w[3] w[4] w[5]
)--");
    // The columns and the folded count of a section add up to the Strings alive when it starts.
    // For the append, w[2] and 29 folded make 30, and the working String comes on top. As the
    // array is destroyed, 12 columns and 18 folded make 30, then 12 and 6 make the 18 left, and
    // the last 6 fit with none folded.
    EXPECT_EQ(headers, expected);
    const std::string shownText = lifelines(results);
    // The numbers start at 31 because the constructors of the array took 1 to 30. The last line
    // belongs to the next section, whose heading would follow it.
    EXPECT_NE(shownText.find(R"--(trace  operation            w[2] #1
line 2: w[2] += w[3];
   31  operator+=           *
   32  length constructor   |    +
   33  operator[]           |    *
   34  operator=            *    |
   35  destructor           |    x
folded: 18 more Strings alive, not acted on in the rows below
)--"),
              std::string::npos)
        << shownText;
}

TEST(ExplorerLifelines, EscapeTheControlsOfALabel) {
    // The script holds real escape characters, both in the text of an expression, which goes into
    // a label, and in what it prints.
    const explore::Results results =
        attributedScript("std::cout << String(\"\x1b[1m\") << \"\x1b\";\n");
    const std::string shown = lifelines(results);
    // Here the backslash is doubled, so the view must show the four characters \x1b in place of
    // the control itself.
    EXPECT_NE(shown.find("#1: temporary String(\"\\x1b[1m\") (1:14)\n"), std::string::npos)
        << shown;
    EXPECT_NE(shown.find("       > \\x1b[1m\\x1b\n"), std::string::npos) << shown;
    // No raw escape character may be left anywhere in the view, as a terminal would take it for
    // the start of a command and not show it.
    EXPECT_EQ(shown.find('\x1b'), std::string::npos);
}

TEST(ExplorerLifelines, NeedARunWithAttributionAndShowNothingForAnEmptyScript) {
    // The same demonstration as above, run without attribution, so the view has no Strings to draw
    // and must raise an error, not leave the columns out.
    explore::Outcome outcome = explore::run(demonstration(), "test.cpp", {});
    EXPECT_THROW(lifelines(std::get<explore::Results>(outcome)), std::logic_error);
    // A script that runs no statement gives an empty text, without even the legend.
    EXPECT_EQ(lifelines(attributedScript("// nothing\n")), "");
    // With no Strings there is no heading for columns, but the output is still shown under the
    // statement that wrote it. The first line is absent, having neither traced nor printed
    // anything.
    EXPECT_EQ(lifelines(attributedScript("int i = 1;\nstd::cout << i;\n")),
              "marks: + constructed, * called, x destroyed, | alive\n"
              "line 2: std::cout << i;\n"
              "       > 1\n");
}

}  // namespace
