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

std::string repeated(const std::string& line, int count) {
    std::string lines;
    lines.reserve(line.size() * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        lines += line;
    }
    return lines;
}

std::string copyTrace(int length) { return kCopyConstructor + repeated(kConstSubscript, length); }

std::string assignmentTrace(int length) { return kAssignment + repeated(kConstSubscript, length); }

std::string workingStringTrace(int length, int taken) {
    return kLengthConstructor + repeated(kSubscript, length) +
           repeated(kConstSubscript + kSubscript, taken) + kSubscript;
}

std::string appendTrace(int length, int taken) {
    return kAppend + workingStringTrace(length, taken) + assignmentTrace(length + taken) +
           kDestructor;
}

std::string concatenationTrace(int length, int taken) {
    return kConcatenation + workingStringTrace(length, taken) + copyTrace(length + taken) +
           kDestructor;
}

}  // namespace expected
