// SPDX-License-Identifier: MIT
// Capturing what the script writes to std::cout, in memory.

#ifndef TRACED_STRING_EXPLORE_CAPTURE_H
#define TRACED_STRING_EXPLORE_CAPTURE_H

#include <cstddef>
#include <ios>
#include <streambuf>
#include <string>
#include <string_view>

namespace explore {

// A stream buffer that appends everything written to it to one string, up to
// a limit; past the limit it keeps nothing more and says so. Writes never
// fail, so a stream on it never enters a failed state.
class CaptureBuffer : public std::streambuf {
public:
    explicit CaptureBuffer(std::size_t limit) : limit_(limit) {}
    ~CaptureBuffer() override;
    CaptureBuffer(const CaptureBuffer&) = delete;
    CaptureBuffer& operator=(const CaptureBuffer&) = delete;

    std::size_t size() const { return used_; }
    std::size_t limit() const { return limit_; }
    std::string_view bytes() const { return std::string_view(bytes_, used_); }
    // Whether more than the limit was written; what is kept is then cut short.
    bool overflowed() const { return overflowed_; }
    // A copy of what was written.
    std::string text() const { return std::string(bytes_, used_); }

protected:
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int_type overflow(int_type c) override;

private:
    void append(const char* text, std::size_t count);

    // Grown by doubling with std::realloc, which moves no bytes for a large
    // buffer on most systems; so each write is one copy into room already there.
    char* bytes_ = nullptr;
    std::size_t used_ = 0;
    std::size_t capacity_ = 0;
    std::size_t limit_;
    bool overflowed_ = false;
};

// While it lives, std::cout writes to `buffer`, with the formatting of a
// freshly started program; afterwards std::cout is as it was, on every path.
class CoutCapture {
public:
    explicit CoutCapture(CaptureBuffer& buffer);
    ~CoutCapture();
    CoutCapture(const CoutCapture&) = delete;
    CoutCapture& operator=(const CoutCapture&) = delete;

private:
    std::streambuf* previous_;
    std::ios_base::iostate state_;
    std::ios_base::fmtflags flags_;
    std::streamsize width_;
    std::streamsize precision_;
    char fill_;
};

}  // namespace explore

#endif  // TRACED_STRING_EXPLORE_CAPTURE_H
