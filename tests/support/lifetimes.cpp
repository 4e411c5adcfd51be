// SPDX-License-Identifier: MIT
#include "lifetimes.h"

#include <cstddef>

namespace lifetimes {
namespace {

std::string objectFault(std::size_t id, const Object& object, const std::string& what) {
    return "String " + std::to_string(id) + " (constructed by line " +
           std::to_string(object.constructed) + "): " + what;
}

}  // namespace

// Checks each line against the recorded span of its object while counting constructions and
// destructions, then checks the counts object by object. The first broken rule found is returned,
// so a fault of a line hides any fault of the counts.
std::string fault(const std::vector<Object>& objects, const std::vector<Line>& lines) {
    std::vector<int> constructions(objects.size(), 0);
    std::vector<int> destructions(objects.size(), 0);
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const Line& line = lines[index];
        const std::string at = "line " + std::to_string(index);
        // The sign is tested first, as the cast would turn -1 into a huge index. Past this test,
        // id is valid for objects and for both counters.
        if (line.object < 0 || static_cast<std::uint64_t>(line.object) >= objects.size()) {
            return at + " acts on String " + std::to_string(line.object) +
                   ", which the run has not";
        }
        const auto id = static_cast<std::size_t>(line.object);
        const Object& object = objects[id];
        if (index < object.constructed) {
            return objectFault(id, object, "is used by " + at + " before its construction");
        }
        if (object.destroyed && index > *object.destroyed) {
            return objectFault(id, object, "is used by " + at + " after its destruction");
        }
        if (line.role == Role::kConstruction) {
            ++constructions[id];
            if (index != object.constructed) {
                return objectFault(id, object, "is constructed again by " + at);
            }
        } else if (line.role == Role::kDestruction) {
            ++destructions[id];
            if (!object.destroyed || index != *object.destroyed) {
                return objectFault(id, object, "is destroyed by " + at + ", which it does not say");
            }
        }
    }
    for (std::size_t id = 0; id < objects.size(); ++id) {
        const Object& object = objects[id];
        // Each index is visited once and only the one equal to constructed is accepted, so a count
        // other than 1 can only be 0 here.
        if (constructions[id] != 1) {
            return objectFault(id, object, "no line constructs it");
        }
        // Only an object with neither a line nor a recorded destruction is excused; a recorded one
        // without its line still fails below.
        if (destructions[id] == 0 && !object.destroyed && object.fromNew) {
            continue;  // never deleted
        }
        if (destructions[id] != 1) {
            return objectFault(id, object, "no line destroys it");
        }
        // A count of 1 means the first loop matched a line to *destroyed, so the optional holds a
        // value here.
        if (*object.destroyed <= object.constructed) {
            return objectFault(id, object, "is destroyed before it is constructed");
        }
    }
    return "";
}

}  // namespace lifetimes
