// SPDX-License-Identifier: MIT
// String: a hand-written string value type that traces every operation.
//
// A String owns a NUL-terminated buffer of narrow characters together with an
// explicit 16-bit character count. Every constructor, the destructor and every
// operator except stream output begin by writing a fixed trace line to
// std::cout, so a program's standard output shows which String operations ran,
// in which order and how often, down to one line per character copied through
// a subscript. The combining operations (=, +=, +) are built only from the
// constructors, the subscripts and the destructor, so their traces show the
// calls they are made of.
//
// Trace lines are written unformatted (the stream's width and fill do not
// apply to them), end with '\n' and are never flushed by the String itself.
//
// Invariants, held from construction to destruction:
//   - `chars` points to a buffer of exactly `length + 1` bytes owned by this
//     String alone, allocated with new[] and released with delete[];
//   - `chars[length]` is 0; `chars[0]` to `chars[length - 1]` are the
//     characters and may include 0 bytes.
// A caller that writes through the writable subscript at index `length` (the
// terminator) stores 0 there, or takes on restoring it.
//
// Counts saturate at kMaxLength: a longer text keeps its first kMaxLength
// bytes, and appending or concatenating keeps the first kMaxLength characters
// of the combined text. No operation reports an error of its own; only
// std::bad_alloc from the allocator propagates.
//
// String has deliberately no move constructor and no move assignment: moves
// would replace the traced copies, and so change the trace of code using it.

#ifndef TRACED_STRING_STRING_H
#define TRACED_STRING_STRING_H

#include <traced_string/export.h>
#include <traced_string/version.h>

#include <iosfwd>
#include <string_view>

class TRACED_STRING_EXPORT String {
public:
    // The largest number of characters a String holds.
    static constexpr unsigned short kMaxLength = 65535;

    // The operations that write a trace line, one line each.
    enum class Operation {
        kDefaultConstructor,
        kLengthConstructor,
        kTextConstructor,
        kCopyConstructor,
        kDestructor,
        kSubscript,
        kConstSubscript,
        kAssignment,
        kAppend,
        kConcatenation,
    };
    static constexpr int kOperationCount = 10;

    // The line `operation` writes, with its '\n', in the encoding the library
    // was built for (UTF-8, or GBK). Writes nothing.
    static std::string_view traceText(Operation operation);

    // Makes the empty String. Writes "默认构造函数".
    String();

    // Makes a String of `n` zero characters. Writes "带一个无符号短整型参数的构造函数".
    explicit String(unsigned short n);

    // Copies the bytes of `text` before its 0 byte, at most kMaxLength of
    // them; a null `text` makes the empty String. Writes "构造函数". Not
    // explicit: a text converts to a String, as in `s += "abc"`.
    // cppcheck-suppress noExplicitConstructor
    String(const char* text);

    // Copies `other` character by character through its read-only subscript.
    // Writes "复制构造函数执行...", then one "operator[]const执行" per character.
    String(const String& other);

    // Releases the buffer. Writes "析构函数执行...".
    ~String();

    // Returns the number of characters. Writes nothing.
    unsigned short getLength() const;

    // Designates the byte at `index` when `index <= getLength()` (the
    // terminator at `getLength()`), otherwise the last character, or the
    // terminator of an empty String. Writes "operator[]执行".
    char& operator[](unsigned short index);

    // Returns a copy of the byte the writable subscript would designate.
    // Writes "operator[]const执行".
    char operator[](unsigned short index) const;

    // Makes this String a copy of `other`, read through its read-only
    // subscript. Writes "operator=执行...", then, unless `other` is this very
    // String, one "operator[]const执行" per character. If the new buffer cannot
    // be allocated, this String is left exactly as it was.
    String& operator=(const String& other);

    // Appends the characters of `other` (which may be this String) through a
    // working String w of the combined length: writes "operator+=执行...",
    // w's construction, one "operator[]执行" per own character, one
    // "operator[]const执行" and "operator[]执行" pair per appended character,
    // one "operator[]执行" for w's terminator, the assignment of w to this
    // String, and w's destruction.
    void operator+=(const String& other);

    // Returns this String's characters followed by those of `other`; neither
    // changes. Writes "operator+执行...", then as appending does up to and
    // including the terminator, then the copy construction of the result from
    // the working String and the working String's destruction.
    String operator+(const String& other) const;

    // Inserts the characters of `s` up to its first 0 byte, as any
    // NUL-terminated text is inserted (width and fill apply). Writes no trace.
    friend TRACED_STRING_EXPORT std::ostream& operator<<(std::ostream& os, const String& s);

private:
    // The buffer position a subscript at `index` designates.
    unsigned short positionOf(unsigned short index) const;

    // Fills `joined`, made with the combined length of this String and `other`,
    // with the characters of both and stores its terminator: the steps that
    // appending and concatenation share.
    void joinInto(String& joined, const String& other) const;

    unsigned short length;
    char* chars;
};

#endif  // TRACED_STRING_STRING_H
