// SPDX-License-Identifier: MIT
#include "attribution.h"

#include <stdexcept>

namespace explore {
namespace {

// An operation missing from this list is taken to act on an existing String, so a new kind of
// constructor has to be added here or check() will throw.
bool constructs(String::Operation operation) {
    switch (operation) {
        case String::Operation::kDefaultConstructor:
        case String::Operation::kLengthConstructor:
        case String::Operation::kTextConstructor:
        case String::Operation::kCopyConstructor:
            return true;
        default:
            return false;
    }
}

bool makesWorkingString(String::Operation operation) {
    return operation == String::Operation::kAppend ||
           operation == String::Operation::kConcatenation;
}

}  // namespace

// Keeps the observer it displaces, which the destructor puts back, so Attributions must end in the
// reverse order of their creation.
Attribution::Attribution(Results& results)
    : results_(results), previous_(traced_string::observeTraces(this)) {
    results_.attributed = true;
}

Attribution::~Attribution() { traced_string::observeTraces(previous_); }

// The line is pushed last, so results_.lines.size() is its index throughout, both for made() and
// for destroyed.
void Attribution::traced(String::Operation operation, const String& string) {
    const int object = constructs(operation) ? made(string) : objectAt(string);
    const auto index = static_cast<std::uint64_t>(results_.lines.size());
    if (operation == String::Operation::kDestructor) {
        results_.objects[static_cast<std::size_t>(object)].destroyed = index;
        // A later String may be built at the same address. Both the map entry and the cached
        // pointer must go, or it would be taken for the dead one.
        live_.erase(&string);
        lastString_ = nullptr;
    }
    // Holds for the next line only: a String constructed right after an append or concatenation
    // line is marked kInternal. kDefaultConstructor here means that no such operation is pending.
    working_ = makesWorkingString(operation) ? operation : String::Operation::kDefaultConstructor;
    results_.lines.push_back({operation, object, span_});
}

// The id is the object's index in results_.objects, so entries must never be removed or reordered.
int Attribution::made(const String& string) {
    const auto id = static_cast<int>(results_.objects.size());
    TracedObject object;
    object.id = id;
    object.madeBy = span_;
    object.constructed = static_cast<std::uint64_t>(results_.lines.size());
    if (working_ != String::Operation::kDefaultConstructor) {
        object.kind = ObjectKind::kInternal;
        object.madeIn = working_;
    }
    results_.objects.push_back(std::move(object));
    live_[&string] = id;
    lastString_ = &string;
    lastObject_ = id;
    return id;
}

// Successive lines often act on one String, so the last address found is tried before the map.
int Attribution::objectAt(const String& string) {
    if (&string == lastString_) {
        return lastObject_;
    }
    const auto found = live_.find(&string);
    if (found == live_.end()) {
        // Kept apart as an object of its own, and reported once the run ends.
        unknown_ = true;
        return made(string);
    }
    lastString_ = &string;
    lastObject_ = found->second;
    return lastObject_;
}

// Only an object still marked kTemporary is named, so the first name given stays and a kInternal
// one gets none.
void Attribution::place(const String& string, ObjectKind kind, std::string_view name,
                        Location declared) {
    const auto found = live_.find(&string);
    if (found == live_.end()) {
        unknown_ = true;
        return;
    }
    TracedObject& object = results_.objects[static_cast<std::size_t>(found->second)];
    if (object.kind != ObjectKind::kTemporary) {
        return;  // a returned local, already named where it was declared
    }
    object.kind = kind;
    object.name = name;
    object.declaredLine = declared.line;
    object.declaredColumn = declared.column;
}

void Attribution::check() const {
    if (unknown_) {
        throw std::logic_error("a trace line acted on a String the run had not made");
    }
}

}  // namespace explore
