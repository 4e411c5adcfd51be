// SPDX-License-Identifier: MIT
// The explorer for the web page: a thin embind layer over the explorer's library, compiled to
// WebAssembly and called by the page's worker (web/page/worker.js).
//
// explore(source, fileName, order) runs a script as string_explore does, with attribution,
// `order` being "left-first" or "right-first", and returns {json, raw, rawLines, spans, lines,
// runs, costs, utf8, printed, firstLines, lineOperations, lineObjects, spanChanges, sourceSpans,
// objects, labels, kinds, traceTexts, labelColumn, shortLabel, classCalls, classCallNames,
// leakNotes}:
//   - json: the explorer's JSON of the outcome. A refusal's is whole. The results' has every
//     field but two: "raw" is empty, the bytes travel once, as bytes; and "statements" holds
//     each distinct statement once (its kind, place, source, notes and order note, as the JSON
//     gives them, with no output and no cost), for the runs to refer to;
//   - raw: a Uint8Array of exactly the bytes the compiled program would write (empty for a
//     refusal);
//   - rawLines: the number of lines in raw (a last line without '\n' counts as one);
//   - spans: a Uint32Array holding, for each statement's run in order, the begin and the end of
//     its output in raw;
//   - lines: a Uint32Array of the number of lines of each run's output, counted as rawLines is
//     (the page says how many lines a trace has before it draws them, and a count here takes a
//     fraction of the time it takes the page's script);
//   - runs: an Int32Array of five numbers (kRunFields) for each run, in the same order: the
//     statement it ran (an index of json's "statements"), its frame (of "frames"), its iteration,
//     whether a loop around it is past its first explore::kShownIterations runs (the views fold
//     those runs), and the index of its cost in costs, -1 for a run that cost nothing;
//   - costs: a Float64Array of kCostFields numbers for each run that cost something: trace
//     lines, allocations, bytes allocated, then the calls of each operation in the order of
//     json's "operations";
//   - classCalls: a Float64Array of three numbers for each operation of one of the program's
//     classes that a run called: the run (an index of runs), the operation (of
//     classCallNames) and how often, in the order of the runs;
//   - classCallNames: each of those operations once, named after its class, as "Box copy
//     constructor";
//   - leakNotes: the note on each object new made that nothing deleted, as the annotated view
//     ends with them;
//   - utf8: whether raw is valid UTF-8 (the page says when it is not: its text shows U+FFFD for
//     the bytes that are not, and only the saved file keeps them);
//   - printed: a Uint32Array of the begin and the end in raw of each piece `std::cout <<` printed,
//     in order (the rest of raw is trace lines, each ending with '\n');
//   - firstLines: a Uint32Array of each run's first trace line, an index of the run's trace lines
//     (its cost's trace lines follow it);
//   - lineOperations, lineObjects: for each trace line of the run, in order, the operation that
//     wrote it (a Uint8Array of indexes of json's "operations") and the String it acted on (a
//     Uint32Array of indexes of `objects`); see explore::TraceLine;
//   - spanChanges: a Uint32Array of pairs, each the first trace line of a run of lines with the
//   same
//     span and that span (an index of sourceSpans), in order;
//   - sourceSpans: an Int32Array of the line, column, end line and end column of each span;
//   - objects: an Int32Array of kObjectFields numbers for each String the run made, in the order
//     of their construction: its kind (an index of `kinds`), its label (of `labels`), the line and
//     column it was declared at (0 where it was not), the operation that made it for an internal
//     String (else -1), and the trace lines of its construction and its destruction (-1 for
//     none); see explore::TracedObject;
//   - labels: each distinct label of the Strings once, as explore::Labels names them, with their
//     controls escaped as the views for people show them (a loop's thousands of temporaries share
//     a few);
//   - kinds: the names of the kinds of String, as the JSON's "objects" give them;
//   - traceTexts: each operation's trace line, without its '\n', in the order of "operations";
//   - labelColumn, shortLabel: the widest that the annotated view pads labels to, and the longest
//     label that names a lifelines column itself (explore::kLabelColumn, explore::kShortLabel).
// Every count and index fits in 32 bits: each trace line takes bytes of explore::kMaxOutputBytes.
// A loop may run a statement hundreds of thousands of times: the JSON of every run, and the
// objects the page would make of it, would take gigabytes; its numbers take a few bytes each.
// Writing megabytes of trace as JSON text would cost far more than running the script; as bytes
// they cost a copy, and stay exact where the JSON would replace bytes that are not UTF-8.
// An unknown order throws.

#include <emscripten/bind.h>
#include <emscripten/val.h>
#include <explore/explorer.h>
#include <explore/front/utf8.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <variant>
#include <vector>

namespace {

// What `runs` holds for each run, in this order.
enum RunField : std::size_t { kStatement, kFrame, kIteration, kLater, kCost, kRunFields };
// What `costs` holds for a run: trace lines, allocations, bytes, then the calls.
constexpr std::size_t kCostFields = 3 + String::kOperationCount;
// What `objects` holds for each String, in this order.
enum ObjectField : std::size_t {
    kKind,
    kLabel,
    kDeclaredLine,
    kDeclaredColumn,
    kMadeIn,
    kConstructed,
    kDestroyed,
    kObjectFields
};

explore::OperandOrder operandOrderNamed(const std::string& name) {
    for (const auto order :
         {explore::OperandOrder::kLeftFirst, explore::OperandOrder::kRightFirst}) {
        if (explore::orderName(order) == name) {
            return order;
        }
    }
    throw std::invalid_argument("unknown order of the operands of +: " + name);
}

// A JavaScript copy of `count` elements at `data`, as the typed array `arrayType`: a view of
// the module's memory would be invalid once it grows.
template <typename Element>
emscripten::val copyToArray(const char* arrayType, const std::vector<Element>& elements) {
    return emscripten::val::global(arrayType).new_(
        emscripten::val(emscripten::typed_memory_view(elements.size(), elements.data())));
}

// The statements' runs taken apart: each distinct statement once, and each run's numbers.
struct Runs {
    std::vector<explore::StatementRun> statements;
    std::vector<std::int32_t> runs;
    std::vector<double> costs;
    std::vector<std::uint32_t> spans;
    std::vector<std::uint32_t> lines;
    std::vector<std::uint32_t> firstLines;
};

// Whether a run wrote no trace line (and so called no operation) and allocated nothing.
bool costsNothing(const explore::Tally& cost) {
    return cost.traceLines == 0 && cost.allocations == 0 && cost.allocatedBytes == 0;
}

// Whether `bytes` are whole UTF-8 characters, every one of them.
bool isUtf8(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        const auto [length, whole] = explore::nextCharacter(bytes, at);
        if (!whole) {
            return false;
        }
        at += length;
    }
    return true;
}

// The lines of `text`, a last one without '\n' counted too.
std::uint32_t lineCount(std::string_view text) {
    const auto newlines = static_cast<std::uint32_t>(std::count(text.begin(), text.end(), '\n'));
    return newlines + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

Runs takeApart(const explore::Results& results) {
    // What the JSON says of a statement apart from its run: the runs of one statement in one
    // role (resumed or not) with the same notes say the same.
    using Key = std::tuple<int, int, int, int, std::string_view, bool, bool, unsigned>;
    std::map<Key, std::int32_t> indexOf;
    Runs taken;
    const std::size_t count = results.statements.size();
    taken.runs.reserve(kRunFields * count);
    taken.spans.reserve(2 * count);
    taken.lines.reserve(count);
    taken.firstLines.reserve(count);
    const std::string_view raw = results.raw;
    for (const explore::StatementRun& run : results.statements) {
        const Key key{static_cast<int>(run.kind), run.id,      run.line, run.column, run.source,
                      run.orderDependent,         run.resumed, run.notes};
        const auto [entry, added] =
            indexOf.try_emplace(key, static_cast<std::int32_t>(taken.statements.size()));
        if (added) {
            explore::StatementRun statement = run;
            statement.output = {};
            statement.cost = {};
            statement.callRecord = 0;
            statement.iteration = 0;
            statement.laterIteration = false;
            taken.statements.push_back(statement);
        }
        std::int32_t cost = -1;
        if (!costsNothing(run.cost)) {
            cost = static_cast<std::int32_t>(taken.costs.size() / kCostFields);
            const explore::Cost full = explore::costOf(results, run);
            // Exact: every count is far below 2^53.
            taken.costs.push_back(static_cast<double>(full.traceLines));
            taken.costs.push_back(static_cast<double>(full.allocations));
            taken.costs.push_back(static_cast<double>(full.allocatedBytes));
            for (const std::uint64_t calls : full.calls) {
                taken.costs.push_back(static_cast<double>(calls));
            }
        }
        taken.runs.push_back(entry->second);
        taken.runs.push_back(run.callRecord);
        // At most explore::kMaxSteps.
        taken.runs.push_back(static_cast<std::int32_t>(run.iteration));
        taken.runs.push_back(run.laterIteration ? 1 : 0);
        taken.runs.push_back(cost);
        // Output is bounded by explore::kMaxOutputBytes, well within 32 bits.
        taken.spans.push_back(static_cast<std::uint32_t>(run.output.begin));
        taken.spans.push_back(static_cast<std::uint32_t>(run.output.end));
        taken.lines.push_back(
            lineCount(raw.substr(run.output.begin, run.output.end - run.output.begin)));
        taken.firstLines.push_back(static_cast<std::uint32_t>(run.firstLine));
    }
    return taken;
}

// Which String wrote each trace line, and with which span: a run may write millions of lines, and
// each fresh page of the memory the page is sent costs the browser, so they are sent as small as
// they go. A span usually holds for long runs of lines (every line of an append has one), so the
// spans are sent where they change.
struct Lines {
    std::vector<std::uint8_t> operations;
    std::vector<std::uint32_t> objects;
    std::vector<std::uint32_t> spanChanges;
    std::vector<std::int32_t> sourceSpans;
};

Lines linesOf(const explore::Results& results) {
    Lines taken;
    taken.operations.reserve(results.lines.size());
    taken.objects.reserve(results.lines.size());
    int span = -1;
    for (std::size_t index = 0; index < results.lines.size(); ++index) {
        const explore::TraceLine& line = results.lines[index];
        taken.operations.push_back(static_cast<std::uint8_t>(line.operation));
        taken.objects.push_back(static_cast<std::uint32_t>(line.object));
        if (line.span != span) {
            span = line.span;
            taken.spanChanges.push_back(static_cast<std::uint32_t>(index));
            taken.spanChanges.push_back(static_cast<std::uint32_t>(span));
        }
    }
    taken.sourceSpans.reserve(4 * results.spans.size());
    for (const explore::SourceRange& range : results.spans) {
        taken.sourceSpans.insert(taken.sourceSpans.end(),
                                 {range.line, range.column, range.endLine, range.endColumn});
    }
    return taken;
}

// The calls of the classes' operations, as `classCalls` and `classCallNames` give them.
struct ClassCalls {
    std::vector<double> calls;
    std::vector<std::string> names;
};

ClassCalls classCallsOf(const explore::Results& results) {
    ClassCalls taken;
    std::unordered_map<std::string, double> nameIndex;
    for (const explore::Results::ClassCallsIn& made : results.classCalls) {
        const auto [name, added] = nameIndex.try_emplace(
            std::string(made.calls.className) + " " +
                std::string(explore::classOperationName(made.calls.operation)),
            static_cast<double>(taken.names.size()));
        if (added) {
            taken.names.push_back(name->first);
        }
        // Exact: every count is far below 2^53.
        taken.calls.insert(taken.calls.end(), {static_cast<double>(made.statement), name->second,
                                               static_cast<double>(made.calls.calls)});
    }
    return taken;
}

// The Strings of a run, as `objects` and `labels` give them.
struct Strings {
    std::vector<std::int32_t> objects;
    std::vector<std::string> labels;
};

Strings stringsOf(const explore::Results& results) {
    Strings taken;
    const explore::Labels labelOf(results);
    std::unordered_map<std::string, std::int32_t> labelIndex;
    taken.objects.reserve(kObjectFields * results.objects.size());
    const auto lineIndex = [](std::uint64_t index) {
        return index == explore::kNotDestroyed ? -1 : static_cast<std::int32_t>(index);
    };
    for (const explore::TracedObject& object : results.objects) {
        const auto [label, added] = labelIndex.try_emplace(
            explore::escapeControls(labelOf(object), explore::Breaks::kEscaped),
            static_cast<std::int32_t>(taken.labels.size()));
        if (added) {
            taken.labels.push_back(label->first);
        }
        const bool internal = object.kind == explore::ObjectKind::kInternal;
        taken.objects.insert(
            taken.objects.end(),
            {static_cast<std::int32_t>(object.kind), label->second, object.declaredLine,
             object.declaredColumn, internal ? static_cast<std::int32_t>(object.madeIn) : -1,
             lineIndex(object.constructed), lineIndex(object.destroyed)});
    }
    return taken;
}

emscripten::val stringArray(const std::vector<std::string>& strings) {
    emscripten::val array = emscripten::val::array();
    for (const std::string& text : strings) {
        array.call<void>("push", text);
    }
    return array;
}

std::vector<std::string> kindNames() {
    std::vector<std::string> names;
    for (int kind = 0; kind < explore::kObjectKindCount; ++kind) {
        names.emplace_back(explore::objectKindName(static_cast<explore::ObjectKind>(kind)));
    }
    return names;
}

std::vector<std::string> traceTexts() {
    std::vector<std::string> texts;
    for (int operation = 0; operation < String::kOperationCount; ++operation) {
        const std::string_view text = String::traceText(static_cast<String::Operation>(operation));
        texts.emplace_back(text.substr(0, text.size() - 1));
    }
    return texts;
}

// Sets every field of the attribution of `results` in `answer`; empty ones where there is none.
void setAttribution(emscripten::val& answer, const explore::Results* results) {
    const explore::Results none;
    const explore::Results& attributed = results != nullptr ? *results : none;
    const Strings strings = stringsOf(attributed);
    std::vector<std::uint32_t> printed;
    printed.reserve(2 * attributed.printed.size());
    for (const explore::Span& piece : attributed.printed) {
        printed.push_back(static_cast<std::uint32_t>(piece.begin));
        printed.push_back(static_cast<std::uint32_t>(piece.end));
    }
    answer.set("printed", copyToArray("Uint32Array", printed));
    const Lines lines = linesOf(attributed);
    answer.set("lineOperations", copyToArray("Uint8Array", lines.operations));
    answer.set("lineObjects", copyToArray("Uint32Array", lines.objects));
    answer.set("spanChanges", copyToArray("Uint32Array", lines.spanChanges));
    answer.set("sourceSpans", copyToArray("Int32Array", lines.sourceSpans));
    answer.set("objects", copyToArray("Int32Array", strings.objects));
    answer.set("labels", stringArray(strings.labels));
    answer.set("kinds", stringArray(kindNames()));
    answer.set("traceTexts", stringArray(traceTexts()));
    answer.set("labelColumn", static_cast<double>(explore::kLabelColumn));
    answer.set("shortLabel", static_cast<double>(explore::kShortLabel));
}

emscripten::val exploreScript(const std::string& source, const std::string& fileName,
                              const std::string& order) {
    static_assert(explore::kMaxOutputBytes <= UINT32_MAX);
    static_assert(explore::kMaxSteps <= INT32_MAX);
    explore::Options options;
    options.order = operandOrderNamed(order);
    options.attribution = true;
    const explore::Outcome outcome = explore::run(source, fileName, options);
    emscripten::val answer = emscripten::val::object();
    const auto* results = std::get_if<explore::Results>(&outcome);
    if (results == nullptr) {
        answer.set("json", explore::toJson(outcome));
        answer.set("raw", emscripten::val::global("Uint8Array").new_(0));
        answer.set("rawLines", 0);
        answer.set("spans", emscripten::val::global("Uint32Array").new_(0));
        answer.set("lines", emscripten::val::global("Uint32Array").new_(0));
        answer.set("runs", emscripten::val::global("Int32Array").new_(0));
        answer.set("costs", emscripten::val::global("Float64Array").new_(0));
        answer.set("classCalls", emscripten::val::global("Float64Array").new_(0));
        answer.set("classCallNames", emscripten::val::array());
        answer.set("leakNotes", emscripten::val::array());
        answer.set("firstLines", emscripten::val::global("Uint32Array").new_(0));
        answer.set("utf8", true);
        setAttribution(answer, nullptr);
        return answer;
    }
    Runs taken = takeApart(*results);
    explore::Results structure;
    structure.order = results->order;
    structure.script = results->script;
    structure.callRecords = results->callRecords;
    structure.totals = results->totals;
    structure.statements = std::move(taken.statements);
    answer.set("json", explore::toJson(explore::Outcome(std::move(structure))));
    answer.set("raw", emscripten::val::global("Uint8Array")
                          .new_(emscripten::val(emscripten::typed_memory_view(
                              results->raw.size(),
                              reinterpret_cast<const unsigned char*>(results->raw.data())))));
    answer.set("rawLines", lineCount(results->raw));
    answer.set("spans", copyToArray("Uint32Array", taken.spans));
    answer.set("lines", copyToArray("Uint32Array", taken.lines));
    answer.set("runs", copyToArray("Int32Array", taken.runs));
    answer.set("costs", copyToArray("Float64Array", taken.costs));
    const ClassCalls classCalls = classCallsOf(*results);
    answer.set("classCalls", copyToArray("Float64Array", classCalls.calls));
    answer.set("classCallNames", stringArray(classCalls.names));
    answer.set("leakNotes", stringArray(explore::leakNotes(*results)));
    answer.set("firstLines", copyToArray("Uint32Array", taken.firstLines));
    answer.set("utf8", isUtf8(results->raw));
    setAttribution(answer, results);
    return answer;
}

}  // namespace

EMSCRIPTEN_BINDINGS(explorer) { emscripten::function("explore", &exploreScript); }
