// SPDX-License-Identifier: MIT
// Test support: the trace texts in the encoding the library was built for.

#ifndef TRACED_STRING_TESTS_SUPPORT_ENCODING_H
#define TRACED_STRING_TESTS_SUPPORT_ENCODING_H

#include <string>

// The encoding the library under test writes its traces in, as iconv names it.
extern const char* const kTraceEncoding;

// `text` converted from encoding `from` to encoding `to`; throws
// std::runtime_error if it cannot be.
std::string converted(const std::string& text, const char* from, const char* to);

// `utf8` in the library's trace encoding.
std::string inTraceEncoding(const std::string& utf8);

#endif  // TRACED_STRING_TESTS_SUPPORT_ENCODING_H
