// SPDX-License-Identifier: MIT
// The lexer: a script's bytes as tokens, each with its location.

#ifndef TRACED_STRING_EXPLORE_LEXER_H
#define TRACED_STRING_EXPLORE_LEXER_H

#include <explore/front/syntax.h>

#include <string_view>
#include <vector>

namespace explore {

// The tokens of the whole script, ending with one kEnd token. Refuses (raises
// ScriptError) a script over kMaxScriptBytes, a NUL byte, a carriage return not
// followed by a newline, a backslash ending a line, invalid UTF-8 or any other
// character that C++ does not allow outside literals and comments, and
// literals or escapes outside the subset. The tokens' spellings point into
// `source`, which must outlive them.
std::vector<Token> lex(std::string_view source);

}  // namespace explore

#endif  // TRACED_STRING_EXPLORE_LEXER_H
