// SPDX-License-Identifier: MIT
// Sending std::cout somewhere else for a while, and back on every path out.

#ifndef TRACED_STRING_TESTS_SUPPORT_COUT_REDIRECT_H
#define TRACED_STRING_TESTS_SUPPORT_COUT_REDIRECT_H

#include <streambuf>

// While it exists, std::cout writes to the stream buffer it was given (a
// CaptureBuffer to capture, a DiscardingBuffer to discard, or any other);
// its destructor gives std::cout back the buffer it had, so the original
// returns however the scope is left, a thrown std::bad_alloc included. The
// buffer given must outlive the redirect.
class CoutRedirect {
public:
    explicit CoutRedirect(std::streambuf& buffer);
    ~CoutRedirect();
    CoutRedirect(const CoutRedirect&) = delete;
    CoutRedirect& operator=(const CoutRedirect&) = delete;

private:
    std::streambuf* const original_;
};

#endif  // TRACED_STRING_TESTS_SUPPORT_COUT_REDIRECT_H
