// SPDX-License-Identifier: MIT
// The checker: names and types, and the rules of the subset, over the whole
// script before anything runs.

#ifndef TRACED_STRING_EXPLORE_CHECKER_H
#define TRACED_STRING_EXPLORE_CHECKER_H

#include <explore/front/syntax.h>

namespace explore {

// Resolves every name to its variable (a slot of its function's frame) or
// function, gives every expression its type and value category, marks the
// statements whose trace may depend on an order C++ leaves open, and finds
// the returns whose copy the compilers elide. Refuses what C++ would reject
// and what the subset leaves out, as explorer.h lists: each refusal is added
// to `errors`, and the checker goes on at the next statement or declaration
// until `errors` is full.
void check(Script& script, ScriptErrors& errors);

// A change or a read of a scalar by the caller's evaluation of an expression
// (a called function's body is sequenced with it), through the expression
// that designates the scalar.
struct ScalarAccess {
    const Expression* designator = nullptr;
    bool change = false;
    Location where;  // the change's operator, or the read's designator
};

// The refusal of two accesses to one scalar, at least one a change, made in
// the two operands of `unsequenced`, which C++ leaves unsequenced: undefined
// behaviour. It is at the change, the later of two.
ScriptError unsequencedAccesses(const ScalarAccess& first, const ScalarAccess& second,
                                const Expression& unsequenced, const Script& script);

}  // namespace explore

#endif  // TRACED_STRING_EXPLORE_CHECKER_H
