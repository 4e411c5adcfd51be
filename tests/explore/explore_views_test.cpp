// SPDX-License-Identifier: MIT
// The views of a run: annotated, summary, comparison and JSON.

#include <explore/explorer.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "ran_script.h"

namespace {

using nlohmann::json;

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
    ASSERT_GE(shown.size(), end.size());
    EXPECT_EQ(shown.substr(shown.size() - end.size()), end);
}

TEST(ExplorerAnnotated, KeepsPrintedTextApartFromTheTraceAndShowsNothingForAnEmptyScript) {
    const explore::Results results = ranScript("String a(\"x\");\nstd::cout << \"[\" << a + a;");
    const std::string shown = annotated(results);
    EXPECT_NE(shown.find("    > [\n    |   " + trace(String::Operation::kConcatenation)),
              std::string::npos);
    EXPECT_EQ(annotated(ranScript("// nothing\n")), "");
}

TEST(ExplorerSummary, TabulatesEachStatementWithTotalsAndTheNotes) {
    const explore::Results results =
        ranScript("String a(\"a\"), b(\"b\");\nstd::cout << a + b + \"yz\";\n");
    const std::string shown = summary(results);
    EXPECT_EQ(shown.substr(0, shown.find('\n')),
              "line  statement                            runs  lines  def  len  text  copy  dtor  "
              "[]  []c  =  +=  +  allocs  bytes");
    EXPECT_NE(shown.find("\n   2* std::cout << a + b + \"yz\";"), std::string::npos);
    const explore::Cost& totals = results.totals;
    std::string totalRow = "      total";
    EXPECT_NE(shown.find(totalRow), std::string::npos);
    const std::string row = shown.substr(shown.find(totalRow));
    EXPECT_NE(row.find(" " + std::to_string(totals.traceLines) + " "), std::string::npos);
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
    EXPECT_EQ(shown.substr(0, 17), "first: append.cpp");
    const auto difference = [](std::uint64_t first, std::uint64_t second) {
        return (second >= first ? "+" : "-") +
               std::to_string(second >= first ? second - first : first - second);
    };
    const std::string lines = difference(appended.totals.traceLines, assigned.totals.traceLines);
    EXPECT_NE(shown.find("trace lines"), std::string::npos);
    const std::string row = shown.substr(shown.find("trace lines"));
    EXPECT_EQ(row.substr(0, row.find('\n')).substr(row.find('\n') - lines.size()), lines);
    EXPECT_NE(shown.find("The second writes " +
                         std::to_string(assigned.totals.traceLines - appended.totals.traceLines) +
                         " more trace lines"),
              std::string::npos);
}

TEST(ExplorerJson, FollowsTheSchemaWithEveryCallKeyAndTheNoteWhereItApplies) {
    const explore::Results results =
        ranScript("String a(\"a\"), b(\"b\");\nstd::cout << a + b + \"\\xff\";\n");
    const json document = json::parse(explore::toJson(results));
    EXPECT_EQ(document["order"], "left-first");
    ASSERT_EQ(document["statements"].size(), 3U);
    const json& first = document["statements"][0];
    EXPECT_EQ(first["line"], 1);
    EXPECT_EQ(first["column"], 1);
    EXPECT_EQ(first["source"], "String a(\"a\"), b(\"b\");");
    EXPECT_EQ(first["kind"], "statement");
    EXPECT_FALSE(first.contains("orderNote"));
    for (const char* key :
         {"defaultConstructor", "lengthConstructor", "textConstructor", "copyConstructor",
          "destructor", "subscript", "constSubscript", "assignment", "append", "concatenation"}) {
        EXPECT_EQ(first["cost"]["calls"][key], key == std::string("textConstructor") ? 2 : 0)
            << key;
    }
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

TEST(ExplorerJson, GivesTheRefusalWithItsPlace) {
    const explore::Outcome outcome = explore::run("String a;\n  b;", "lesson.cpp", {});
    const json document = json::parse(explore::toJson(outcome));
    const json& error = document["error"];
    EXPECT_EQ(error["file"], "lesson.cpp");
    EXPECT_EQ(error["line"], 2);
    EXPECT_EQ(error["column"], 3);
    EXPECT_EQ(error["message"], "'b' is not declared: declare it first (String b;)");
    EXPECT_EQ(error["text"],
              "lesson.cpp:2:3: error: 'b' is not declared: declare it first (String b;)");
}

}  // namespace
