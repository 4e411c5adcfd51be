// SPDX-License-Identifier: MIT
// The parser: tokens as a syntax tree, by recursive descent.

#ifndef TRACED_STRING_EXPLORE_PARSER_H
#define TRACED_STRING_EXPLORE_PARSER_H

#include <vector>

#include "syntax.h"

namespace explore {

// The script the tokens spell, its statements in order and ending with one
// kScriptEnd. Refuses (raises ScriptError) a syntax error, a construct outside
// the subset's grammar, and an expression nested deeper than kMaxNesting.
// Names are not looked up here. The tree's names point into the tokens'
// source.
Script parse(const std::vector<Token>& tokens);

}  // namespace explore

#endif  // TRACED_STRING_EXPLORE_PARSER_H
