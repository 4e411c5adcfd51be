// SPDX-License-Identifier: MIT
// Reading a String's whole buffer without leaving trace lines behind.

#ifndef TRACED_STRING_TESTS_SUPPORT_STRING_BYTES_H
#define TRACED_STRING_TESTS_SUPPORT_STRING_BYTES_H

#include <traced_string/String.h>

#include <string>

// The bytes of `s` from position 0 to its terminator at getLength(), read
// through the read-only subscript with the trace lines of the reads discarded.
std::string bytesOf(const String& s);

// `text` followed by the terminator, as bytesOf reports a String holding `text`.
std::string terminated(const std::string& text);

#endif  // TRACED_STRING_TESTS_SUPPORT_STRING_BYTES_H
