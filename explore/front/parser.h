// SPDX-License-Identifier: MIT
// The parser: tokens as a syntax tree, by recursive descent.

#ifndef TRACED_STRING_EXPLORE_PARSER_H
#define TRACED_STRING_EXPLORE_PARSER_H

#include <explore/front/syntax.h>

#include <vector>

namespace explore {

// The script the tokens spell: a whole program (#include lines, using
// declarations, structs, functions and int main()) when it has a directive or
// defines main, otherwise the body of main. Refuses a syntax error, a
// construct outside the subset's grammar, an expression nested deeper than
// kMaxNesting and statements nested deeper than kMaxBlockNesting: each
// refusal is added to `errors`, and the parser goes on at the next statement
// or declaration, until `errors` is full. Names are not looked up here, but
// for the names of structs, which a declaration needs to be told from an
// expression. The tree's names point into the tokens' source.
Script parse(const std::vector<Token>& tokens, ScriptErrors& errors);

}  // namespace explore

#endif  // TRACED_STRING_EXPLORE_PARSER_H
