// SPDX-License-Identifier: MIT
#include <explore/run/attribution.h>

#include <algorithm>
#include <cstddef>
#include <new>
#include <stdexcept>
#include <vector>

namespace explore {
namespace {

// Records the operations that the String library reports as trace lines, each joined to an object
// and to a source span. Attribution installs itself as the library's observer, and traced() picks
// the way to store a line: addForKnown() for a String met just before, addAny() in general,
// addUnnamed() during a pause. Objects are found by address in LiveStrings, a hash table that
// drops a String when it is destroyed. Trouble met while recording mostly just sets a flag, which
// check() turns into an exception. SpanTable gives a part of the script its index in the shared
// list of spans.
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

// Room for the lines of a short run, made at its first line.
constexpr std::size_t kFirstLines = 1024;

// A constructor traced directly after one of these operations is taken to make that operation's
// own working String; see append() and made().
bool makesWorkingString(String::Operation operation) {
    return operation == String::Operation::kAppend ||
           operation == String::Operation::kConcatenation;
}

}  // namespace

// The three values belong together: 64 slots are 2 to the power 6, so the mask is 63 and the shift
// 58. grow() keeps them in step, giving 128, 127 and 57.
LiveStrings::LiveStrings() : slots_(64), mask_(63), shift_(64 - 6) {}

// Keeps the table at most half full, so that each probe meets an empty slot and ends: 32 entries
// fit in 64 slots, and the 33rd doubles the table, as 2 * 33 > 64. It does not look for an entry
// with the same address.
void LiveStrings::insert(const String* string, int object) {
    if (2 * (used_ + 1) > slots_.size()) {
        grow();
    }
    std::size_t i = slotOf(string);
    while (slots_[i].string != nullptr) {
        i = (i + 1) & mask_;
    }
    slots_[i] = {string, object};
    ++used_;
}

// Does nothing if the String is not in the table.
void LiveStrings::erase(const String* string) {
    std::size_t i = slotOf(string);
    while (slots_[i].string != string) {
        if (slots_[i].string == nullptr) {
            return;
        }
        i = (i + 1) & mask_;
    }
    // Moves back each entry after it that its own slot does not forbid, so
    // that no search meets an empty slot before the entry it looks for.
    for (std::size_t next = (i + 1) & mask_; slots_[next].string != nullptr;
         next = (next + 1) & mask_) {
        const std::size_t home = slotOf(slots_[next].string);
        // True if the entry's home slot lies after the gap i and up to next, going round the end
        // of the table. With i = 5 and next = 7, home 6 stays but home 4 moves to 5; with i = 62
        // and next = 1, home 63 stays but home 62 moves.
        const bool between = i <= next ? (i < home && home <= next) : (i < home || home <= next);
        if (!between) {
            slots_[i] = slots_[next];
            i = next;
        }
    }
    slots_[i] = Slot();
    --used_;
}

void LiveStrings::grow() {
    // Allocated before a member changes, so running out of memory leaves the table as it was.
    // After the swap, old holds the entries and slots_ is empty.
    std::vector<Slot> old(2 * slots_.size());
    old.swap(slots_);
    mask_ = slots_.size() - 1;
    --shift_;
    // insert() counts the entries again as it puts them back.
    used_ = 0;
    for (const Slot& slot : old) {
        if (slot.string != nullptr) {
            insert(slot.string, slot.object);
        }
    }
}

// results must outlive this object. The observer replaced here is put back by the destructor, so
// Attributions that overlap have to end in reverse order.
Attribution::Attribution(Results& results)
    : results_(results), previous_(traced_string::observeTraces(this)) {
    results_.attributed = true;
}

Attribution::~Attribution() { traced_string::observeTraces(previous_); }

// Each path but the commonest goes on in a function of its own, so that the
// commonest saves no more registers than it needs.
void Attribution::traced(String::Operation operation, const String& string) {
    if (paused_) {
        addUnnamed(operation, string);
    } else if (!addForKnown(operation, string)) {
        addAny(operation, string);
    }
}

void Attribution::addAny(String::Operation operation, const String& string) noexcept {
    // A destructor tells this too, and must not throw: running out of memory
    // here is reported when the run ends.
    try {
        add(operation, string);
    } catch (const std::bad_alloc&) {
        outOfMemory_ = true;
    }
}

// The short way: it needs neither the hash table nor an allocation. It returns false with nothing
// changed, so that traced() can hand the same operation to addAny().
bool Attribution::addForKnown(String::Operation operation, const String& string) {
    const std::vector<TraceLine>& lines = results_.lines;
    if (constructs(operation) || operation == String::Operation::kDestructor ||
        lines.size() == lines.capacity()) {
        return false;
    }

    for (const Known& known : recent_) {
        if (known.string == &string) {
            append(operation, known.object);
            return true;
        }
    }
    return false;
}

void Attribution::add(String::Operation operation, const String& string) {
    std::vector<TraceLine>& lines = results_.lines;
    if (lines.size() == lines.capacity()) {
        // Four times as many at once: a long trace is copied less, and the
        // pages reserved beyond its end are never touched.
        lines.reserve(std::max<std::size_t>(kFirstLines, 4 * lines.capacity()));
    }
    // The object is settled before the line is stored, because made() and destroyed() take
    // lines.size() as the index of the line to come: with 5 lines stored, a constructor's object
    // gets constructed = 5.
    const int object = constructs(operation) ? made(string) : objectAt(string);
    if (operation == String::Operation::kDestructor) {
        destroyed(string, object);
    }
    append(operation, object);
}

// Grows as add() does, but without throwing. On failure the caller drops its line.
bool Attribution::makeRoom() noexcept {
    std::vector<TraceLine>& lines = results_.lines;
    try {
        lines.reserve(std::max<std::size_t>(kFirstLines, 4 * lines.capacity()));
        return true;
    } catch (const std::bad_alloc&) {
        outOfMemory_ = true;
        return false;
    }
}

void Attribution::addUnnamed(String::Operation operation, const String& string) noexcept {
    std::vector<TraceLine>& lines = results_.lines;
    // Room is made first so that the push_back below does not allocate, and so cannot throw out of
    // this noexcept function.
    if (lines.size() == lines.capacity() && !makeRoom()) {
        return;
    }
    // Stays -1 for the lines of a pause, except for the destructor of a String made before it;
    // pause() later fills in the constructor lines of the Strings that survive.
    int object = -1;
    if (operation == String::Operation::kDestructor) {
        if (&string == newest_.string) {
            newest_.string = nullptr;  // as most are
        } else if (object = live_.find(&string); object >= 0) {
            destroyed(string, object);  // made before the pause
        } else {
            endUnnamed(string);
        }
    } else if (constructs(operation)) {
        // newest_ holds one String, so the one before it moves to unnamed_. A String destroyed
        // before another is made thus never enters the vector.
        keepOlder();
        newest_ = {&string, static_cast<std::uint64_t>(lines.size())};
    }
    faulty_ |= span_ < 0;
    lines.push_back({operation, object, span_});
}

void Attribution::keepOlder() noexcept {
    if (newest_.string == nullptr) {
        return;
    }
    try {
        unnamed_.push_back(newest_);
    } catch (const std::bad_alloc&) {
        outOfMemory_ = true;
    }
    newest_.string = nullptr;
}

void Attribution::endUnnamed(const String& string) noexcept {
    keepOlder();
    // Searches from the latest back. Erasing keeps the order of the rest, so survivors get their
    // ids in the order they were made.
    for (std::size_t i = unnamed_.size(); i > 0; --i) {
        if (unnamed_[i - 1].string == &string) {
            unnamed_.erase(unnamed_.begin() + static_cast<std::ptrdiff_t>(i - 1));
            return;
        }
    }
    faulty_ = true;  // not made by the run
}

void Attribution::pause(bool paused) {
    // Only the end of a pause has work to do: each String made in it and still alive becomes an
    // object, as if made() had seen it.
    if (paused_ && !paused) {
        keepOlder();
        std::vector<TracedObject>& objects = results_.objects;
        for (const Unnamed& survivor : unnamed_) {
            const auto id = static_cast<int>(objects.size());
            TracedObject& object = objects.emplace_back();
            object.id = id;
            const int span = results_.lines[static_cast<std::size_t>(survivor.line)].span;
            if (span >= 0) {
                object.madeBy = results_.spans[static_cast<std::size_t>(span)];
            }
            object.constructed = survivor.line;
            for (const Placed& placed : placedUnnamed_) {  // the last placement names it
                if (placed.line == survivor.line) {
                    object.kind = placed.kind;
                    object.name = placed.name;
                    object.declaredLine = placed.declared.line;
                    object.declaredColumn = placed.declared.column;
                }
            }
            results_.lines[static_cast<std::size_t>(survivor.line)].object = id;
            live_.insert(survivor.string, id);
        }
        unnamed_.clear();
        placedUnnamed_.clear();
    }
    paused_ = paused;
    // Otherwise a constructor after the switch could be taken for the working String of an
    // operation before it.
    working_ = String::Operation::kDefaultConstructor;
}

void Attribution::append(String::Operation operation, int object) {
    faulty_ |= span_ < 0;
    // kDefaultConstructor stands for none. After an operator+= line, the next constructor finds
    // kAppend in made() and is marked kInternal; its own line then resets this, so the mark
    // reaches only a constructor that follows directly.
    working_ = makesWorkingString(operation) ? operation : String::Operation::kDefaultConstructor;
    results_.lines.push_back({operation, object, span_});
}

void Attribution::destroyed(const String& string, int object) {
    results_.objects[static_cast<std::size_t>(object)].destroyed =
        static_cast<std::uint64_t>(results_.lines.size());
    live_.erase(&string);
    // The address may be reused, and pause() enters survivors in live_ only, so a stale entry here
    // could give a new String's operations to the dead object.
    for (Known& known : recent_) {
        known = known.string == &string ? Known() : known;
    }
}

// The id is the object's index in results_.objects.
int Attribution::made(const String& string) {
    std::vector<TracedObject>& objects = results_.objects;
    const auto id = static_cast<int>(objects.size());
    if (objects.size() == objects.capacity()) {
        objects.reserve(std::max<std::size_t>(kFirstLines, 4 * objects.capacity()));
    }
    TracedObject& object = objects.emplace_back();
    object.id = id;
    if (span_ >= 0) {
        object.madeBy = results_.spans[static_cast<std::size_t>(span_)];
    }
    object.constructed = static_cast<std::uint64_t>(results_.lines.size());
    if (working_ != String::Operation::kDefaultConstructor) {
        object.kind = ObjectKind::kInternal;
        object.madeIn = working_;
    }
    live_.insert(&string, id);
    remember(string, id);
    return id;
}

int Attribution::lookUp(const String& string) {
    const int found = live_.find(&string);
    if (found < 0) {
        // Kept apart as an object of its own, and reported once the run ends.
        faulty_ = true;
        return made(string);
    }
    // Puts it in front, so that its next operation can take the short way of addForKnown().
    remember(string, found);
    return found;
}

// Keeps the last two; the older one drops out.
void Attribution::remember(const String& string, int object) {
    recent_[1] = recent_[0];
    recent_[0] = {&string, object};
}

void Attribution::place(const String& string, ObjectKind kind, int name, Location declared) {
    if (paused_) {
        keepOlder();
        for (std::size_t i = unnamed_.size(); i > 0; --i) {
            if (unnamed_[i - 1].string == &string) {
                // Kept by line and not by address, since another String may take the address
                // within the same pause. A String not found here was made before the pause and is
                // placed below.
                placedUnnamed_.push_back({unnamed_[i - 1].line, kind, name, declared});
                return;
            }
        }
    }
    const int found = recent_[0].string == &string ? recent_[0].object : live_.find(&string);
    if (found < 0) {
        faulty_ = true;
        return;
    }
    // One placed before is a local returned without a copy: it is now what
    // its caller makes of the call, a variable, a parameter or a temporary.
    TracedObject& object = results_.objects[static_cast<std::size_t>(found)];
    object.kind = kind;
    object.name = name;
    object.declaredLine = declared.line;
    object.declaredColumn = declared.column;
}

int Attribution::addName(const NamePart& part) {
    results_.names.push_back(part);
    return static_cast<int>(results_.names.size() - 1);
}

// Only the last name can go, as removing another would shift the indices of those after it.
void Attribution::dropUnusedName(int name) {
    if (static_cast<std::size_t>(name) + 1 == results_.names.size()) {
        results_.names.pop_back();
    }
}

void Attribution::check() const {
    // Memory comes first because its lack can cause the other fault: a String lost in keepOlder()
    // looks, when destroyed, as if the run had not made it.
    if (outOfMemory_) {
        throw std::bad_alloc();
    }
    if (faulty_) {
        throw std::logic_error(
            "a trace line acted on a String the run had not made, or had no expression");
    }
}

// Each cache has one entry for each part of its kind, with -1 for a span not yet made, so the
// script must not grow afterwards.
SpanTable::SpanTable(const Script& script, std::string_view source, Results& results)
    : script_(script),
      map_(source),
      spans_(results.spans),
      expressions_(script.expressions.size(), -1),
      declarators_(script.declarators.size(), -1),
      statements_(script.statements.size(), -1),
      closings_(script.statements.size(), -1),
      memberInitialisers_(script.memberInitialisers.size(), -1),
      members_(script.members.size(), -1) {}

// The first request adds the span and later ones return the same index: with 7 spans stored, a new
// part gets 7 each time it is asked for.
int SpanTable::cached(std::vector<int>& cache, std::size_t i, std::size_t begin, std::size_t end) {
    int& index = cache[i];
    if (index < 0) {
        index = static_cast<int>(spans_.size());
        spans_.push_back(map_.range(begin, end));
    }
    return index;
}

int SpanTable::expression(ExpressionId id) {
    const Expression& expression = script_.at(id);
    return cached(expressions_, indexOf(id), expression.begin, expression.end);
}

int SpanTable::declarator(std::size_t index) {
    const Declarator& declarator = script_.declarators[index];
    return cached(declarators_, index, declarator.where.offset, declarator.end);
}

int SpanTable::statement(StatementId id) {
    const SyntaxStatement& statement = script_.at(id);
    return cached(statements_, indexOf(id), statement.where.offset, statement.sourceEnd);
}

// Covers just the one character at the statement's end.
int SpanTable::closing(StatementId id) {
    const std::size_t brace = script_.at(id).end.offset;
    return cached(closings_, indexOf(id), brace, brace + 1);
}

int SpanTable::memberInitialiser(std::size_t index) {
    const MemberInitialiser& initialiser = script_.memberInitialisers[index];
    return cached(memberInitialisers_, index, initialiser.where.offset, initialiser.end);
}

int SpanTable::member(std::size_t index) {
    const Member& member = script_.members[index];
    return cached(members_, index, member.where.offset, member.end);
}

int SpanTable::scriptEnd() {
    if (scriptEnd_ < 0) {
        const std::size_t end = script_.end.offset;
        scriptEnd_ = static_cast<int>(spans_.size());
        // A whole program gets the one character at its end; otherwise the span is empty.
        spans_.push_back(map_.range(end, script_.wholeProgram ? end + 1 : end));
    }
    return scriptEnd_;
}

}  // namespace explore
