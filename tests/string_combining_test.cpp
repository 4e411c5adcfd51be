// SPDX-License-Identifier: MIT
// Assignment, appending, concatenation and stream output: the result, the
// operands left as they were, and the exact trace of the calls each is made of.

#include <gtest/gtest.h>
#include <traced_string/String.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iterator>
#include <new>
#include <optional>
#include <sstream>
#include <string>

#include "expectations.h"
#include "failing_allocator.h"
#include "trace_capture.h"

namespace {

// Checks assignment, appending, concatenation and stream insertion by the lines they write as well
// as by their results. The tests build their Strings first and call takeTrace() to drop the
// construction lines, then perform the operation and compare a second takeTrace() with a trace
// assembled in namespace expected. That second call has to come before any subscript used for
// checking, because a subscript writes a line of its own. Allocation failures are armed only after
// the operands exist, so that they strike the operation and not the setup.
struct AssignmentCase {
    std::string target;
    std::string source;
};

void PrintTo(const AssignmentCase& c, std::ostream* os) {
    *os << '"' << c.target << "\" = \"" << c.source << '"';
}

class AssignmentTest : public TraceTest, public ::testing::WithParamInterface<AssignmentCase> {};

TEST_P(AssignmentTest, CopiesTheSourceIntoABufferOfItsOwn) {
    String target(GetParam().target.c_str());
    String source(GetParam().source.c_str());
    // Drops the two text constructor lines, so that the next takeTrace() holds the assignment
    // alone.
    takeTrace();

    // Binding the result to a reference lets the next check tell a returned target from a returned
    // copy.
    String& result = (target = source);
    EXPECT_EQ(&result, &target);
    // For the source "xy" this is the assignment line followed by two read-only subscript lines,
    // one per character and none for the terminator.
    EXPECT_EQ(takeTrace(), expected::assignmentTrace(source.getLength()));
    EXPECT_EQ(bytesOf(target), terminated(GetParam().source));
    EXPECT_EQ(bytesOf(source), terminated(GetParam().source));
    // Index 0 is valid even when both are empty, since it then designates the terminator. These
    // subscripts write lines, so they come after the trace check.
    EXPECT_NE(&target[0], &source[0]) << "the two share a buffer";
}

// The sources are shorter than the target, longer than it, empty against a filled target, and
// empty against an empty one.
INSTANTIATE_TEST_SUITE_P(Lengths, AssignmentTest,
                         ::testing::Values(AssignmentCase{"abc", "xy"}, AssignmentCase{"", "abc"},
                                           AssignmentCase{"abc", ""}, AssignmentCase{"", ""}));

using AssignmentEdgeTest = TraceTest;

TEST_F(AssignmentEdgeTest, SelfAssignmentWritesOneLineAndKeepsTheBuffer) {
    String s("abc");
    // Taking the address goes through the traced subscript, so it has to precede the takeTrace()
    // below.
    const char* const buffer = &s[0];
    takeTrace();

    const String& same = s;
    s = same;
    // A real copy of "abc" would add three read-only subscript lines after this one.
    EXPECT_EQ(takeTrace(), expected::kAssignment);
    EXPECT_EQ(&s[0], buffer);
    EXPECT_EQ(bytesOf(s), terminated("abc"));
}

TEST_F(AssignmentEdgeTest, FailedAllocationKeepsTheTargetsBuffer) {
    String target("abc");
    const char* const buffer = &target[0];
    const String source("wxyz");
    takeTrace();

    // Armed only now, because the two constructors above allocate arrays as well.
    failNextArrayAllocation();
    EXPECT_THROW(target = source, std::bad_alloc);
    // The line is written before the allocation, and no character of the source has been read when
    // it throws.
    EXPECT_EQ(takeTrace(), expected::kAssignment);
    // Still 3 and not the 4 of "wxyz": the length must not change before the new buffer exists.
    EXPECT_EQ(target.getLength(), 3);
    EXPECT_EQ(&target[0], buffer);
    EXPECT_EQ(bytesOf(target), terminated("abc"));

    target = source;  // and it still works
    EXPECT_EQ(bytesOf(target), terminated("wxyz"));
}

// An operation on "abc" and "xy" whose array allocation number `failing` (from
// 0) fails.
struct AllocationFailureCase {
    // Becomes part of the test's name, so it must be unique in the suite and hold only characters
    // googletest accepts there.
    const char* name;
    expected::AllocatingOperation operation;
    // Can be 1 only for appending and concatenation, which allocate twice; the other operations
    // allocate once and use 0.
    int failing;
    std::function<void(String& left, const String& right)> apply;
};

void PrintTo(const AllocationFailureCase& c, std::ostream* os) { *os << c.name; }

class AllocationFailureTest : public TraceTest,
                              public ::testing::WithParamInterface<AllocationFailureCase> {
protected:
    // Disarms a failure that never fired, for instance when an operation allocates less often than
    // its case says, so that it cannot strike a later test.
    void TearDown() override { cancelArrayAllocationFailure(); }
};

TEST_P(AllocationFailureTest, LeavesEveryStringValidAndUnchanged) {
    const AllocationFailureCase& c = GetParam();
    const std::string leftText = "abc";
    const std::string rightText = "xy";
    String left(leftText.c_str());
    const String right(rightText.c_str());
    takeTrace();

    // Counting starts here, after both operands have been allocated, so 0 means the first array
    // the operation itself asks for.
    failArrayAllocationAfter(c.failing);
    EXPECT_THROW(c.apply(left, right), std::bad_alloc);
    // For the result of "abc" + "xy" (failing 1, length 3, taken 2) this is 12 lines:
    // concatenation, length constructor, three stores, two read and store pairs, the terminator's
    // store, copy constructor, and the working String's destructor. Operations that allocate once
    // ignore both lengths and give a single line.
    EXPECT_EQ(takeTrace(), expected::failedAllocationTrace(
                               c.operation, c.failing, leftText.size(),
                               expected::charactersTaken(leftText.size(), rightText.size())));
    EXPECT_EQ(bytesOf(left), terminated(leftText));
    EXPECT_EQ(bytesOf(right), terminated(rightText));

    // The armed failure has been used up, so this append succeeds and shows that both Strings are
    // still usable.
    left += right;
    EXPECT_EQ(bytesOf(left), terminated(leftText + rightText));
}

using Allocating = expected::AllocatingOperation;

// Appending and concatenation appear twice, once for each of their allocations. The constructor
// cases leave left alone and make a local String, which is never completed when its allocation
// fails.
INSTANTIATE_TEST_SUITE_P(
    EveryAllocation, AllocationFailureTest,
    ::testing::Values(
        AllocationFailureCase{"DefaultConstructor", Allocating::kDefaultConstruction, 0,
                              [](String&, const String&) { String s; }},
        AllocationFailureCase{"LengthConstructor", Allocating::kLengthConstruction, 0,
                              [](String&, const String&) { String s(5); }},
        AllocationFailureCase{"TextConstructor", Allocating::kTextConstruction, 0,
                              [](String&, const String&) { String s("text"); }},
        AllocationFailureCase{"CopyConstructor", Allocating::kCopyConstruction, 0,
                              [](String&, const String& right) { String s(right); }},
        AllocationFailureCase{"Assignment", Allocating::kAssigning, 0,
                              [](String& left, const String& right) { left = right; }},
        AllocationFailureCase{"AppendWorkingString", Allocating::kAppending, 0,
                              [](String& left, const String& right) { left += right; }},
        AllocationFailureCase{"AppendAssignment", Allocating::kAppending, 1,
                              [](String& left, const String& right) { left += right; }},
        AllocationFailureCase{"ConcatenationWorkingString", Allocating::kConcatenating, 0,
                              [](String& left, const String& right) { String s = left + right; }},
        AllocationFailureCase{"ConcatenationResult", Allocating::kConcatenating, 1,
                              [](String& left, const String& right) { String s = left + right; }}),
    [](const auto& instance) { return std::string(instance.param.name); });

// A target and an operand (or the target itself), and what joining them holds:
// their characters, cut at the largest length.
struct JoinCase {
    const char* name;
    std::string left;
    // Not joined when self is set, but the tests still build a String from it and check that it
    // stays unchanged.
    std::string right;
    bool self;

    std::string operand() const { return self ? left : right; }
    std::string joined() const { return expected::joinedText(left, operand()); }
    // With 65533 characters on the left and "bcd" on the right, only 65535 - 65533 = 2 are taken.
    std::size_t taken() const { return expected::charactersTaken(left.size(), operand().size()); }
};

void PrintTo(const JoinCase& c, std::ostream* os) { *os << c.name; }

// Leaves room for exactly two more characters. It must stay above kJoinCases, whose initialisers
// copy it.
const std::string kNearlyFull(String::kMaxLength - 2, 'a');

// Shared by the append and concatenation suites. Around the limit, ExactlyFull takes 2 of 2
// characters, OnePastFull 2 of 3, AlreadyFull 0 of 1, and FarPastFull 25535 of 40000.
const JoinCase kJoinCases[] = {
    {"ThreeAndThree", "aaa", "bbb", false},
    {"BothEmpty", "", "", false},
    {"EmptyTarget", "", "xy", false},
    {"EmptyOperand", "ab", "", false},
    {"Self", "ab", "", true},
    {"EmptySelf", "", "", true},
    {"ExactlyFull", kNearlyFull, "bc", false},
    {"OnePastFull", kNearlyFull, "bcd", false},
    {"AlreadyFull", kNearlyFull + "bc", "d", false},
    {"FarPastFull", std::string(40000, 'a'), std::string(40000, 'b'), false},
    {"SelfPastFull", std::string(40000, 'a'), "", true},
};

std::string caseName(const ::testing::TestParamInfo<JoinCase>& info) { return info.param.name; }

class AppendTest : public TraceTest, public ::testing::WithParamInterface<JoinCase> {};

TEST_P(AppendTest, AppendsThroughAWorkingString) {
    const JoinCase& c = GetParam();
    String target(c.left.c_str());
    const String other(c.right.c_str());
    // In the self cases the operand is the target itself, so its characters must still be readable
    // while the joined text is being built.
    const String& operand = c.self ? target : other;
    takeTrace();

    target += operand;
    // For "aaa" and "bbb" this is 20 lines: the append line, 11 for building the working String,
    // the assignment line with six reads, and one destructor.
    EXPECT_TRACE_EQ(takeTrace(), expected::appendTrace(c.left.size(), c.taken()));
    EXPECT_EQ(bytesOf(target), terminated(c.joined()));
    EXPECT_EQ(bytesOf(other), terminated(c.right));
}

INSTANTIATE_TEST_SUITE_P(Operands, AppendTest, ::testing::ValuesIn(kJoinCases), caseName);

class ConcatenationTest : public TraceTest, public ::testing::WithParamInterface<JoinCase> {};

TEST_P(ConcatenationTest, CopiesTheWorkingStringIntoTheResult) {
    const JoinCase& c = GetParam();
    const String left(c.left.c_str());
    const String other(c.right.c_str());
    const String& right = c.self ? left : other;
    takeTrace();

    // The returned value initialises result directly, so the single copy in the expected trace is
    // the one made from the working String.
    const String result = left + right;
    // Taken while result is still alive, so the closing destructor line belongs to the working
    // String.
    EXPECT_TRACE_EQ(takeTrace(), expected::concatenationTrace(c.left.size(), c.taken()));
    EXPECT_EQ(bytesOf(result), terminated(c.joined()));
    EXPECT_EQ(bytesOf(left), terminated(c.left));
    EXPECT_EQ(bytesOf(other), terminated(c.right));
}

INSTANTIATE_TEST_SUITE_P(Operands, ConcatenationTest, ::testing::ValuesIn(kJoinCases), caseName);

using DemonstrationTraceTest = TraceTest;

// The demonstration's own appending, against lines 3 to 22 of its recorded output.
TEST_F(DemonstrationTraceTest, AppendingBbbToAaaWritesTheRecordedLines) {
    // Binary mode keeps the recorded bytes as they are, with no newline translation before the
    // comparison.
    std::ifstream recorded(TRACED_STRING_DEMO_OUTPUT, std::ios::binary);
    ASSERT_TRUE(recorded) << TRACED_STRING_DEMO_OUTPUT;
    std::string lines;
    std::string line;
    for (int number = 1; std::getline(recorded, line) && number <= 22; ++number) {
        if (number >= 3) {
            lines += line + '\n';
        }
    }
    String s1("aaa");
    const String s2("bbb");
    takeTrace();

    s1 += s2;
    EXPECT_TRACE_EQ(takeTrace(), lines);
}

struct StreamCase {
    const char* name;
    // Builds the String in place inside the optional, so no copy of it is needed.
    std::function<void(std::optional<String>&)> construct;
    std::string printed;
};

void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }

class StreamOutputTest : public TraceTest, public ::testing::WithParamInterface<StreamCase> {};

TEST_P(StreamOutputTest, InsertsTheTextUpToTheFirstZeroByte) {
    std::optional<String> s;
    GetParam().construct(s);
    takeTrace();

    std::ostringstream os;
    // The first insertion has no width and the second is padded to eight, so "abc" gives
    // "abc|*****abc".
    os << *s << '|' << std::setw(8) << std::setfill('*') << *s;
    // The min keeps the unsigned subtraction from wrapping if a case prints more than eight
    // characters.
    EXPECT_EQ(os.str(),
              GetParam().printed + '|' +
                  std::string(8 - std::min<std::size_t>(8, GetParam().printed.size()), '*') +
                  GetParam().printed);
    // Insertion must not read the characters through the traced subscripts.
    EXPECT_EQ(takeTrace(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Contents, StreamOutputTest,
    ::testing::Values(StreamCase{"Text", [](auto& s) { s.emplace("abc"); }, "abc"},
                      StreamCase{"Empty", [](auto& s) { s.emplace(); }, ""},
                      StreamCase{"Zeros",
                                 [](auto& s) { s.emplace(static_cast<unsigned short>(3)); }, ""},
                      StreamCase{"StopsAtInteriorZero",
                                 [](auto& s) {
                                     // The bytes become 'a', 0, 'c', 0, so the 'c' behind the
                                     // first zero must not be printed although it lies within the
                                     // length.
                                     s.emplace(static_cast<unsigned short>(4));
                                     (*s)[0] = 'a';
                                     (*s)[2] = 'c';
                                 },
                                 "a"}),
    [](const auto& instance) { return std::string(instance.param.name); });

using StreamTraceTest = TraceTest;

// Trace lines are written unformatted: a width set for the result of an
// operation pads that result, not the first trace line the operation writes.
TEST_F(StreamTraceTest, WidthAppliesToTheStringNotToTheTrace) {
    const String left("ab");
    const String right("c");
    takeTrace();

    // The width is already set on std::cout when left + right runs and writes its trace there, so
    // a formatted trace line would use it up.
    std::cout << std::setw(6) << std::setfill('*') << (left + right);
    // "abc" is padded with three asterisks to six. The last line is the temporary's destructor,
    // which runs at the end of the full expression.
    EXPECT_EQ(takeTrace(), expected::concatenationTrace(2, 1) + "***abc" + expected::kDestructor);
}

}  // namespace
