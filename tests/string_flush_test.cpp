// SPDX-License-Identifier: MIT
// No String operation flushes std::cout or makes it flush by itself: the trace
// lines leave with the program's own output (its std::endl, its end), so a
// trace adds no write to the device of its own.

#include <gtest/gtest.h>
#include <traced_string/String.h>

#include <functional>
#include <iostream>
#include <string>

#include "trace_capture.h"

namespace {

// One operation on a String holding "abc" and another holding "xy".
struct FlushCase {
    const char* name;
    std::function<void(String& text, String& other)> operation;
};

void PrintTo(const FlushCase& c, std::ostream* os) { *os << c.name; }

class NoFlushTest : public TraceTest, public ::testing::WithParamInterface<FlushCase> {};

// The two Strings are made and destroyed inside the check, so the text
// constructor and the destructor are checked in every case.
TEST_P(NoFlushTest, WritesItsTraceWithoutFlushing) {
    {
        String text("abc");
        String other("xy");
        GetParam().operation(text, other);
    }
    const bool unitbuf = (std::cout.flags() & std::ios::unitbuf) != 0;
    std::cout.unsetf(std::ios::unitbuf);

    EXPECT_EQ(flushes(), 0) << "std::cout was flushed";
    EXPECT_FALSE(unitbuf) << "std::cout was left flushing after every output";
    EXPECT_NE(takeTrace(), "") << "nothing was written to the capture";
}

INSTANTIATE_TEST_SUITE_P(
    EveryOperation, NoFlushTest,
    ::testing::Values(
        FlushCase{"TextConstructorAndDestructor", [](String&, String&) {}},
        FlushCase{"DefaultConstructor", [](String&, String&) { const String s; }},
        FlushCase{"LengthConstructor",
                  [](String&, String&) { const String s(static_cast<unsigned short>(4)); }},
        FlushCase{"NullText", [](String&, String&) { const String s(nullptr); }},
        FlushCase{"CopyConstructor", [](String& text, String&) { const String s(text); }},
        FlushCase{"Subscript", [](String& text, String&) { text[1] = 'B'; }},
        FlushCase{"ConstSubscript",
                  [](String& text, String&) {
                      const String& read = text;
                      EXPECT_EQ(read[1], 'b');
                  }},
        FlushCase{"Assignment", [](String& text, String& other) { text = other; }},
        FlushCase{"SelfAssignment",
                  [](String& text, String&) {
                      const String& same = text;
                      text = same;
                  }},
        FlushCase{"Append", [](String& text, String& other) { text += other; }},
        FlushCase{"SelfAppend", [](String& text, String&) { text += text; }},
        FlushCase{"AppendText", [](String& text, String&) { text += "de"; }},
        FlushCase{"Concatenation",
                  [](String& text, String& other) { const String s = text + other; }},
        FlushCase{"SelfConcatenation", [](String& text, String&) { const String s = text + text; }},
        FlushCase{"StreamOutput", [](String& text, String&) { std::cout << text << '\n'; }},
        FlushCase{"StreamOutputOfATemporary",
                  [](String& text, String& other) { std::cout << text + other; }}),
    [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
