// SPDX-License-Identifier: MIT
// Construction, destruction, length and subscripts: what each leaves in the
// String and the exact trace it writes.

#include <gtest/gtest.h>
#include <traced_string/String.h>

#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "expectations.h"
#include "trace_capture.h"

namespace {

// Checks what constructors, copies and subscripts leave in a String's buffer and which lines they
// write. Parameterised cases build a String inside a std::optional or from a text, and the tests
// then compare takeTrace() with the expected lines and bytesOf() with the full contents,
// terminator included. Since takeTrace() also empties the capture, a test calls it after its setup
// and again right after the operation, before any subscript of its own can add lines.
static_assert(!std::is_convertible_v<unsigned short, String>,
              "the length constructor must not convert integers implicitly");
// Would turn false if the text constructor were made explicit.
static_assert(std::is_convertible_v<const char*, String>, "texts convert to String");

struct ConstructionCase {
    const char* name;
    // Fills the empty optional it is given, which leaves the moment of construction and of
    // destruction to the test.
    std::function<void(std::optional<String>&)> construct;
    std::string trace;
    std::string bytes;  // through the terminator
};

void PrintTo(const ConstructionCase& c, std::ostream* os) { *os << c.name; }

class ConstructionTest : public TraceTest,
                         public ::testing::WithParamInterface<ConstructionCase> {};

TEST_P(ConstructionTest, MakesTheBytesAndWritesOneLine) {
    const ConstructionCase& c = GetParam();
    // An empty optional constructs no String, so nothing has to be dropped from the trace before
    // the case runs.
    std::optional<String> s;

    c.construct(s);
    EXPECT_EQ(takeTrace(), c.trace);
    // The expected bytes include the terminator, which the length does not count: four zero bytes
    // stand for length 3.
    EXPECT_EQ(s->getLength(), c.bytes.size() - 1);
    EXPECT_EQ(bytesOf(*s), c.bytes);
    EXPECT_EQ(takeTrace(), "") << "getLength writes nothing";

    // Destroys the String here and not at the end of the scope, so that the destructor's line can
    // be checked.
    s.reset();
    EXPECT_EQ(takeTrace(), expected::kDestructor);
}

// The longest text a String holds, 65535 characters. The cases that go beyond it have 65536 and
// 70000, which an unsigned short would wrap to 0 and 4464, so a length stored without cutting the
// text first would show.
const std::string kMaxText(String::kMaxLength, 'x');

INSTANTIATE_TEST_SUITE_P(
    EveryConstructor, ConstructionTest,
    ::testing::Values(
        ConstructionCase{"Default", [](auto& s) { s.emplace(); }, expected::kDefaultConstructor,
                         terminated("")},
        ConstructionCase{"LengthZero", [](auto& s) { s.emplace(static_cast<unsigned short>(0)); },
                         expected::kLengthConstructor, terminated("")},
        ConstructionCase{"LengthThree", [](auto& s) { s.emplace(static_cast<unsigned short>(3)); },
                         expected::kLengthConstructor, std::string(4, '\0')},
        ConstructionCase{"LengthMax", [](auto& s) { s.emplace(String::kMaxLength); },
                         expected::kLengthConstructor, std::string(String::kMaxLength + 1, '\0')},
        ConstructionCase{"Text", [](auto& s) { s.emplace("abc"); }, expected::kTextConstructor,
                         terminated("abc")},
        ConstructionCase{"EmptyText", [](auto& s) { s.emplace(""); }, expected::kTextConstructor,
                         terminated("")},
        ConstructionCase{"NullTextIsEmpty",
                         [](auto& s) { s.emplace(static_cast<const char*>(nullptr)); },
                         expected::kTextConstructor, terminated("")},
        ConstructionCase{"TextOfMaxLength", [](auto& s) { s.emplace(kMaxText.c_str()); },
                         expected::kTextConstructor, terminated(kMaxText)},
        ConstructionCase{"TextOneByteTooLongIsCut",
                         [](auto& s) { s.emplace((kMaxText + 'y').c_str()); },
                         expected::kTextConstructor, terminated(kMaxText)},
        ConstructionCase{"LongTextKeepsItsFirstBytes",
                         [](auto& s) { s.emplace((kMaxText + std::string(4465, 'y')).c_str()); },
                         expected::kTextConstructor, terminated(kMaxText)}),
    [](const auto& instance) { return std::string(instance.param.name); });

// A String of length 4 holding "\0x\0\0": its characters include 0 bytes.
void makeInteriorZero(std::optional<String>& s) {
    // The length constructor fills the buffer with zeros, so only index 1 needs a store. With a
    // zero in front, a copy that stopped at the first zero byte would lose everything.
    s.emplace(static_cast<unsigned short>(4));
    (*s)[1] = 'x';
}

struct CopyCase {
    const char* name;
    std::function<void(std::optional<String>&)> construct;
};

void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }

class CopyTest : public TraceTest, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(CopyTest, CopiesEveryCharacterThroughTheReadOnlySubscript) {
    std::optional<String> source;
    GetParam().construct(source);
    // Recorded before the copy, so that the moving test can also detect a change in the source.
    const std::string sourceBytes = bytesOf(*source);
    takeTrace();

    String copy(*source);
    // One read-only subscript line per character and none for the terminator: three for "abc", and
    // four for the String with interior zeros, since the length decides and not the first zero.
    EXPECT_EQ(takeTrace(), expected::copyTrace(source->getLength()));
    EXPECT_EQ(bytesOf(copy), sourceBytes);
    EXPECT_NE(&copy[0], &(*source)[0]) << "the copy shares the source's buffer";
}

TEST_P(CopyTest, MovingCopiesToo) {
    std::optional<String> source;
    GetParam().construct(source);
    const std::string sourceBytes = bytesOf(*source);
    takeTrace();

    // An rvalue source still gives the copy's trace; a constructor that took over the buffer would
    // write no subscript lines and would alter the source.
    const String moved(std::move(*source));
    EXPECT_EQ(takeTrace(), expected::copyTrace(source->getLength()));
    EXPECT_EQ(bytesOf(moved), sourceBytes);
    EXPECT_EQ(bytesOf(*source), sourceBytes);  // NOLINT(bugprone-use-after-move): not moved from
}

INSTANTIATE_TEST_SUITE_P(Sources, CopyTest,
                         ::testing::Values(CopyCase{"Empty", [](auto& s) { s.emplace(""); }},
                                           CopyCase{"Text", [](auto& s) { s.emplace("abc"); }},
                                           CopyCase{"InteriorZero", makeInteriorZero}),
                         [](const auto& instance) { return std::string(instance.param.name); });

struct SubscriptCase {
    std::string text;
    unsigned short index;
    // Equals index up to and including the length, where the terminator lies. Beyond that it is
    // the last character, so index 4 in "abc" gives 2, and any index in an empty String gives 0.
    std::size_t position;  // what the index designates
};

void PrintTo(const SubscriptCase& c, std::ostream* os) {
    *os << "length " << c.text.size() << ", index " << c.index;
}

class SubscriptTest : public TraceTest, public ::testing::WithParamInterface<SubscriptCase> {};

TEST_P(SubscriptTest, ReadOnlyReturnsTheDesignatedByte) {
    const SubscriptCase& c = GetParam();
    // Being const, it selects the read-only overload, which writes a different line from the
    // writable one.
    const String s(c.text.c_str());
    takeTrace();

    // terminated() supplies the zero byte, so position 3 of "abc" can be compared like any other.
    EXPECT_EQ(s[c.index], terminated(c.text)[c.position]);
    EXPECT_EQ(takeTrace(), expected::kConstSubscript);
}

TEST_P(SubscriptTest, WritableDesignatesTheSameByte) {
    const SubscriptCase& c = GetParam();
    String s(c.text.c_str());
    takeTrace();

    s[c.index] = '#';
    EXPECT_EQ(takeTrace(), expected::kSubscript);
    std::string expected = terminated(c.text);
    // At index 3 of "abc" this replaces the terminator, and the expected bytes are "abc#".
    expected[c.position] = '#';
    // Comparing the whole buffer also catches a store that landed on any other byte of it.
    EXPECT_EQ(bytesOf(s), expected);
}

// An index above the length designates the last character, or the terminator
// of an empty String: never a byte outside the buffer.
INSTANTIATE_TEST_SUITE_P(Indices, SubscriptTest,
                         ::testing::Values(SubscriptCase{"abc", 0, 0}, SubscriptCase{"abc", 2, 2},
                                           SubscriptCase{"abc", 3, 3}, SubscriptCase{"abc", 4, 2},
                                           SubscriptCase{"abc", 7, 2},
                                           SubscriptCase{"abc", 65535, 2}, SubscriptCase{"a", 0, 0},
                                           SubscriptCase{"a", 1, 1}, SubscriptCase{"a", 2, 0},
                                           SubscriptCase{"a", 65535, 0}, SubscriptCase{"", 0, 0},
                                           SubscriptCase{"", 1, 0}, SubscriptCase{"", 65535, 0},
                                           SubscriptCase{kMaxText, 0, 0},
                                           SubscriptCase{kMaxText, 65534, 65534},
                                           SubscriptCase{kMaxText, 65535, 65535}));

}  // namespace
