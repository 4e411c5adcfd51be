// SPDX-License-Identifier: MIT
#include <traced_string/String.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <iostream>
#include <memory>
#include <string_view>
#include <utility>

#ifdef TRACED_STRING_OBSERVED
#include <traced_string/observation.h>
#endif

namespace {

constexpr bool kTraceInGbk = TRACED_STRING_ENCODING_IS_GBK != 0;

// A trace text in the encoding this library was built for: UTF-8, or GBK (code
// page 936). The GBK bytes are spelled out, so that no compiler's charset
// setting is involved.
constexpr std::string_view encoded(std::string_view utf8, std::string_view gbk) {
    return kTraceInGbk ? gbk : utf8;
}

// What each traced operation writes to std::cout before it does anything else,
// in the order of String::Operation.
constexpr std::array<std::string_view, String::kOperationCount> kTraceTexts = {
    encoded("默认构造函数\n", "\xc4\xac\xc8\xcf\xb9\xb9\xd4\xec\xba\xaf\xca\xfd\n"),
    encoded("带一个无符号短整型参数的构造函数\n",
            "\xb4\xf8\xd2\xbb\xb8\xf6\xce\xde\xb7\xfb\xba\xc5\xb6\xcc\xd5\xfb\xd0\xcd\xb2\xce\xca"
            "\xfd\xb5\xc4\xb9\xb9\xd4\xec\xba\xaf\xca\xfd\n"),
    encoded("构造函数\n", "\xb9\xb9\xd4\xec\xba\xaf\xca\xfd\n"),
    encoded("复制构造函数执行...\n",
            "\xb8\xb4\xd6\xc6\xb9\xb9\xd4\xec\xba\xaf\xca\xfd\xd6\xb4\xd0\xd0...\n"),
    encoded("析构函数执行...\n", "\xce\xf6\xb9\xb9\xba\xaf\xca\xfd\xd6\xb4\xd0\xd0...\n"),
    encoded("operator[]执行\n", "operator[]\xd6\xb4\xd0\xd0\n"),
    encoded("operator[]const执行\n", "operator[]const\xd6\xb4\xd0\xd0\n"),
    encoded("operator=执行...\n", "operator=\xd6\xb4\xd0\xd0...\n"),
    encoded("operator+=执行...\n", "operator+=\xd6\xb4\xd0\xd0...\n"),
    encoded("operator+执行...\n", "operator+\xd6\xb4\xd0\xd0...\n"),
};
static_assert(!kTraceTexts.back().empty(), "one trace text for each String::Operation");

// The stream trace lines go to. std::cout is constructed by the first
// std::ios_base::Init; this one makes sure that has happened even when a String
// is built during static initialisation, before any other translation unit's
// <iostream> has set the standard streams up. Being constructed during the
// first trace, it is destroyed after every String built before then, so that
// their destructor lines are still flushed at exit.
std::ostream& traceStream() {
    // cppcheck-suppress unusedVariable ; constructed for what its constructor does
    static const std::ios_base::Init standardStreams;
    return std::cout;
}

// Writes the trace line of `operation`, unformatted and without a flush.
void trace(String::Operation operation) {
    const std::string_view text = String::traceText(operation);
    traceStream().write(text.data(), static_cast<std::streamsize>(text.size()));
}

#ifdef TRACED_STRING_OBSERVED
// The one told of each trace line, or null (the explorer's copy of the library).
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables)
traced_string::TraceObserver* currentObserver = nullptr;

// Writes the trace line of `self`'s `operation`, then tells the observer.
inline void traceOn(const String& self, String::Operation operation) {
    trace(operation);
    if (currentObserver != nullptr) {
        currentObserver->traced(operation, self);
    }
}
#else
// Writes the trace line of `self`'s `operation`. The shipped library tells no
// one: this is trace() itself, and its object code is the same as if the
// operations called trace() directly.
inline void traceOn(const String& /*self*/, String::Operation operation) { trace(operation); }
#endif

// The count of a combined text: the sum, or kMaxLength where the sum is larger.
unsigned short saturatedSum(unsigned short a, unsigned short b) {
    return static_cast<unsigned short>(std::min<int>(a + b, String::kMaxLength));
}

// Allocates `length + 1` bytes and copies `source`'s characters into them through
// its read-only subscript, one traced call per character, then stores the
// terminator. The caller owns the result.
std::unique_ptr<char[]> copyThroughSubscript(const String& source) {
    const unsigned short length = source.getLength();
    std::unique_ptr<char[]> buffer(new char[length + 1U]);
    for (unsigned short i = 0; i < length; ++i) {
        buffer[i] = source[i];
    }
    buffer[length] = 0;
    return buffer;
}

}  // namespace

#ifdef TRACED_STRING_OBSERVED
traced_string::TraceObserver* traced_string::observeTraces(TraceObserver* observer) {
    return std::exchange(currentObserver, observer);
}
#endif

String::String() {
    traceOn(*this, Operation::kDefaultConstructor);
    length = 0;
    chars = new char[1]();
}

String::String(unsigned short n) {
    traceOn(*this, Operation::kLengthConstructor);
    chars = new char[n + 1U]();
    length = n;
}

String::String(const char* text) {
    traceOn(*this, Operation::kTextConstructor);
    const std::size_t textLength = text == nullptr ? 0 : std::strlen(text);
    length = static_cast<unsigned short>(std::min<std::size_t>(textLength, kMaxLength));
    chars = new char[length + 1U];
    std::copy_n(text, length, chars);
    chars[length] = 0;
}

String::String(const String& other) {
    traceOn(*this, Operation::kCopyConstructor);
    length = other.getLength();
    chars = copyThroughSubscript(other).release();
}

String::~String() {
    traceOn(*this, Operation::kDestructor);
    delete[] chars;
    length = 0;
}

unsigned short String::getLength() const { return length; }

std::string_view String::traceText(Operation operation) {
    return kTraceTexts.at(static_cast<std::size_t>(operation));
}

char& String::operator[](unsigned short index) {
    traceOn(*this, Operation::kSubscript);
    return chars[positionOf(index)];
}

char String::operator[](unsigned short index) const {
    traceOn(*this, Operation::kConstSubscript);
    return chars[positionOf(index)];
}

String& String::operator=(const String& other) {
    traceOn(*this, Operation::kAssignment);
    if (this == &other) {
        return *this;
    }
    // The new buffer is complete before the old one goes, so a failed
    // allocation leaves this String as it was.
    std::unique_ptr<char[]> copy = copyThroughSubscript(other);
    delete[] chars;
    chars = copy.release();
    length = other.getLength();
    return *this;
}

void String::operator+=(const String& other) {
    traceOn(*this, Operation::kAppend);
    String joined(saturatedSum(length, other.getLength()));
    joinInto(joined, other);
    *this = joined;
}

String String::operator+(const String& other) const {
    traceOn(*this, Operation::kConcatenation);
    String joined(saturatedSum(length, other.getLength()));
    joinInto(joined, other);
    // An explicit copy: the result is copy-constructed from the working String
    // (and traced as such) whatever the compiler could otherwise elide.
    return String(joined);
}

std::ostream& operator<<(std::ostream& os, const String& s) { return os << s.chars; }

unsigned short String::positionOf(unsigned short index) const {
    if (index <= length) {
        return index;
    }
    return length == 0 ? 0 : static_cast<unsigned short>(length - 1);
}

void String::joinInto(String& joined, const String& other) const {
    int i = 0;
    for (; i < length; ++i) {
        joined[static_cast<unsigned short>(i)] = chars[i];
    }
    // The operand's count is read on every pass; the characters that do not
    // fit within kMaxLength are not taken.
    for (int j = 0; j < other.getLength() && i < joined.getLength(); ++j, ++i) {
        const char c = other[static_cast<unsigned short>(j)];
        joined[static_cast<unsigned short>(i)] = c;
    }
    joined[joined.getLength()] = 0;
}
