#include "expected_trace.h"

#include "encoding.h"

namespace expected {

const std::string kDefaultConstructor = inTraceEncoding("默认构造函数\n");
const std::string kLengthConstructor = inTraceEncoding("带一个无符号短整型参数的构造函数\n");
const std::string kTextConstructor = inTraceEncoding("构造函数\n");
const std::string kCopyConstructor = inTraceEncoding("复制构造函数执行...\n");
const std::string kDestructor = inTraceEncoding("析构函数执行...\n");
const std::string kSubscript = inTraceEncoding("operator[]执行\n");
const std::string kConstSubscript = inTraceEncoding("operator[]const执行\n");
const std::string kAssignment = inTraceEncoding("operator=执行...\n");
const std::string kAppend = inTraceEncoding("operator+=执行...\n");
const std::string kConcatenation = inTraceEncoding("operator+执行...\n");

namespace {

// Adds `count` copies of `line` to `trace`.
void add(std::string& trace, const std::string& line, int count = 1) {
    for (int i = 0; i < count; ++i) {
        trace += line;
    }
}

// The working String of appending and concatenation: its construction, the
// target's characters stored, the taken characters read and stored, and its terminator.
void addWorkingString(std::string& trace, int length, int taken) {
    add(trace, kLengthConstructor);
    add(trace, kSubscript, length);
    for (int i = 0; i < taken; ++i) {
        add(trace, kConstSubscript);
        add(trace, kSubscript);
    }
    add(trace, kSubscript);
}

// A copy of `length` characters through the read-only subscript, after `first`.
void addCopy(std::string& trace, const std::string& first, int length) {
    add(trace, first);
    add(trace, kConstSubscript, length);
}

}  // namespace

std::string copyTrace(int length) {
    std::string trace;
    addCopy(trace, kCopyConstructor, length);
    return trace;
}

std::string assignmentTrace(int length) {
    std::string trace;
    addCopy(trace, kAssignment, length);
    return trace;
}

std::string workingStringTrace(int length, int taken) {
    std::string trace;
    addWorkingString(trace, length, taken);
    return trace;
}

namespace {

// Appending and concatenation: the operation's own line, the working String,
// its copy into the target or the result (announced by `copyLine`), and the
// working String's destruction.
std::string joiningTrace(const std::string& operationLine, const std::string& copyLine, int length,
                         int taken) {
    std::string trace = operationLine;
    addWorkingString(trace, length, taken);
    addCopy(trace, copyLine, length + taken);
    add(trace, kDestructor);
    return trace;
}

}  // namespace

std::string appendTrace(int length, int taken) {
    return joiningTrace(kAppend, kAssignment, length, taken);
}

std::string concatenationTrace(int length, int taken) {
    return joiningTrace(kConcatenation, kCopyConstructor, length, taken);
}

}  // namespace expected
