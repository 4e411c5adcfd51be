// SPDX-License-Identifier: MIT
// The traced operations' names, what their trace texts say in English and what
// each does to its String: the one table that the views, the JSON and, through
// the JSON, the web page read.

#ifndef TRACED_STRING_EXPLORE_OPERATIONS_H
#define TRACED_STRING_EXPLORE_OPERATIONS_H

#include <traced_string/String.h>

#include <array>
#include <cstddef>
#include <string_view>

namespace explore {

// What an operation does to the String it acts on, as the lifelines mark it.
enum class Effect { kConstructs, kDestroys, kCalls };

struct OperationNames {
    std::string_view key;      // in the JSON's "calls"
    std::string_view name;     // in full, in the views
    std::string_view heading;  // the summary's column
    // What the trace text says, in English for a learner: the annotated view's
    // --gloss.
    std::string_view gloss;
    Effect effect;  // on the String it acts on
};

// In the order of String::Operation.
inline constexpr std::array<OperationNames, String::kOperationCount> kOperations = {{
    {"defaultConstructor", "default constructor", "def", "default constructor: an empty String",
     Effect::kConstructs},
    {"lengthConstructor", "length constructor", "len", "length constructor: n zero characters",
     Effect::kConstructs},
    {"textConstructor", "text constructor", "text", "text constructor: from a text such as \"abc\"",
     Effect::kConstructs},
    {"copyConstructor", "copy constructor", "copy", "copy constructor: a copy of another String",
     Effect::kConstructs},
    {"destructor", "destructor", "dtor", "destructor: the String ends, its characters freed",
     Effect::kDestroys},
    {"subscript", "operator[]", "[]", "writable subscript: s[i] on a String not const",
     Effect::kCalls},
    {"constSubscript", "operator[] const", "[]c",
     "read-only subscript: s[i] on a const String or const&", Effect::kCalls},
    {"assignment", "operator=", "=", "assignment: s = t copies t into s", Effect::kCalls},
    {"append", "operator+=", "+=", "append: s += t adds t to the end of s", Effect::kCalls},
    {"concatenation", "operator+", "+", "concatenation: s + t makes a new String", Effect::kCalls},
}};

inline const OperationNames& namesOf(String::Operation operation) {
    return kOperations[static_cast<std::size_t>(operation)];
}

}  // namespace explore

#endif  // TRACED_STRING_EXPLORE_OPERATIONS_H
