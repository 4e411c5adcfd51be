// SPDX-License-Identifier: MIT
// What the views for people write to a terminal: a script's text, its output
// and file names with their controls escaped; the raw view untouched.

#include <explore/explorer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <string_view>

#include "ran_script.h"

namespace {

// Whether `text` holds a byte a terminal could act on: C0 but tab and
// newline, DEL, a C1 control in UTF-8, or a C1 byte outside a UTF-8
// character (here: after no lead byte).
bool holdsControl(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const auto previous = i == 0 ? 0U : static_cast<unsigned char>(text[i - 1]);
        const bool c0 = byte < 0x20U && byte != '\t' && byte != '\n';
        const bool c1 = byte >= 0x80U && byte < 0xA0U && (previous == 0xC2U || previous < 0x80U);
        if (c0 || byte == 0x7FU || c1) {
            return true;
        }
    }
    return false;
}

TEST(ExplorerTerminal, EscapesEachControlAndKeepsText) {
    struct Case {
        std::string_view text;
        explore::Breaks breaks;
        std::string_view shown;
    };
    const Case cases[] = {
        {"plain text", explore::Breaks::kKept, "plain text"},
        {"\x1b[2Jred", explore::Breaks::kKept, "\\x1b[2Jred"},
        {"a\rb\x07\x7f", explore::Breaks::kKept, "a\\rb\\x07\\x7f"},
        {"tab\tand\nline", explore::Breaks::kKept, "tab\tand\nline"},
        {"tab\tand\nline", explore::Breaks::kEscaped, "tab\\tand\\nline"},
        // C1 in UTF-8 and as lone bytes; characters whose later bytes lie in
        // the same range are text (U+2019, U+00E9, U+1F600).
        {"\xc2\x9b"
         "1m",
         explore::Breaks::kKept, "\\u009b1m"},
        {"\x9b"
         "1m\x85",
         explore::Breaks::kKept, "\\x9b1m\\x85"},
        {"\xe2\x80\x99 \xc3\xa9 \xf0\x9f\x98\x80", explore::Breaks::kKept,
         "\xe2\x80\x99 \xc3\xa9 \xf0\x9f\x98\x80"},
        // An overlong or cut sequence is no character: its C1 bytes are escaped.
        {"\xe0\x80\x9b", explore::Breaks::kKept, "\xe0\\x80\\x9b"},
        {"\xe2\x80", explore::Breaks::kKept, "\xe2\\x80"},
        {std::string_view("a\0b", 3), explore::Breaks::kKept, "a\\x00b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(explore::escapeControls(c.text, c.breaks), c.shown) << c.text;
    }
}

// A script whose literal, comment and output hold terminal controls.
constexpr std::string_view kControls =
    "String a /* \x1b[2J */ (\"\x1b[31m\x7f\xc2\x9b\x9b\");\r\n"
    "std::cout << a\n"
    "  /* \x1b]0;title\x07 */ << '\\r' << std::endl;\n";

TEST(ExplorerTerminal, ViewsForPeopleWriteNoControlAndTheRawViewIsExact) {
    const explore::Results results = ranScript(kControls);
    std::ostringstream annotated;
    std::ostringstream summary;
    std::ostringstream comparison;
    std::ostringstream raw;
    explore::writeAnnotated(annotated, results);
    explore::writeSummary(summary, results);
    explore::writeComparison(comparison, "one\x1b[2J\nscript.cpp", results, "other.cpp", results);
    explore::writeRaw(raw, results);
    for (const std::ostringstream* view : {&annotated, &summary, &comparison}) {
        EXPECT_FALSE(holdsControl(view->str())) << view->str();
    }
    EXPECT_NE(
        annotated.str().find("  1 | String a /* \\x1b[2J */ (\"\\x1b[31m\\x7f\\u009b\\x9b\");\n"),
        std::string::npos)
        << annotated.str();
    EXPECT_NE(annotated.str().find("    |   /* \\x1b]0;title\\x07 */ << '\\r' << std::endl;\n"),
              std::string::npos)
        << annotated.str();
    EXPECT_NE(annotated.str().find("    > \\x1b[31m\\x7f\\u009b\\x9b\\r\n"), std::string::npos)
        << annotated.str();
    EXPECT_EQ(comparison.str().substr(0, 30), "first: one\\x1b[2J\\nscript.cpp ");
    EXPECT_NE(raw.str().find("\x1b[31m\x7f\xc2\x9b\x9b\r\n"), std::string::npos);
}

// A file name or a quoted token cannot move the cursor or start a line that
// passes for another diagnostic.
TEST(ExplorerTerminal, DiagnosticsEscapeTheFileNameAndTheMessage) {
    const explore::Outcome outcome =
        explore::run("x\x1b;", "a.cpp:9:1: error: fake\n\x1b[2Jb.cpp", {});
    ASSERT_TRUE(std::holds_alternative<explore::Refusal>(outcome));
    const explore::Diagnostic& refusal = std::get<explore::Refusal>(outcome).first();
    EXPECT_EQ(refusal.text,
              "a.cpp:9:1: error: fake\\n\\x1b[2Jb.cpp:1:2: error: unexpected character 0x1B "
              "('\\x1b') outside a literal");
    EXPECT_FALSE(holdsControl(refusal.text));
}

}  // namespace
