// SPDX-License-Identifier: MIT
// The rules of lifetimes.h applied to the results of the explorer's library,
// for the tests and the fuzzer that link it.

#ifndef TRACED_STRING_TESTS_SUPPORT_EXPLORED_LIFETIMES_H
#define TRACED_STRING_TESTS_SUPPORT_EXPLORED_LIFETIMES_H

#include <explore/vocabulary.h>

#include <optional>
#include <string>
#include <vector>

#include "lifetimes.h"

namespace lifetimes {

inline Role roleOf(String::Operation operation) {
    switch (operation) {
        case String::Operation::kDefaultConstructor:
        case String::Operation::kLengthConstructor:
        case String::Operation::kTextConstructor:
        case String::Operation::kCopyConstructor:
            return Role::kConstruction;
        case String::Operation::kDestructor:
            return Role::kDestruction;
        default:
            return Role::kUse;
    }
}

// Why the Strings of `results`, of a run with attribution, break a rule, or "".
inline std::string faultOf(const explore::Results& results) {
    std::vector<Object> objects;
    for (const explore::TracedObject& object : results.objects) {
        Object entry;
        entry.constructed = object.constructed;
        if (object.destroyed != explore::kNotDestroyed) {
            entry.destroyed = object.destroyed;
        }
        entry.fromNew = object.kind == explore::ObjectKind::kHeap;
        objects.push_back(entry);
    }
    std::vector<Line> lines;
    for (const explore::TraceLine& line : results.lines) {
        lines.push_back({line.object, roleOf(line.operation)});
    }
    return fault(objects, lines);
}

}  // namespace lifetimes

#endif  // TRACED_STRING_TESTS_SUPPORT_EXPLORED_LIFETIMES_H
