// SPDX-License-Identifier: MIT
// The rules that a run with attribution keeps about the lifetimes of its
// Strings, stated once for the explorer's tests, its differential test and its
// fuzzer, which read the runs from the results or from the JSON.

#ifndef TRACED_STRING_TESTS_SUPPORT_LIFETIMES_H
#define TRACED_STRING_TESTS_SUPPORT_LIFETIMES_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lifetimes {

// What a trace line did to the String it acted on.
enum class Role { kConstruction, kUse, kDestruction };

// A trace line: the index of the String it acted on among the run's, and what it did.
struct Line {
    std::int64_t object = 0;
    Role role = Role::kUse;
};

// A String of a run: the indexes of the trace lines of its construction and
// of its destruction, none if it was not destroyed.
struct Object {
    std::uint64_t constructed = 0;
    std::optional<std::uint64_t> destroyed;
    // Made by new (or a part of what new made): nothing may destroy it, as
    // nothing may delete it (a leak).
    bool fromNew = false;
};

// Why `objects` and `lines` break a rule, or "" if they keep them all: each
// line acts on one of the objects, alive at that line (from its construction
// to its destruction, both included); each object is constructed by exactly
// one line, the one `constructed` names, and destroyed by exactly one line,
// after it, the one `destroyed` names (or, if it is fromNew, by none).
std::string fault(const std::vector<Object>& objects, const std::vector<Line>& lines);

}  // namespace lifetimes

#endif  // TRACED_STRING_TESTS_SUPPORT_LIFETIMES_H
