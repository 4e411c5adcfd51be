// SPDX-License-Identifier: MIT
// The views of a run: annotated, summary, comparison and JSON.

#include <explore/explorer.h>
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ran_script.h"

namespace {

using nlohmann::json;

// Runs short scripts through the explorer and checks the text and JSON that its views make of the
// results. Most tests get their results from ranScript, pass them to annotated or summary, which
// collect a view in a string, and then look for exact fragments of it. The JSON tests parse the
// output of toJson and check its fields, and the last two call explore::run directly because they
// need the refusal itself, which ranScript would report as a failure. Expected trace text comes
// from String::traceText and many expected counts from the results, so these tests pin the layout
// of a view more than the wording of a trace line.
std::string trace(String::Operation operation) { return std::string(String::traceText(operation)); }

std::string annotated(const explore::Results& results) {
    std::ostringstream out;
    explore::writeAnnotated(out, results);
    return out.str();
}

std::string summary(const explore::Results& results) {
    std::ostringstream out;
    explore::writeSummary(out, results);
    return out.str();
}

TEST(ExplorerAnnotated, ShowsEachStatementItsOutputAndItsCost) {
    const explore::Results results = ranScript(
        "String a(\"a\");\n{\n  a = a +\n      \"b\" + \"c\";\n}\nstd::cout << a << '\\n';\n");
    const std::string text = trace(String::Operation::kTextConstructor);
    // The statement's first line loses its indent while its second keeps the six spaces it has in
    // the script. No line break is added after the trace text, since it ends with its own.
    const std::string expectedStart =
        "  1 | String a(\"a\");\n"
        "    |   " +
        text +
        "    = 1 trace line (text constructor 1); 1 allocation, 2 bytes\n"
        "  3 | a = a +\n"
        "    |       \"b\" + \"c\";\n"
        "    |   " +
        text;
    const std::string shown = annotated(results);
    EXPECT_EQ(shown.substr(0, expectedStart.size()), expectedStart);
    EXPECT_NE(shown.find("    ! " + explore::orderNote(explore::OperandOrder::kLeftFirst) + "\n"),
              std::string::npos);
    EXPECT_NE(shown.find("  5 | }\n    = no trace lines; no allocations\n"), std::string::npos);
    const std::string end =
        "  6 | std::cout << a << '\\n';\n"
        "    > abc\n"
        "    = no trace lines; no allocations\n"
        "  7 | (end of script)\n"
        "    |   " +
        trace(String::Operation::kDestructor) +
        "    = 1 trace line (destructor 1); no allocations\n";
    // Without this guard, a view shorter than the expected end would make the unsigned subtraction
    // below wrap, and substr would throw instead of giving a readable failure.
    ASSERT_GE(shown.size(), end.size());
    EXPECT_EQ(shown.substr(shown.size() - end.size()), end);
}

TEST(ExplorerAnnotated, KeepsPrintedTextApartFromTheTraceAndShowsNothingForAnEmptyScript) {
    const explore::Results results = ranScript("String a(\"x\");\nstd::cout << \"[\" << a + a;");
    const std::string shown = annotated(results);
    // The script prints "[" with no newline before the concatenation is traced. The view has to
    // break the line itself, or the trace text would run on from the printed text.
    EXPECT_NE(shown.find("    > [\n    |   " + trace(String::Operation::kConcatenation)),
              std::string::npos);
    // A script holding only a comment gives an empty view, without even an entry for the end of
    // the script.
    EXPECT_EQ(annotated(ranScript("// nothing\n")), "");
}

// The search resumes one character after the start of each match, so overlapping matches all
// count: "aa" is found twice in "aaa". This matters for fragments that begin and end with the same
// newline.
std::size_t countOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

constexpr char kLoopOfAThousand[] =
    "String s;\n"
    "for (int i = 0; i < 1000; ++i) {\n"
    "    s += \"a\";\n"
    "}\n";

TEST(ExplorerAnnotated, FoldsALoopPastItsFirstIterationsWithTheirTotals) {
    const explore::Results results = ranScript(kLoopOfAThousand);
    const std::string shown = annotated(results);
    EXPECT_EQ(countOf(shown, "\n  3 | s += \"a\";   [iteration "), explore::kShownIterations);
    // This holds only while kShownIterations is below 4; raising that constant means changing the
    // number here too.
    EXPECT_EQ(countOf(shown, "[iteration 4]"), 0U);
    // 1000 runs of the head, 1000 of the body and 1000 of its }, less those shown, and
    // the last test of the condition.
    const std::uint64_t folded = 3 * 1000 + 1 - 3 * explore::kShownIterations;
    EXPECT_NE(shown.find("    ~ " + std::to_string(folded) +
                         " more statement runs in later iterations, folded (from line 2)\n"),
              std::string::npos)
        << shown;
    EXPECT_LT(countOf(shown, "\n"), 200U) << "a long loop stays short";
    // Holds the cost of the runs marked laterIteration, which are the ones folded away, not of
    // those written out.
    explore::Tally shownCost;
    for (const explore::StatementRun& statement : results.statements) {
        if (statement.laterIteration) {
            shownCost += statement.cost;
        }
    }
    const std::string totals = "    = " + std::to_string(shownCost.traceLines) + " trace lines (";
    const std::size_t foldLine = shown.find("    ~ ");
    // The line right after the fold must give the folded runs' total. Only its beginning, up to
    // the opening parenthesis, is compared, so the breakdown by operation is left unchecked.
    EXPECT_EQ(shown.substr(shown.find('\n', foldLine) + 1, totals.size()), totals);
}

// A statement that calls a scripted function is written in two parts, with the function's own
// statements between them. The second part carries the "(back from the call)" mark and the same
// line number as the first.
TEST(ExplorerAnnotated, ShowsWhereACalledFunctionRunsAndTheRestOfTheCall) {
    const explore::Results results = ranScript(
        "#include <traced_string/String.h>\n"
        "String twice(String s) { return s + s; }\n"
        "int main() {\n"
        "    String a(\"a\");\n"
        "    String b = twice(a);\n"
        "}\n");
    const std::string shown = annotated(results);
    EXPECT_NE(shown.find("  2 | return s + s;   [in twice, called from line 5]\n"),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("  5 | (back from the call) String b = twice(a);\n"), std::string::npos);
    EXPECT_NE(shown.find("    ! the by-value parameters die here"), std::string::npos);
}

// A statement longer than 80 bytes is written in full at its first run only:
// its later runs, a loop's or the rest of it after a call, show it on one
// line, cut. A short one is written in full at every run.
TEST(ExplorerAnnotated, WritesALongStatementInFullAtItsFirstRunOnly) {
    const std::string shown = annotated(
        ranScript("#include <traced_string/String.h>\n"
                  "String twice(String s) { return s + s; }\n"
                  "int main() {\n"
                  "    for (int i = 0; i < 2; ++i) {\n"
                  "        String b = twice(String(\"a long text to make the statement long\") +\n"
                  "                         String(\"and longer\"));\n"
                  "    }\n"
                  "}\n"));
    // The iteration tag goes at the end of the statement's first line, before the line break, and
    // the second line keeps its indent from the script.
    const std::string full =
        "  5 | String b = twice(String(\"a long text to make the statement long\") +   "
        "[iteration 1]\n"
        "    |                          String(\"and longer\"));\n";
    // In the cut form the line break and the indent after it shrink to one space. The text kept is
    // 80 bytes long, ending with the space after "and", and the three dots come on top of that.
    const std::string cut =
        "String b = twice(String(\"a long text to make the statement long\") + String(\"and "
        "...   [iteration ";
    EXPECT_EQ(countOf(shown, full), 1U) << shown;
    // The tail of the statement is looked for on its own, so that a later run written in full in
    // some other layout would also be caught.
    EXPECT_EQ(countOf(shown, "String(\"and longer\"));"), 1U) << shown;
    EXPECT_EQ(countOf(shown, "  5 | (back from the call) " + cut + "1]\n"), 1U) << shown;
    EXPECT_EQ(countOf(shown, "  5 | " + cut + "2]\n"), 1U) << shown;
    EXPECT_EQ(countOf(shown, "  5 | (back from the call) " + cut + "2]\n"), 1U) << shown;
    // The loop belongs to main, so the statement inside twice carries no iteration tag, and being
    // short it is written whole in both calls.
    EXPECT_EQ(countOf(shown, "  2 | return s + s;   [in twice, called from line 5]\n"), 2U);
}

TEST(ExplorerSummary, GivesOneRowPerSourceStatementWithItsRunsAndTheirCost) {
    const explore::Results results = ranScript(kLoopOfAThousand);
    const std::string shown = summary(results);
    // Adds up the 1000 runs of the loop's body, to compare with the single row that the summary
    // gives them.
    explore::Tally body;
    for (const explore::StatementRun& statement : results.statements) {
        if (statement.line == 3) {
            body += statement.cost;
        }
    }
    const std::size_t row = shown.find("\n   3  s += \"a\";");
    ASSERT_NE(row, std::string::npos) << shown;
    // The match begins at the newline before the row, so the row's text starts one character later
    // and stops before the next newline.
    const std::string line = shown.substr(row + 1, shown.find('\n', row + 1) - row - 1);
    EXPECT_NE(line.find(" 1000  " + std::to_string(body.traceLines) + " "), std::string::npos)
        << line;
    EXPECT_EQ(countOf(shown, "\n   3  "), 1U) << "one row for all the runs";
    const std::size_t head = shown.find("\n   2  for (int i = 0; i < 1000; ++i) ");
    ASSERT_NE(head, std::string::npos) << shown;
    // The head's runs are counted by tests of the condition: 1000 that let the body run, and one
    // more that ends the loop when i is 1000.
    EXPECT_NE(shown.substr(head, shown.find('\n', head + 1) - head).find(" 1001 "),
              std::string::npos)
        << "the condition is tested 1001 times";
}

// 131070 is 2 * 65535, the lengths of both Strings together. The counts are far wider than the
// headings "[]" and "[]c", and the space looked for on each side shows that a wide number doesn't
// touch its neighbour.
TEST(ExplorerSummary, WidensItsColumnsForLargeCounts) {
    const explore::Results results = ranScript("String a(65535); String b(65535); a = a + b;");
    const std::string shown = summary(results);
    // 65536 subscripts and 131070 read-only ones, each with room before it.
    EXPECT_NE(shown.find(" 65536 "), std::string::npos) << shown;
    EXPECT_NE(shown.find(" 131070 "), std::string::npos) << shown;
}

TEST(ExplorerSummary, TabulatesEachStatementWithTotalsAndTheNotes) {
    const explore::Results results =
        ranScript("String a(\"a\"), b(\"b\");\nstd::cout << a + b + \"yz\";\n");
    const std::string shown = summary(results);
    EXPECT_EQ(shown.substr(0, shown.find('\n')),
              "line  statement                            runs  lines  def  len  text  copy  dtor  "
              "[]  []c  =  +=  +  allocs  bytes");
    // The star after the line number ties the row to the note looked for at the end of this test,
    // which begins with the same star.
    EXPECT_NE(shown.find("\n   2* std::cout << a + b + \"yz\";"), std::string::npos);
    const explore::Cost& totals = results.totals;
    std::string totalRow = "      total";
    EXPECT_NE(shown.find(totalRow), std::string::npos);
    const std::string row = shown.substr(shown.find(totalRow));
    EXPECT_NE(row.find(" " + std::to_string(totals.traceLines) + " "), std::string::npos);
    // Bytes are the last column, so the newline after the number shows that it ends its row.
    EXPECT_NE(row.find(" " + std::to_string(totals.allocatedBytes) + "\n"), std::string::npos);
    EXPECT_NE(shown.find("* " + explore::orderNote(explore::OperandOrder::kLeftFirst)),
              std::string::npos);
}

TEST(ExplorerComparison, GivesTheDifferenceOfTheTotals) {
    const explore::Results appended = ranScript("String a(\"aaa\"), b(\"bbb\");\na += b;\n");
    const explore::Results assigned = ranScript("String a(\"aaa\"), b(\"bbb\");\na = a + b;\n");
    std::ostringstream out;
    explore::writeComparison(out, "append.cpp", appended, "assign.cpp", assigned);
    const std::string shown = out.str();
    // 17 is the length of "first: append.cpp".
    EXPECT_EQ(shown.substr(0, 17), "first: append.cpp");
    // The sign is chosen before subtracting because the counts are unsigned and a negative
    // difference would wrap. Counts of 5 and 3 give "-2", and equal counts give "+0".
    const auto difference = [](std::uint64_t first, std::uint64_t second) {
        return (second >= first ? "+" : "-") +
               std::to_string(second >= first ? second - first : first - second);
    };
    const std::string lines = difference(appended.totals.traceLines, assigned.totals.traceLines);
    EXPECT_NE(shown.find("trace lines"), std::string::npos);
    const std::string row = shown.substr(shown.find("trace lines"));
    // The difference is the last thing on its row, so the row's final characters are compared, as
    // many as the expected text has.
    EXPECT_EQ(row.substr(0, row.find('\n')).substr(row.find('\n') - lines.size()), lines);
    // The plain subtraction relies on the second script writing more trace lines than the first.
    EXPECT_NE(shown.find("The second writes " +
                         std::to_string(assigned.totals.traceLines - appended.totals.traceLines) +
                         " more trace lines"),
              std::string::npos);
}

TEST(ExplorerJson, FollowsTheSchemaNamingTheCallsMadeAndTheNoteWhereItApplies) {
    const explore::Results results =
        ranScript("String a(\"a\"), b(\"b\");\nstd::cout << a + b + \"\\xff\";\n");
    // A lone byte 0xFF is not valid UTF-8, and json::parse rejects such input. Parsing therefore
    // succeeds only if toJson has replaced the byte.
    const json document = json::parse(explore::toJson(results));
    EXPECT_EQ(document["order"], "left-first");
    // Two statements of the script, and a third entry for its end.
    ASSERT_EQ(document["statements"].size(), 3U);
    const json& first = document["statements"][0];
    EXPECT_EQ(first["line"], 1);
    EXPECT_EQ(first["column"], 1);
    EXPECT_EQ(first["source"], "String a(\"a\"), b(\"b\");");
    EXPECT_EQ(first["kind"], "statement");
    EXPECT_FALSE(first.contains("orderNote"));
    // The nested braces make a JSON object with one key. Comparing whole objects also proves that
    // operations with no calls are left out, not listed with a zero.
    EXPECT_EQ(first["cost"]["calls"], json({{"textConstructor", 2}}));
    EXPECT_EQ(first["cost"]["traceLines"], 2);
    EXPECT_EQ(first["cost"]["allocations"], 2);
    EXPECT_EQ(first["cost"]["allocatedBytes"], 4);
    const json& printing = document["statements"][1];
    EXPECT_EQ(printing["orderNote"], explore::orderNote(explore::OperandOrder::kLeftFirst));
    // The byte 0xFF is printed as it is, and shown in JSON as U+FFFD.
    const std::string output = printing["output"];
    EXPECT_NE(output.find("ab\xef\xbf\xbd"), std::string::npos);
    EXPECT_NE(results.raw.find("ab\xff"), std::string::npos);
    EXPECT_EQ(document["statements"][2]["kind"], "script-end");
    EXPECT_EQ(document["totals"]["traceLines"], results.totals.traceLines);
    EXPECT_NE(document["raw"].get<std::string>().find("ab\xef\xbf\xbd"), std::string::npos);
}

TEST(ExplorerJson, CarriesTheCallPathTheIterationAndTheTableOfOperations) {
    const explore::Results results = ranScript(
        "#include <traced_string/String.h>\n"
        "void grow(String& s) { s += \"x\"; }\n"
        "int main() {\n"
        "    String a;\n"
        "    for (int i = 0; i < 2; ++i) {\n"
        "        grow(a);\n"
        "    }\n"
        "}\n");
    const json document = json::parse(explore::toJson(results));
    ASSERT_EQ(document["operations"].size(), static_cast<std::size_t>(String::kOperationCount));
    EXPECT_EQ(document["operations"][4]["key"], "destructor");
    EXPECT_EQ(document["operations"][4]["name"], "destructor");
    ASSERT_EQ(document["frames"].size(), 3U);  // main and two calls of grow
    EXPECT_EQ(document["frames"][0]["function"], "main");
    EXPECT_TRUE(document["frames"][0]["parent"].is_null());
    EXPECT_EQ(document["frames"][2]["function"], "grow");
    // Both calls of grow have frame 0, main, as their parent. The second call is not nested in the
    // first, although its frame comes later in the list.
    EXPECT_EQ(document["frames"][2]["parent"], 0);
    EXPECT_EQ(document["frames"][2]["calledFrom"], 6);
    std::vector<std::pair<std::string, int>> grows;
    std::map<int, std::string> sources;  // by id, as a statement's first run gives it
    for (const json& statement : document["statements"]) {
        // A statement's source is given only with its first run, so later runs have to look it up
        // by id. The at below throws if a run without a source comes before the one that has it,
        // which fails the test.
        if (statement.contains("source")) {
            sources.emplace(statement["id"], statement["source"]);
        }
        const std::string& source = sources.at(statement["id"].get<int>());
        if (statement["function"] == "grow") {
            grows.emplace_back(source, statement["calledFrom"]);
            // The iteration counts loops of the statement's own function, so it stays 0 here
            // although main calls grow from a loop.
            EXPECT_EQ(statement["iteration"], 0) << "no loop in grow itself";
        }
        if (source == "grow(a);" && !statement["resumed"].get<bool>()) {
            EXPECT_GE(statement["iteration"].get<int>(), 1);
        }
    }
    ASSERT_EQ(grows.size(), 4U);  // s += "x"; and } in each call
    EXPECT_EQ(grows[0].first, "s += \"x\";");
    EXPECT_EQ(grows[0].second, 6);
}

TEST(ExplorerJson, GivesEveryRefusal) {
    const explore::Outcome outcome = explore::run("x;\ny;\n", "lesson.cpp", {});
    const json document = json::parse(explore::toJson(outcome));
    ASSERT_EQ(document["errors"].size(), 2U);
    EXPECT_EQ(document["errors"][1]["line"], 2);
    // The single "error" field repeats the first entry of "errors".
    EXPECT_EQ(document["error"], document["errors"][0]);
}

TEST(ExplorerJson, GivesTheRefusalWithItsPlace) {
    const explore::Outcome outcome = explore::run("String a;\n  b;", "lesson.cpp", {});
    const json document = json::parse(explore::toJson(outcome));
    const json& error = document["error"];
    EXPECT_EQ(error["file"], "lesson.cpp");
    EXPECT_EQ(error["line"], 2);
    // Columns count from 1, so the two spaces before b put it at column 3.
    EXPECT_EQ(error["column"], 3);
    EXPECT_EQ(error["message"], "'b' is not declared: declare it first (String b;)");
    EXPECT_EQ(error["text"],
              "lesson.cpp:2:3: error: 'b' is not declared: declare it first (String b;)");
}

}  // namespace
