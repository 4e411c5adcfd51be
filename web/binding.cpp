// SPDX-License-Identifier: MIT
// The explorer for the web page: a thin embind layer over the explorer's library, compiled to
// WebAssembly and called by the page's worker (web/page/worker.js).
//
// explore(source, fileName, order) runs a script as string_explore does, `order` being
// "left-first" or "right-first", and returns {json, raw, spans}:
//   - json: the explorer's JSON of the outcome (the refusal, or the results), but with every
//     statement's "output" and the "raw" text left empty: the bytes travel once, as bytes;
//   - raw: a Uint8Array of exactly the bytes the compiled program would write (empty for a
//     refusal);
//   - spans: a Uint32Array holding, for each statement in order, the begin and the end of its
//     output in raw.
// Writing megabytes of trace as JSON text would cost far more than running the script; as bytes
// they cost a copy, and stay exact where the JSON would replace bytes that are not UTF-8.
// An unknown order throws.

#include <emscripten/bind.h>
#include <emscripten/val.h>
#include <explore/explorer.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace {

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
emscripten::val copyToArray(const char* arrayType, const Element* data, std::size_t count) {
    return emscripten::val::global(arrayType).new_(
        emscripten::val(emscripten::typed_memory_view(count, data)));
}

// The results without their bytes: what the JSON has to carry besides them.
explore::Results withoutBytes(const explore::Results& results) {
    explore::Results structure;
    structure.order = results.order;
    structure.script = results.script;
    structure.frames = results.frames;
    structure.statements = results.statements;
    structure.totals = results.totals;
    for (explore::Statement& statement : structure.statements) {
        statement.output = {};
    }
    return structure;
}

std::vector<std::uint32_t> outputSpans(const explore::Results& results) {
    std::vector<std::uint32_t> spans;
    spans.reserve(2 * results.statements.size());
    for (const explore::Statement& statement : results.statements) {
        // Output is bounded by explore::kMaxOutputBytes, well within 32 bits.
        spans.push_back(static_cast<std::uint32_t>(statement.output.begin));
        spans.push_back(static_cast<std::uint32_t>(statement.output.end));
    }
    return spans;
}

emscripten::val exploreScript(const std::string& source, const std::string& fileName,
                              const std::string& order) {
    static_assert(explore::kMaxOutputBytes <= UINT32_MAX);
    explore::Options options;
    options.order = operandOrderNamed(order);
    const explore::Outcome outcome = explore::run(source, fileName, options);
    emscripten::val answer = emscripten::val::object();
    const auto* results = std::get_if<explore::Results>(&outcome);
    if (results == nullptr) {
        answer.set("json", explore::toJson(outcome));
        answer.set("raw", emscripten::val::global("Uint8Array").new_(0));
        answer.set("spans", emscripten::val::global("Uint32Array").new_(0));
        return answer;
    }
    const std::vector<std::uint32_t> spans = outputSpans(*results);
    answer.set("json", explore::toJson(explore::Outcome(withoutBytes(*results))));
    answer.set("raw", copyToArray("Uint8Array",
                                  reinterpret_cast<const unsigned char*>(results->raw.data()),
                                  results->raw.size()));
    answer.set("spans", copyToArray("Uint32Array", spans.data(), spans.size()));
    return answer;
}

}  // namespace

EMSCRIPTEN_BINDINGS(explorer) { emscripten::function("explore", &exploreScript); }
