// SPDX-License-Identifier: MIT
// Random scripts in string_explore's language, for the differential test that
// runs each one compiled and explored and compares the traces.
//
// A script is the body of a C++ function using String: declarations (several
// declarators per line, const Strings), assignments and appends of Strings and
// text literals, chains of +, subscripts read and written, getLength, output
// chains through std::cout, casts to String (`String("x")`, `String{b}`),
// nested blocks declaring Strings that may hide outer ones, empty statements,
// comments, and text literals with every escape, adjacent parts and UTF-8. Every script compiles:
// the generator knows the names in scope and whether each String is const, and it models each
// String's length, so that it never writes a non-zero character at a String's terminator (which C++
// leaves undefined once the String is printed). It keeps a script's trace short but, now and then,
// takes a String to the 65535-character limit.
//
// The same seed gives the same script on every platform and standard library:
// the choices come from std::mt19937, whose numbers the standard fixes, reduced
// by the generator itself rather than by a standard distribution.

#ifndef TRACED_STRING_TESTS_EXPLORE_DIFFERENTIAL_SCRIPT_GENERATOR_H
#define TRACED_STRING_TESTS_EXPLORE_DIFFERENTIAL_SCRIPT_GENERATOR_H

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

namespace differential {

// What a script exercises, so that a stream of scripts can be checked to cover
// the whole language.
enum class Feature {
    kMultipleDeclarators,
    kConstString,
    kLengthConstructor,
    kCopyDeclaration,
    kDeclarationFromSum,
    kAssignment,
    kAppend,
    kSelfAssignment,
    kSelfAppend,
    kSumStatement,
    kChain,
    kBothOperandsCall,
    kSubscriptRead,
    kConstSubscript,
    kSubscriptWrite,
    kSubscriptCopy,
    kSubscriptAtLength,
    kSubscriptAboveLength,
    kSubscript65535,
    kGetLength,
    kOutputChain,
    kBlockDeclaration,
    kHiddenName,
    kCast,
    kBraces,
    kEmptyStatement,
    kLineComment,
    kBlockComment,
    kEscape,
    kNulInLiteral,
    kNumericEscape,
    kAdjacentLiterals,
    kUtf8,
    kLengthLimit,
};
inline constexpr std::size_t kFeatureCount = static_cast<std::size_t>(Feature::kLengthLimit) + 1;

// A short name of `feature`, for messages.
std::string_view nameOf(Feature feature);

struct GeneratedScript {
    std::string text;
    // Some + in the script has two operands that both make traced calls (a sum,
    // or a text converted to a String), so its trace depends on which operand
    // the compiler evaluates first, which C++ leaves open.
    bool operandOrderMatters = false;
    std::bitset<kFeatureCount> features;
};

// The script for `seed`.
GeneratedScript generateScript(std::uint32_t seed);

}  // namespace differential

#endif  // TRACED_STRING_TESTS_EXPLORE_DIFFERENTIAL_SCRIPT_GENERATOR_H
