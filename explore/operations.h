// SPDX-License-Identifier: MIT
// The traced operations' names: the one table that the views, the JSON and,
// through the JSON, the web page read.

#ifndef TRACED_STRING_EXPLORE_OPERATIONS_H
#define TRACED_STRING_EXPLORE_OPERATIONS_H

#include <traced_string/String.h>

#include <array>
#include <cstddef>
#include <string_view>

namespace explore {

struct OperationNames {
    std::string_view key;      // in the JSON's "calls"
    std::string_view name;     // in full, in the views
    std::string_view heading;  // the summary's column
};

// In the order of String::Operation.
inline constexpr std::array<OperationNames, String::kOperationCount> kOperations = {{
    {"defaultConstructor", "default constructor", "def"},
    {"lengthConstructor", "length constructor", "len"},
    {"textConstructor", "text constructor", "text"},
    {"copyConstructor", "copy constructor", "copy"},
    {"destructor", "destructor", "dtor"},
    {"subscript", "operator[]", "[]"},
    {"constSubscript", "operator[] const", "[]c"},
    {"assignment", "operator=", "="},
    {"append", "operator+=", "+="},
    {"concatenation", "operator+", "+"},
}};

inline const OperationNames& namesOf(String::Operation operation) {
    return kOperations[static_cast<std::size_t>(operation)];
}

}  // namespace explore

#endif  // TRACED_STRING_EXPLORE_OPERATIONS_H
