// SPDX-License-Identifier: MIT
// What String operations are expected to do, stated once for the unit tests,
// the model and the fuzzer: the trace of every operation (built from the rules
// of each operation rather than taken from the implementation, in the
// library's trace encoding), the traces of each failed allocation, and what
// joining two texts holds.

#ifndef TRACED_STRING_TESTS_SUPPORT_EXPECTATIONS_H
#define TRACED_STRING_TESTS_SUPPORT_EXPECTATIONS_H

#include <cstddef>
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
std::string copyTrace(std::size_t length);

// Assignment from another String of `length` characters.
std::string assignmentTrace(std::size_t length);

// Appending `taken` characters to a String of `length` characters.
std::string appendTrace(std::size_t length, std::size_t taken);

// Concatenating a String of `length` characters with `taken` characters.
std::string concatenationTrace(std::size_t length, std::size_t taken);

// Joining, as appending and concatenation do: the characters of `text`
// followed by those of `operand`, cut at String::kMaxLength.
std::string joinedText(const std::string& text, const std::string& operand);

// How many of an operand's `operandLength` characters joining takes after
// `length` characters: as many as fit within String::kMaxLength.
std::size_t charactersTaken(std::size_t length, std::size_t operandLength);

// The operations that allocate an array, each once, but for appending and
// concatenation: they allocate for their working String, then for the
// assignment to the target or for the result.
enum class AllocatingOperation {
    kDefaultConstruction,
    kLengthConstruction,
    kTextConstruction,
    kCopyConstruction,
    kAssigning,  // from another String: self-assignment allocates nothing
    kAppending,
    kConcatenating,
};

// How many array allocations `operation` makes.
int allocationCount(AllocatingOperation operation);

// What `operation` writes when its allocation number `failing` (from 0) throws
// std::bad_alloc: its trace up to the failure, then what unwinding destroys.
// Appending and concatenation join `taken` characters to `length` ones.
std::string failedAllocationTrace(AllocatingOperation operation, int failing,
                                  std::size_t length = 0, std::size_t taken = 0);

}  // namespace expected

#endif  // TRACED_STRING_TESTS_SUPPORT_EXPECTATIONS_H
