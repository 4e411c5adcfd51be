// SPDX-License-Identifier: MIT
// Random scripts in string_explore's language, for the differential test that
// runs each one compiled and explored and compares the traces.
//
// A script is the body of main, or a whole program: the two #include lines,
// perhaps `using namespace std;` or using declarations of cout and endl,
// structs, functions (declared before main and defined after it, or defined
// before it) and main, which always ends in `return 0;`.
//
// A body uses Strings: declarations (several declarators per line, const
// Strings), assignments (chained too) and appends of Strings and text literals,
// chains of +, subscripts read and written, getLength, output chains through
// std::cout, casts to String (`String("x")`, `String{b}`, as statements too),
// nested blocks declaring Strings that may hide outer ones, empty statements,
// comments, and text literals with every escape, adjacent parts and UTF-8. It
// also uses int, bool, char and unsigned short variables with arithmetic,
// comparisons, logic, ++, -- and compound assignment; if and else; for, while
// and do-while loops with break and continue; ?: between Strings; references
// to Strings, and const references that keep a temporary alive; and arrays of
// Strings. A whole program adds structs of Strings and scalars (and arrays of
// them) and functions taking Strings by value, by const reference and by
// reference and scalars, returning nothing, a String (a named local, one of
// two locals, a parameter or a temporary), a reference or a scalar, with early
// returns, returns from loops and, in a few fixed shapes, recursion; String&&
// parameters, bound to a temporary or to a String given by std::move; and
// default arguments (scalars, texts, String temporaries) that calls may leave
// out, given in the declaration before main where there is one. A whole
// program includes <utility> where it uses std::move or std::swap: std::move
// of a String in a declaration, an assignment or an argument (a copy all the
// same, as String has no move), and std::swap of two Strings. A body may use
// range-based for over an array of Strings (by value, &, const&, auto, auto&
// or const auto&, each pass first using the variable), and auto, auto& and
// const auto& variables of Strings and scalars, deduced as C++ deduces them
// (never from a text, which would make a pointer).
//
// A whole program may also define classes of its own (`class` or `struct`,
// with `public:` and `private:` sections) of Strings, scalars and objects of
// the classes before them, with default member initialisers and a random set
// of user-declared special members, each printing its own line: a default
// constructor (perhaps delegating, defaulted or deleted), constructors with
// parameters (some explicit, some converting), member initialiser lists in
// the members' order, and a copy constructor, a copy assignment and a
// destructor, each written, defaulted, deleted or left to C++, in the class or
// after it, and a move constructor and a move assignment (now and then
// noexcept), each written (taking the members by std::move or by name and
// emptying the String it moved from), defaulted, deleted or left to C++, with
// C++17's rules: C++ declares the moves only where the class declares no
// copy, no destructor and no other move, and deletes the copies it would
// declare where the class declares a move; constructors may have default
// arguments, where no other constructor could take the call; and member
// functions, const and not, in the class and after it,
// naming members bare and through this->, returning scalars, Strings, a const
// String& to a member, *this by reference for chaining and a copy of *this.
// main declares objects of them (by default, with arguments in parentheses or
// braces, copied, moved by std::move, from temporaries, converted,
// value-initialised, auto), arrays of them and references to them (auto& and
// const auto& too), loops over those arrays with range-based for, assigns
// them (copies from lvalues, moves from temporaries and std::move), swaps
// them with std::swap, calls their member functions on objects, references
// and temporaries, and passes them to and returns them from functions of a
// few fixed shapes (by value and by rvalue reference in; a named local, one
// of two locals, moved where the class can move, or a temporary out). The
// generator runs every constructor, assignment, move and member function in
// its model: it never uses a deleted special member (a move C++ declares and
// deletes, or that the class deletes, included), nor an implicit copy that
// C++ deprecates beside a declared one (the compilers warn of it), never
// moves an object into itself, never moves from a temporary (which clang
// warns of), never reads or copies a scalar member that nothing gave a value,
// and never reads a member in an initialiser before it is made.
//
// Every script compiles and has no undefined behaviour: the generator knows
// the names in scope, their types and whether each String is const, and it
// models every String's characters and every scalar's value, so that it never
// writes a non-zero character at a String's terminator (which C++ leaves
// undefined once the String is printed), never lets an int overflow or divide
// by zero, never indexes an array out of its bounds, never binds a reference
// that could outlive its String, and runs each loop and call in its model to
// know what it does. A loop's body, or a function's, is written once but runs
// many times: the generator writes it again for every pass or call, from the
// same choices, and keeps it only if the text comes out the same each time. It
// keeps a script's trace short but, now and then, takes a String to the
// 65535-character limit.
//
// The same seed gives the same script on every platform and standard library,
// and whichever compiler built the generator: the choices come from
// std::mt19937, whose numbers the standard fixes, reduced by the generator
// itself rather than by a standard distribution, and drawn in an order C++
// sets (never two in the arguments of one call, or the operands of one +,
// whose order each compiler chooses).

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
    kIntVariable,
    kBoolVariable,
    kCharVariable,
    kUnsignedShortVariable,
    kArithmetic,
    kDivision,
    kComparison,
    kLogic,
    kIncrement,
    kCompoundAssignment,
    kScalarOutput,
    kSubscriptInExpression,
    kIfElse,
    kElseIf,
    kForLoop,
    kWhileLoop,
    kDoWhileLoop,
    kBreak,
    kContinue,
    kLoopNeverRuns,
    kConditional,
    kReferenceVariable,
    kConstReferenceVariable,
    kLifetimeExtension,
    kChainedAssignment,
    kTemporaryStatement,
    kArrayOfStrings,
    kWholeProgram,
    kUsingDirective,
    kUsingDeclarations,
    kDeclaredBeforeDefined,
    kByValueParameter,
    kConstReferenceParameter,
    kReferenceParameter,
    kScalarParameter,
    kVoidFunction,
    kNamedReturn,
    kReturnOfTwoLocals,
    kReturnOfParameter,
    kReturnOfTemporary,
    kScalarReturn,
    kReferenceReturn,
    kConstReferenceReturn,
    kAssignmentToCall,
    kRecursion,
    kEarlyReturn,
    kReturnFromLoop,
    kTwoCallingArguments,
    kStruct,
    kStructCopy,
    kStructAssignment,
    kArrayOfStructs,
    kClass,
    kPrivateMember,
    kDefaultMemberInitialiser,
    kMemberOfClassType,
    kIndeterminateMember,
    kDefaultConstructor,
    kConstructorWithParameters,
    kExplicitConstructor,
    kConvertingConstructor,
    kDelegatingConstructor,
    kMemberInitialiserList,
    kInitialiserFromEarlierMember,
    kCopyConstructor,
    kCopyAssignment,
    kDestructor,
    kDefaultedSpecialMember,
    kDeletedSpecialMember,
    kDefinedOutsideClass,
    kImplicitSpecialMembers,
    kValueInitialisedObject,
    kConstMemberFunction,
    kChainedMemberCalls,
    kThisArrow,
    kMemberReturningConstReference,
    kCopyOfThis,
    kCallOnTemporary,
    kCallThroughReference,
    kObjectDeclaredFromTemporary,
    kObjectCopied,
    kObjectAssigned,
    kObjectAssignedFromTemporary,
    kObjectByValueParameter,
    kObjectNamedReturn,
    kObjectCopiedReturn,
    kObjectTemporaryReturn,
    kArrayOfObjects,
    kObjectTemporaryStatement,
    kMoveConstructor,
    kMoveAssignment,
    kImplicitMove,
    kNoexcept,
    kMoveOnlyClass,
    kMovedReturn,
    kStringMoved,
    kObjectMoved,
    kRvalueReferenceParameter,
    kObjectRvalueReferenceParameter,
    kStringSwap,
    kObjectSwap,
    kRangeFor,
    kRangeForReference,
    kRangeForAuto,
    kRangeForOverObjects,
    kAutoVariable,
    kAutoReference,
    kDefaultArgument,
    kConstructorDefaultArgument,
};
inline constexpr std::size_t kFeatureCount =
    static_cast<std::size_t>(Feature::kConstructorDefaultArgument) + 1;

// A short name of `feature`, for messages.
std::string_view nameOf(Feature feature);

struct GeneratedScript {
    std::string text;
    // Some + that runs has two operands that both make traced calls (a sum, or
    // a text converted to a String), or some call that runs has two arguments
    // that both write to std::cout (a copy into a by-value parameter, a
    // conversion, a subscript, a call that writes), so its trace depends on
    // which operand the compiler evaluates first, which C++ leaves open.
    bool operandOrderMatters = false;
    std::bitset<kFeatureCount> features;
};

// The script for `seed`.
GeneratedScript generateScript(std::uint32_t seed);

}  // namespace differential

#endif  // TRACED_STRING_TESTS_EXPLORE_DIFFERENTIAL_SCRIPT_GENERATOR_H
