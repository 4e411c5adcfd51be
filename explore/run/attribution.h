// SPDX-License-Identifier: MIT
// Tying each trace line of a run to the String it acted on and the expression
// of the script that wrote it (Results::objects, lines and spans).

#ifndef TRACED_STRING_EXPLORE_ATTRIBUTION_H
#define TRACED_STRING_EXPLORE_ATTRIBUTION_H

#include <explore/front/source_map.h>
#include <explore/front/syntax.h>
#include <explore/vocabulary.h>
#include <traced_string/String.h>
#include <traced_string/observation.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace explore {

// The live Strings, each the index of Results::objects it is, by its
// address: an open-addressing table, as a run makes and ends a String at
// every few lines and most of them in the cells it used before, so that
// neither allocates nor follows a list.
class LiveStrings {
public:
    LiveStrings();

    // The object `string` is; -1 if it is not live.
    int find(const String* string) const {
        for (std::size_t i = slotOf(string);; i = (i + 1) & mask_) {
            if (slots_[i].string == string) {
                return slots_[i].object;
            }
            if (slots_[i].string == nullptr) {
                return -1;
            }
        }
    }
    // Makes `string`, not live, the object `object`.
    void insert(const String* string, int object);
    // Ends `string`, if live.
    void erase(const String* string);

private:
    struct Slot {
        const String* string = nullptr;
        int object = -1;
    };
    std::size_t slotOf(const String* string) const {
        // Fibonacci hashing of the address, whose low bits are alignment.
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): hashed, not followed
        const auto address = reinterpret_cast<std::uintptr_t>(string);
        return static_cast<std::size_t>(
                   (static_cast<std::uint64_t>(address >> 3) * 0x9E3779B97F4A7C15ULL) >> shift_) &
               mask_;
    }
    void grow();

    std::vector<Slot> slots_;  // a power of two of them, at most half full
    std::size_t mask_ = 0;
    unsigned shift_ = 0;
    std::size_t used_ = 0;
};

// While it lives, the observer of the explorer's copy of the String library:
// it adds each trace line to Results::lines, with the String it acted on and
// the span set for it, and each String made to Results::objects.
//
// A String is known by its address from its construction to its destruction,
// after which the address may be used again. It is made a temporary (made by
// the span at hand), or, if constructed by the line just after an operator+=
// or operator+ line, that operation's working String (String's contract: the
// working String is what those write next). The machine then places what
// it keeps for the script (a variable, a parameter, their members and
// elements), naming it.
class Attribution final : public traced_string::TraceObserver {
public:
    explicit Attribution(Results& results);
    ~Attribution() override;
    Attribution(const Attribution&) = delete;
    Attribution& operator=(const Attribution&) = delete;

    // Adds the line that `string`'s `operation` wrote to Results::lines, tied
    // to the span at hand: a construction adds a String to Results::objects,
    // a destruction ends it. Writes nothing.
    void traced(String::Operation operation, const String& string) override;

    // The span, an index of Results::spans, that the lines written from now
    // on are tied to; -1 for none, which a line must not meet.
    int span() const { return span_; }
    void setSpan(int span) { span_ = span; }

    // Makes the live String `string` a `kind` named by the part `name` of
    // Results::names (none for -1) declared at `declared` (line 0 for none):
    // the prvalue that initialised a variable, a parameter or a temporary is
    // that object (C++17), and a local returned without a copy is what its
    // caller makes of the call, the last placement naming it. Paused, it
    // names one made while paused.
    void place(const String& string, ObjectKind kind, int name, Location declared);

    // While paused, each line is added without its String (TraceLine::object
    // -1), and a String made before the pause that ends within it ends as
    // ever: for a stretch of later iterations folded
    // (Options::foldLaterIterations), whose lines no view ties to Strings.
    // The Strings made while paused mostly end within it, as a loop's
    // iterations' do; one that outlives it (a function's result, returned
    // from within a later iteration) is made an object when the pause ends,
    // a temporary made by its line, or what place() last made it while
    // paused (a named local returned without a copy).
    void pause(bool paused);
    bool paused() const { return paused_; }

    // Adds `part` to Results::names, and gives its index.
    int addName(const NamePart& part);
    // Forgets the part `name` of Results::names if it is the last, which no
    // String's name goes through: that of a part holding no String.
    void dropUnusedName(int name);

    // Raises std::bad_alloc if a line could not be added for want of memory,
    // and std::logic_error if a line acted on a String this run had not made,
    // or was written with no span: a fault of the explorer's own.
    void check() const;

private:
    // A String and the index of Results::objects it is.
    struct Known {
        const String* string = nullptr;
        int object = -1;
    };

    // Adds the line, if it neither makes nor ends a String, acts on one of
    // recent_ and has room in Results::lines, as most lines do, and says
    // whether it did: this way calls nothing and allocates nothing.
    bool addForKnown(String::Operation operation, const String& string);
    // Adds any line.
    void add(String::Operation operation, const String& string);
    // The same, a want of memory noted.
    [[gnu::noinline]] void addAny(String::Operation operation, const String& string) noexcept;
    // Adds a line while paused.
    [[gnu::noinline]] void addUnnamed(String::Operation operation, const String& string) noexcept;
    // Makes room for more lines; false, noted, where memory is short.
    bool makeRoom() noexcept;
    // Ends `string`, made while paused and not the newest so made.
    void endUnnamed(const String& string) noexcept;
    // Keeps the newest String made while paused among the others.
    void keepOlder() noexcept;

    // Adds the line of `operation` on `object`, with room for it made.
    void append(String::Operation operation, int object);
    // The index of Results::objects that `string` is, one of the recent_ mostly.
    int objectAt(const String& string) {
        for (const Known& known : recent_) {
            if (known.string == &string) {
                return known.object;
            }
        }
        return lookUp(string);
    }
    // That index found in live_, or, for a String not known, made.
    int lookUp(const String& string);
    // Adds a String to Results::objects, made by the line at hand.
    int made(const String& string);
    // Ends `object`, which `string` was, at the line at hand.
    void destroyed(const String& string, int object);
    // Keeps `string`, the `object` at hand, among the Strings known recently.
    void remember(const String& string, int object);

    Results& results_;
    traced_string::TraceObserver* previous_;
    LiveStrings live_;
    // The two Strings found or made last, newest first: most lines act on the
    // String of the line before, or of the line before that (copying
    // characters from one String into another, a line on each in turn).
    std::array<Known, 2> recent_;
    int span_ = -1;
    // The operator+= or operator+ that the last line announced, whose working
    // String the next line constructs; kDefaultConstructor for none.
    String::Operation working_ = String::Operation::kDefaultConstructor;
    bool paused_ = false;
    // A String made while paused, alive, and the index of its construction's
    // line in Results::lines.
    struct Unnamed {
        const String* string;
        std::uint64_t line;
    };
    // The newest of them, if it lives, and the others in the order made.
    Unnamed newest_{nullptr, 0};
    std::vector<Unnamed> unnamed_;
    // What place() made a String made while paused (a function's result
    // itself, as few are), known by its construction's line.
    struct Placed {
        std::uint64_t line;
        ObjectKind kind;
        int name;
        Location declared;
    };
    std::vector<Placed> placedUnnamed_;
    bool faulty_ = false;  // a line acted on a String not known, or had no span
    bool outOfMemory_ = false;
};

// The spans of a run's lines, each added to Results::spans once, when first
// used, by what it is in the script. Each is a SourceRange as TraceLine says.
class SpanTable {
public:
    SpanTable(const Script& script, std::string_view source, Results& results);

    // From its first token to its last, with the parentheses written around it.
    int expression(ExpressionId id);
    // Script::declarators[index], from its name to the end of its initialiser.
    int declarator(std::size_t index);
    // As written, from its first token to its `;` (a loop's or an if's head only).
    int statement(StatementId id);
    // The `}` of a block, or of a function's body.
    int closing(StatementId id);
    // The `}` of a whole program's main, or the empty span at the end of a
    // script that is main's body.
    int scriptEnd();
    // Script::memberInitialisers[index], from its name to its `)` or `}`.
    int memberInitialiser(std::size_t index);
    // Script::members[index], from its name to the end of its default initialiser.
    int member(std::size_t index);

private:
    int cached(std::vector<int>& cache, std::size_t i, std::size_t begin, std::size_t end);

    const Script& script_;
    SourceMap map_;
    std::vector<SourceRange>& spans_;
    std::vector<int> expressions_;
    std::vector<int> declarators_;
    std::vector<int> statements_;
    std::vector<int> closings_;
    std::vector<int> memberInitialisers_;
    std::vector<int> members_;
    int scriptEnd_ = -1;
};

}  // namespace explore

#endif  // TRACED_STRING_EXPLORE_ATTRIBUTION_H
