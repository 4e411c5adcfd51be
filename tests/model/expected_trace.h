// The traces String operations are expected to write, built from the rules of
// each operation rather than taken from the implementation, in the library's
// trace encoding.

#ifndef TRACED_STRING_TESTS_MODEL_EXPECTED_TRACE_H
#define TRACED_STRING_TESTS_MODEL_EXPECTED_TRACE_H

#include <string>

namespace expected {

// One trace line per operation.
extern const std::string kDefaultConstructor;
extern const std::string kLengthConstructor;
extern const std::string kTextConstructor;
extern const std::string kCopyConstructor;
extern const std::string kDestructor;
extern const std::string kSubscript;
extern const std::string kConstSubscript;
extern const std::string kAssignment;
extern const std::string kAppend;
extern const std::string kConcatenation;

// Copy construction from a String of `length` characters.
std::string copyTrace(int length);

// Assignment from another String of `length` characters.
std::string assignmentTrace(int length);

// What appending and concatenation write while they build their working String
// from `length` characters and `taken` more: its construction, the characters
// stored, and its terminator.
std::string workingStringTrace(int length, int taken);

// Appending `taken` characters to a String of `length` characters.
std::string appendTrace(int length, int taken);

// Concatenating a String of `length` characters with `taken` characters.
std::string concatenationTrace(int length, int taken);

}  // namespace expected

#endif  // TRACED_STRING_TESTS_MODEL_EXPECTED_TRACE_H
