// SPDX-License-Identifier: MIT
// The checker: names and types, and the rules of the subset, over the whole
// script before anything runs.

#ifndef TRACED_STRING_EXPLORE_CHECKER_H
#define TRACED_STRING_EXPLORE_CHECKER_H

#include "syntax.h"

namespace explore {

// Resolves every name to its variable (a slot of its function's frame) or
// function, gives every expression its type and value category, marks the
// statements whose trace may depend on an order C++ leaves open, and finds
// the returns whose copy the compilers elide. Refuses what C++ would reject
// and what the subset leaves out, as explorer.h lists: each refusal is added
// to `errors`, and the checker goes on at the next statement or declaration
// until `errors` is full.
void check(Script& script, ScriptErrors& errors);

}  // namespace explore

#endif  // TRACED_STRING_EXPLORE_CHECKER_H
