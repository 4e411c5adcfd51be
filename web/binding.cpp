// The explorer for the web page: a thin embind layer over the explorer's library, compiled to
// WebAssembly and called by the page's worker (web/page/worker.js).
//
// explore(source, fileName, order) runs a script as string_explore does, `order` being
// "left-first" or "right-first", and returns {json, raw}: the explorer's JSON of the outcome (the
// results, or the refusal) and a Uint8Array of exactly the bytes the compiled program would write
// (empty for a refusal). The JSON turns bytes that are not UTF-8 into U+FFFD; `raw` keeps them.
// An unknown order throws.

#include <emscripten/bind.h>
#include <emscripten/val.h>
#include <explore/explorer.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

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

// A JavaScript copy of `bytes`: a view of the module's memory would be invalid once it grows.
emscripten::val copyOfBytes(std::string_view bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    return emscripten::val::global("Uint8Array")
        .new_(emscripten::val(emscripten::typed_memory_view(bytes.size(), data)));
}

emscripten::val exploreScript(const std::string& source, const std::string& fileName,
                              const std::string& order) {
    explore::Options options;
    options.order = operandOrderNamed(order);
    const explore::Outcome outcome = explore::run(source, fileName, options);
    const auto* results = std::get_if<explore::Results>(&outcome);
    emscripten::val answer = emscripten::val::object();
    answer.set("json", explore::toJson(outcome));
    answer.set("raw", copyOfBytes(results != nullptr ? std::string_view(results->raw)
                                                     : std::string_view()));
    return answer;
}

}  // namespace

EMSCRIPTEN_BINDINGS(explorer) { emscripten::function("explore", &exploreScript); }
