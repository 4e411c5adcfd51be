// SPDX-License-Identifier: MIT
// The checker: names and types, and the rules of the subset, over the whole
// script before anything runs.

#ifndef TRACED_STRING_EXPLORE_CHECKER_H
#define TRACED_STRING_EXPLORE_CHECKER_H

#include "syntax.h"

namespace explore {

// Resolves every name to its variable (a slot), gives every expression its
// type, and marks the statements whose trace may depend on the order of the
// operands of +. Refuses (raises ScriptError) what C++ would reject and what
// the subset leaves out, as explorer.h lists; the first refusal in the order
// of the statements is the one raised.
void check(Script& script);

}  // namespace explore

#endif  // TRACED_STRING_EXPLORE_CHECKER_H
