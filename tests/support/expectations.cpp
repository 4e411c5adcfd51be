// SPDX-License-Identifier: MIT
#include "expectations.h"

#include <traced_string/String.h>

#include <algorithm>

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

constexpr std::size_t kMaxLength = String::kMaxLength;

// Adds `count` copies of `line` to `trace`.
void add(std::string& trace, const std::string& line, std::size_t count = 1) {
    for (std::size_t i = 0; i < count; ++i) {
        trace += line;
    }
}

// The working String of appending and concatenation: its construction, the
// target's characters stored, the taken characters read and stored, and its terminator.
void addWorkingString(std::string& trace, std::size_t length, std::size_t taken) {
    add(trace, kLengthConstructor);
    add(trace, kSubscript, length);
    for (std::size_t i = 0; i < taken; ++i) {
        add(trace, kConstSubscript);
        add(trace, kSubscript);
    }
    add(trace, kSubscript);
}

// A copy of `length` characters through the read-only subscript, after `first`.
void addCopy(std::string& trace, const std::string& first, std::size_t length) {
    add(trace, first);
    add(trace, kConstSubscript, length);
}

// The line of appending or concatenation, and the line that announces the
// copy of its working String: into the target, or into the result.
struct Joining {
    const std::string& line;
    const std::string& copyLine;
};

Joining joiningOf(AllocatingOperation operation) {
    return operation == AllocatingOperation::kAppending ? Joining{kAppend, kAssignment}
                                                        : Joining{kConcatenation, kCopyConstructor};
}

// Appending and concatenation: the operation's own line, the working String,
// its copy into the target or the result, and the working String's destruction.
std::string joiningTrace(Joining joining, std::size_t length, std::size_t taken) {
    std::string trace = joining.line;
    addWorkingString(trace, length, taken);
    addCopy(trace, joining.copyLine, length + taken);
    add(trace, kDestructor);
    return trace;
}

// The line of an operation that allocates once (neither appending nor
// concatenation): its allocation fails right after that line.
const std::string& lineOf(AllocatingOperation operation) {
    switch (operation) {
        case AllocatingOperation::kDefaultConstruction:
            return kDefaultConstructor;
        case AllocatingOperation::kLengthConstruction:
            return kLengthConstructor;
        case AllocatingOperation::kTextConstruction:
            return kTextConstructor;
        case AllocatingOperation::kCopyConstruction:
            return kCopyConstructor;
        case AllocatingOperation::kAssigning:
        default:
            return kAssignment;
    }
}

bool isJoining(AllocatingOperation operation) {
    return operation == AllocatingOperation::kAppending ||
           operation == AllocatingOperation::kConcatenating;
}

}  // namespace

std::string copyTrace(std::size_t length) {
    std::string trace;
    addCopy(trace, kCopyConstructor, length);
    return trace;
}

std::string assignmentTrace(std::size_t length) {
    std::string trace;
    addCopy(trace, kAssignment, length);
    return trace;
}

std::string appendTrace(std::size_t length, std::size_t taken) {
    return joiningTrace(joiningOf(AllocatingOperation::kAppending), length, taken);
}

std::string concatenationTrace(std::size_t length, std::size_t taken) {
    return joiningTrace(joiningOf(AllocatingOperation::kConcatenating), length, taken);
}

std::string joinedText(const std::string& text, const std::string& operand) {
    return (text + operand).substr(0, kMaxLength);
}

std::size_t charactersTaken(std::size_t length, std::size_t operandLength) {
    return std::min(operandLength, kMaxLength - std::min(length, kMaxLength));
}

int allocationCount(AllocatingOperation operation) { return isJoining(operation) ? 2 : 1; }

std::string failedAllocationTrace(AllocatingOperation operation, int failing, std::size_t length,
                                  std::size_t taken) {
    if (!isJoining(operation)) {
        return lineOf(operation);
    }
    const Joining joining = joiningOf(operation);
    // The working String's own allocation fails right after its line; a
    // failure of the second leaves it complete, and unwinding destroys it.
    if (failing == 0) {
        return joining.line + kLengthConstructor;
    }
    std::string trace = joining.line;
    addWorkingString(trace, length, taken);
    add(trace, joining.copyLine);
    add(trace, kDestructor);
    return trace;
}

}  // namespace expected
