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

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace explore {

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

    // Makes the live String `string`, if it is a temporary so far, a `kind`
    // named by the part `name` of Results::names (none for -1) declared at
    // `declared`: the prvalue that initialised a variable or a parameter is
    // that object (C++17).
    void place(const String& string, ObjectKind kind, int name, Location declared);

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
    void add(String::Operation operation, const String& string);
    int objectAt(const String& string);
    int made(const String& string);

    Results& results_;
    traced_string::TraceObserver* previous_;
    std::unordered_map<const String*, int> live_;
    // The String the last line acted on, as most lines act on the one before's.
    const String* lastString_ = nullptr;
    int lastObject_ = -1;
    int span_ = -1;
    // The operator+= or operator+ that the last line announced, whose working
    // String the next line constructs; kDefaultConstructor for none.
    String::Operation working_ = String::Operation::kDefaultConstructor;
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

private:
    int cached(std::vector<int>& cache, std::size_t i, std::size_t begin, std::size_t end);

    const Script& script_;
    SourceMap map_;
    std::vector<SourceRange>& spans_;
    std::vector<int> expressions_;
    std::vector<int> declarators_;
    std::vector<int> statements_;
    std::vector<int> closings_;
    int scriptEnd_ = -1;
};

}  // namespace explore

#endif  // TRACED_STRING_EXPLORE_ATTRIBUTION_H
