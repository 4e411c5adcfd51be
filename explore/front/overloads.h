// SPDX-License-Identifier: MIT
// Overload resolution, as C++17 does it for the subset's types: how each
// argument converts to each parameter (an implicit conversion sequence,
// ranked), and which of the functions that could be called is the best.
// The checker uses it to choose among a class's constructors and among the
// program's own operators.

#ifndef TRACED_STRING_EXPLORE_OVERLOADS_H
#define TRACED_STRING_EXPLORE_OVERLOADS_H

#include <explore/front/syntax.h>

#include <vector>

namespace explore {

// The ranks of implicit conversion sequences, best first ([over.ics.rank]).
enum class Rank : std::uint8_t {
    kExact,        // the same type, or a reference bound directly to it
    kPromotion,    // char, bool or unsigned short to int
    kConversion,   // between the other scalars, and a text's pointer to bool
    kUserDefined,  // through a constructor: String("text"), or a class's converting one
    kNone,         // no conversion: the function cannot be called with it
};

// How one argument converts to one parameter.
struct Conversion {
    Rank rank = Rank::kNone;
    // A reference bound directly to the argument, and whether it is a
    // const reference where the argument is not const, which a non-const
    // reference beats.
    bool binds = false;
    bool addsConst = false;
    // A reference bound, directly or to a temporary, and whether it is an
    // rvalue reference (T&&), which beats an lvalue one for an rvalue.
    bool reference = false;
    bool rvalueReference = false;
    bool textToBool = false;  // a text literal's pointer converted to bool
    // kUserDefined: the class's constructor that converts, -1 for String's.
    int converter = -1;
    // kUserDefined through a class's constructors of which no one is best.
    bool ambiguous = false;
};

// The function chosen, or why none is.
struct Choice {
    int function = -1;  // in Script::functions; -1 if none is viable or no one is best
    bool ambiguous = false;
    std::vector<int> best;                // ambiguous: the viable functions no other beats
    std::vector<Conversion> conversions;  // the chosen one's, by argument
};

// How `argument` (checked) converts to a parameter of `parameter`. With
// `userDefined` false, no constructor converts it: C++ allows one
// user-defined conversion in a sequence, and none in the argument of a
// constructor that is converting another.
Conversion convert(const Script& script, const Type& parameter, ExpressionId argument,
                   bool userDefined = true);

// Whether `function` can be called with `count` arguments: as many as it
// has parameters, or fewer where the others have default arguments.
bool takes(const Script& script, const Function& function, std::size_t count);

// The best of `candidates` (Script::functions) for `arguments` (checked),
// as C++ chooses it ([over.match.best]); with `convertingOnly`, explicit
// constructors are not candidates (copy-initialisation).
Choice choose(const Script& script, const std::vector<int>& candidates,
              const std::vector<ExpressionId>& arguments, bool convertingOnly,
              bool userDefined = true);

// The best of `candidates` for an operator applied to `left` and `right`
// (checked): a member of `left`'s class takes it as its object and `right`
// as its one argument, a function outside classes takes both as its two
// ([over.match.oper]).
Choice chooseOperator(const Script& script, const std::vector<int>& candidates, ExpressionId left,
                      ExpressionId right);

}  // namespace explore

#endif  // TRACED_STRING_EXPLORE_OVERLOADS_H
