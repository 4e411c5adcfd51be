// SPDX-License-Identifier: MIT
// The results, or the refusal, as JSON for tools, written as it goes: a run
// may list a million statements and 64 MiB of output, which as a tree of JSON
// values would take gigabytes. Every object's keys are in byte order and the
// document has no whitespace, as nlohmann::json would dump it.

#include <explore/explorer.h>
#include <explore/front/utf8.h>
#include <explore/views/operations.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace explore {
namespace {

// The indices of kOperations in the order of their keys, the order of "calls".
std::array<std::size_t, String::kOperationCount> callsInKeyOrder() {
    std::array<std::size_t, String::kOperationCount> order{};
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::sort(order.begin(), order.end(),
              [](std::size_t a, std::size_t b) { return kOperations[a].key < kOperations[b].key; });
    return order;
}

// A JSON document written to a stream in pieces of kChunk bytes, or gathered
// in a string. Once the stream fails, nothing more is written to it: the
// caller sees the failure on the stream.
class Writer {
public:
    explicit Writer(std::ostream* out) : out_(out) { buffer_.reserve(kChunk + kChunk / 4); }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;
    ~Writer() { flush(); }

    std::string taken() && { return std::move(buffer_); }

    // Whether the stream has failed, so that what remains need not be made.
    bool failed() const { return out_ != nullptr && !*out_; }

    void raw(std::string_view text) {
        if (out_ != nullptr && text.size() >= kChunk) {
            flush();
            put(text);
            return;
        }
        buffer_ += text;
        if (buffer_.size() >= kChunk) {
            flush();
        }
    }
    void raw(char c) {
        buffer_ += c;
        if (buffer_.size() >= kChunk) {
            flush();
        }
    }

    // `"name":`, for a key that needs no escaping.
    void key(std::string_view name) {
        raw('"');
        raw(name);
        raw("\":");
    }

    template <typename Integer>
    void number(Integer value) {
        static_assert(std::is_integral_v<Integer> && !std::is_same_v<Integer, bool>);
        std::array<char, 24> digits{};
        const auto [end, error] =
            std::to_chars(digits.data(), digits.data() + digits.size(), value);
        static_cast<void>(error);  // 24 characters hold any 64-bit integer
        raw(std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data())));
    }

    void boolean(bool value) { raw(value ? "true" : "false"); }
    void null() { raw("null"); }

    // `"name":` and `text` as a JSON string, and where `text` is not valid
    // UTF-8, `,"nameBase64":` and its exact bytes in base64: for what holds the
    // script's bytes or its output's, which a JSON string cannot always hold.
    void bytes(std::string_view name, std::string_view text) {
        key(name);
        if (!string(text)) {
            raw(",\"");
            raw(name);
            raw("Base64\":\"");
            base64(text);
            raw('"');
        }
    }

    // `text` as a JSON string: `"` and `\` escaped, the control characters as
    // \b \t \n \f \r or \u00XX, the rest as it is but for invalid UTF-8,
    // which becomes U+FFFD. Returns whether `text` was valid UTF-8.
    bool string(std::string_view text) {
        bool valid = true;
        raw('"');
        std::size_t plain = 0;  // the start of the bytes not yet written
        for (std::size_t at = 0; at < text.size();) {
            const auto byte = static_cast<unsigned char>(text[at]);
            if (byte >= 0x20U && byte != '"' && byte != '\\' && byte < 0x80U) {
                ++at;
                continue;
            }
            const auto [length, whole] = nextCharacter(text, at);
            if (whole && byte >= 0x80U) {
                at += length;
                continue;
            }
            raw(text.substr(plain, at - plain));
            if (!whole) {
                raw("\xEF\xBF\xBD");
                valid = false;
            } else {
                escape(static_cast<char>(byte));
            }
            at += length;
            plain = at;
        }
        raw(text.substr(plain));
        raw('"');
        return valid;
    }

private:
    static constexpr std::size_t kChunk = std::size_t{1} << 16;

    // `bytes` in base64 (RFC 4648's alphabet, padded with '='), made a block
    // at a time.
    void base64(std::string_view bytes) {
        constexpr std::string_view kAlphabet =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::array<char, 4096> block{};
        std::size_t used = 0;
        for (std::size_t at = 0; at < bytes.size(); at += 3) {
            const std::size_t count = std::min<std::size_t>(3, bytes.size() - at);
            std::uint32_t group = 0;
            for (std::size_t i = 0; i < 3; ++i) {
                const auto byte = i < count ? static_cast<unsigned char>(bytes[at + i]) : 0U;
                group = group << 8U | byte;
            }
            for (std::size_t i = 0; i < 4; ++i) {
                block[used++] = i <= count ? kAlphabet[(group >> (18 - 6 * i)) & 0x3FU] : '=';
            }
            if (used == block.size()) {
                raw(std::string_view(block.data(), used));
                used = 0;
            }
        }
        raw(std::string_view(block.data(), used));
    }

    void escape(char c) {
        switch (c) {
            case '"':
                raw("\\\"");
                return;
            case '\\':
                raw("\\\\");
                return;
            case '\b':
                raw("\\b");
                return;
            case '\t':
                raw("\\t");
                return;
            case '\n':
                raw("\\n");
                return;
            case '\f':
                raw("\\f");
                return;
            case '\r':
                raw("\\r");
                return;
            default:
                break;
        }
        constexpr std::string_view kHex = "0123456789abcdef";
        const auto byte = static_cast<unsigned char>(c);
        const std::array<char, 6> escaped = {
            '\\', 'u', '0', '0', kHex[byte >> 4U], kHex[byte & 0xFU]};
        raw(std::string_view(escaped.data(), escaped.size()));
    }

    void put(std::string_view text) {
        if (*out_) {
            out_->write(text.data(), static_cast<std::streamsize>(text.size()));
        }
    }

    void flush() {
        if (out_ != nullptr) {
            put(buffer_);
            buffer_.clear();
        }
    }

    std::ostream* out_;  // null: gathered in buffer_
    std::string buffer_;
};

// A cost, its "calls" naming only the operations called.
void writeCost(Writer& w, const Cost& cost) {
    static const std::array<std::size_t, String::kOperationCount> kCallOrder = callsInKeyOrder();
    w.raw("{\"allocatedBytes\":");
    w.number(cost.allocatedBytes);
    w.raw(",\"allocations\":");
    w.number(cost.allocations);
    w.raw(",\"calls\":{");
    const char* separator = "";
    for (const std::size_t operation : kCallOrder) {
        if (cost.calls[operation] != 0) {
            w.raw(separator);
            w.key(kOperations[operation].key);
            w.number(cost.calls[operation]);
            separator = ",";
        }
    }
    w.raw("},\"traceLines\":");
    w.number(cost.traceLines);
    w.raw('}');
}

// Room for rangeText: the keys, and four numbers of at most 11 characters.
constexpr std::size_t kRangeText = 96;

// Puts `{"column":...,"endColumn":...,"endLine":...,"line":...}` at `out`,
// which has room for kRangeText characters, and returns its end.
char* rangeText(char* out, const SourceRange& range) {
    char* const last = out + kRangeText;
    const auto field = [&out, last](std::string_view key, int value) {
        out += key.copy(out, key.size());
        out = std::to_chars(out, last, value).ptr;
    };
    field("{\"column\":", range.column);
    field(",\"endColumn\":", range.endColumn);
    field(",\"endLine\":", range.endLine);
    field(",\"line\":", range.line);
    *out++ = '}';
    return out;
}

void writeRange(Writer& w, const SourceRange& range) {
    std::array<char, kRangeText> text{};
    const char* const end = rangeText(text.data(), range);
    w.raw(std::string_view(text.data(), static_cast<std::size_t>(end - text.data())));
}

void writeObject(Writer& w, const Results& results, const TracedObject& object,
                 const Labels& labels) {
    w.raw("{\"constructed\":");
    w.number(object.constructed);
    w.raw(",\"declared\":");
    if (object.declaredLine == 0) {
        w.null();
    } else {
        w.raw("{\"column\":");
        w.number(object.declaredColumn);
        w.raw(",\"line\":");
        w.number(object.declaredLine);
        w.raw('}');
    }
    w.raw(",\"destroyed\":");
    if (object.destroyed == kNotDestroyed) {
        w.null();
    } else {
        w.number(object.destroyed);
    }
    w.raw(",\"id\":");
    w.number(object.id);
    w.raw(",\"kind\":");
    w.string(objectKindName(object.kind));
    w.raw(',');
    w.bytes("label", labels(object));
    w.raw(",\"madeBy\":");
    writeRange(w, object.madeBy);
    w.raw(",\"madeIn\":");
    if (object.kind == ObjectKind::kInternal) {
        w.string(namesOf(object.madeIn).key);
    } else {
        w.null();
    }
    w.raw(",\"name\":");
    if (object.name < 0) {
        w.null();
    } else {
        w.string(nameOf(results, object));
    }
    w.raw('}');
}

// What follows each trace line's index and object in "lines": its operation
// and span, made once for each operation while the span stays the same, as
// long runs of lines share one.
class LineEndings {
public:
    explicit LineEndings(const Results& results) : results_(results) {}

    std::string_view of(const TraceLine& line) {
        if (line.span != span_) {
            span_ = line.span;
            for (std::string& ending : endings_) {
                ending.clear();
            }
        }
        std::string& ending = endings_[static_cast<std::size_t>(line.operation)];
        if (ending.empty()) {
            std::array<char, kRangeText> range{};
            const char* const end = rangeText(range.data(), results_.spanOf(line));
            ending += ",\"operation\":\"";
            ending += namesOf(line.operation).key;
            ending += "\",\"span\":";
            ending.append(range.data(), static_cast<std::size_t>(end - range.data()));
            ending += '}';
        }
        return ending;
    }

private:
    const Results& results_;
    int span_ = -1;
    std::array<std::string, String::kOperationCount> endings_;
};

// The trace lines a statement's run wrote, each with its index among the
// run's. A run may write millions: each line's start is put together here and
// written at once.
void writeLines(Writer& w, const Results& results, const StatementRun& statement,
                LineEndings& endings) {
    constexpr std::string_view kIndex = ",{\"index\":";
    constexpr std::string_view kObject = ",\"object\":";
    std::array<char, kIndex.size() + kObject.size() + 2 * std::size_t{24}> start{};
    kIndex.copy(start.data(), kIndex.size());
    w.raw('[');
    const std::uint64_t end = statement.firstLine + statement.cost.traceLines;
    for (std::uint64_t index = statement.firstLine; index < end; ++index) {
        const TraceLine& line = results.lineAt(index);
        char* const last = start.data() + start.size();
        char* at = std::to_chars(start.data() + kIndex.size(), last, index).ptr;
        at += kObject.copy(at, kObject.size());
        at = std::to_chars(at, last, line.object).ptr;
        // The first line has no comma before it.
        const std::size_t skipped = index == statement.firstLine ? 1 : 0;
        w.raw(std::string_view(start.data() + skipped,
                               static_cast<std::size_t>(at - start.data()) - skipped));
        w.raw(endings.of(line));
    }
    w.raw(']');
}

std::string_view kindName(StatementKind kind) {
    switch (kind) {
        case StatementKind::kBlockEnd:
            return "block-end";
        case StatementKind::kScriptEnd:
            return "script-end";
        case StatementKind::kStatement:
            break;
    }
    return "statement";
}

// Which statements' sources the document holds already, by StatementRun::id: a
// statement's first run gives its source, and the runs after it refer to it
// by their id, as a loop runs a statement a million times and a statement
// resumes after each call it makes.
class SourcesWritten {
public:
    // Whether the run is its statement's first, noting that it is written.
    bool first(const StatementRun& statement) {
        const auto id = static_cast<std::size_t>(statement.id);
        if (id >= written_.size()) {
            written_.resize(id + 1, false);
        }
        const bool first = !written_[id];
        written_[id] = true;
        return first;
    }

private:
    std::vector<bool> written_;
};

void writeStatement(Writer& w, const Results& results, const StatementRun& statement,
                    const std::string& note, LineEndings& endings, bool withSource) {
    const CallRecord& frame = results.callRecords[static_cast<std::size_t>(statement.callRecord)];
    w.raw("{\"calledFrom\":");
    if (statement.callRecord == 0) {
        w.null();
    } else {
        w.number(frame.calledFromLine);
    }
    w.raw(",\"column\":");
    w.number(statement.column);
    w.raw(",\"cost\":");
    writeCost(w, costOf(results, statement));
    w.raw(",\"frame\":");
    w.number(statement.callRecord);
    w.raw(",\"function\":");
    w.string(frame.function);
    w.raw(",\"id\":");
    w.number(statement.id);
    w.raw(",\"iteration\":");
    w.number(statement.iteration);
    w.raw(",\"kind\":");
    w.string(kindName(statement.kind));
    w.raw(",\"line\":");
    w.number(statement.line);
    if (results.attributed) {
        w.raw(",\"lines\":");
        writeLines(w, results, statement, endings);
    }
    w.raw(",\"notes\":[");
    const char* separator = "";
    for (const std::string& text : notesOf(statement, results.order)) {
        w.raw(separator);
        w.string(text);
        separator = ",";
    }
    w.raw(']');
    if (statement.orderDependent) {
        w.raw(",\"orderNote\":");
        w.string(note);
    }
    w.raw(',');
    w.bytes("output", outputOf(results, statement));
    w.raw(",\"resumed\":");
    w.boolean(statement.resumed);
    if (withSource) {
        w.raw(',');
        w.bytes("source", statement.source);
    }
    w.raw('}');
}

void writeResults(Writer& w, const Results& results) {
    w.raw("{\"frames\":[");
    for (std::size_t i = 0; i < results.callRecords.size(); ++i) {
        const CallRecord& frame = results.callRecords[i];
        w.raw(i == 0 ? "{\"calledFrom\":" : ",{\"calledFrom\":");
        if (frame.parent < 0) {
            w.null();
        } else {
            w.number(frame.calledFromLine);
        }
        w.raw(",\"function\":");
        w.string(frame.function);
        w.raw(",\"parent\":");
        if (frame.parent < 0) {
            w.null();
        } else {
            w.number(frame.parent);
        }
        w.raw('}');
    }
    w.raw(']');
    if (results.attributed) {
        w.raw(",\"objects\":[");
        const Labels labels(results);
        for (std::size_t i = 0; i < results.objects.size() && !w.failed(); ++i) {
            w.raw(i == 0 ? "" : ",");
            writeObject(w, results, results.objects[i], labels);
        }
        w.raw(']');
    }
    w.raw(",\"operations\":[");
    for (std::size_t i = 0; i < kOperations.size(); ++i) {
        w.raw(i == 0 ? "{\"gloss\":" : ",{\"gloss\":");
        w.string(kOperations[i].gloss);
        w.raw(",\"heading\":");
        w.string(kOperations[i].heading);
        w.raw(",\"key\":");
        w.string(kOperations[i].key);
        w.raw(",\"name\":");
        w.string(kOperations[i].name);
        w.raw('}');
    }
    w.raw("],\"order\":");
    w.string(orderName(results.order));
    w.raw(',');
    w.bytes("raw", results.raw);
    w.raw(",\"statements\":[");
    const std::string note = orderNote(results.order);
    LineEndings endings(results);
    SourcesWritten sources;
    for (std::size_t i = 0; i < results.statements.size() && !w.failed(); ++i) {
        const StatementRun& statement = results.statements[i];
        w.raw(i == 0 ? "" : ",");
        writeStatement(w, results, statement, note, endings, sources.first(statement));
    }
    w.raw("],\"totals\":");
    writeCost(w, results.totals);
    w.raw('}');
}

void writeDiagnostic(Writer& w, const Diagnostic& diagnostic) {
    w.raw("{\"column\":");
    w.number(diagnostic.column);
    w.raw(',');
    w.bytes("file", diagnostic.file);
    w.raw(",\"line\":");
    w.number(diagnostic.line);
    w.raw(',');
    w.bytes("message", diagnostic.message);
    w.raw(',');
    w.bytes("text", diagnostic.text);
    w.raw('}');
}

// The first refusal as "error", as a tool reading one expects, and all of
// them as "errors".
void writeRefusal(Writer& w, const Refusal& refusal) {
    w.raw("{\"error\":");
    writeDiagnostic(w, refusal.first());
    w.raw(",\"errors\":[");
    for (std::size_t i = 0; i < refusal.diagnostics.size(); ++i) {
        w.raw(i == 0 ? "" : ",");
        writeDiagnostic(w, refusal.diagnostics[i]);
    }
    w.raw("]}");
}

void writeOutcome(Writer& w, const Outcome& outcome) {
    if (const auto* results = std::get_if<Results>(&outcome)) {
        writeResults(w, *results);
    } else {
        writeRefusal(w, std::get<Refusal>(outcome));
    }
}

}  // namespace

std::string_view objectKindName(ObjectKind kind) {
    switch (kind) {
        case ObjectKind::kNamed:
            return "named";
        case ObjectKind::kParameter:
            return "parameter";
        case ObjectKind::kMember:
            return "member";
        case ObjectKind::kElement:
            return "element";
        case ObjectKind::kInternal:
            return "internal";
        case ObjectKind::kTemporary:
            break;
    }
    return "temporary";
}

void writeJson(std::ostream& out, const Outcome& outcome) {
    Writer writer(&out);
    writeOutcome(writer, outcome);
}

std::string toJson(const Outcome& outcome) {
    Writer writer(nullptr);
    writeOutcome(writer, outcome);
    return std::move(writer).taken();
}

}  // namespace explore
