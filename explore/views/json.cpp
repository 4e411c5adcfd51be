// SPDX-License-Identifier: MIT
// The results, or the refusal, as JSON for tools, written as it goes: a run
// may list a million statements and 64 MiB of output, which as a tree of JSON
// values would take gigabytes. Every object's keys are in byte order and the
// document has no whitespace, as nlohmann::json would dump it.
//
// A long run's document is mostly the same text again and again: the parts
// of a statement's entry that each of its runs shares, the end of each
// String's entry after its id, each trace line's span. Each is made once and
// copied where it recurs, and everything else is put straight into the
// buffer, so that the document costs a few instructions a byte.

#include <explore/explorer.h>
#include <explore/front/utf8.h>
#include <explore/views/operations.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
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

// The most bytes putting an integer of up to 64 bits takes: its sign, and
// the 20 its digits are copied as.
constexpr std::size_t kNumberRoom = 21;

// Puts `text` at `at`, which has room for it, and returns its end.
char* put(char* at, std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

// The digits of 0 to 99, two by two.
constexpr std::array<char, 200> digitPairs() {
    std::array<char, 200> pairs{};
    for (std::size_t i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}
constexpr std::array<char, 200> kDigitPairs = digitPairs();

// Puts the decimal digits of `value` just before `end` and returns how many
// there are. They are made from the last, two at a time.
std::size_t putDigitsBefore(char* end, std::uint64_t value) {
    char* first = end;
    for (; value >= 100U; value /= 100U) {
        first -= 2;
        std::memcpy(first, &kDigitPairs[static_cast<std::size_t>(2 * (value % 100U))], 2);
    }
    if (value >= 10U) {
        first -= 2;
        std::memcpy(first, &kDigitPairs[static_cast<std::size_t>(2 * value)], 2);
    } else {
        *--first = static_cast<char>('0' + value);
    }
    return static_cast<std::size_t>(end - first);
}

// The most decimal digits of a 64-bit number.
constexpr std::size_t kMostDigits = 20;

// The digits of a number, ending at kMostDigits, so that they are copied at
// once as kMostDigits bytes that stay within the array.
using Digits = std::array<char, 2 * kMostDigits>;

// Puts `value` in decimal at `at`, which has room for kMostDigits
// characters, and returns its end.
char* putDigits(char* at, std::uint64_t value) {
    Digits digits{};
    const std::size_t count = putDigitsBefore(digits.data() + kMostDigits, value);
    std::memcpy(at, digits.data() + kMostDigits - count, kMostDigits);
    return at + count;
}

// Puts `value` in decimal at `at`, which has room for kNumberRoom characters,
// and returns its end.
template <typename Integer>
char* putNumber(char* at, Integer value) {
    static_assert(std::is_integral_v<Integer> && !std::is_same_v<Integer, bool>);
    using Unsigned = std::make_unsigned_t<Integer>;
    auto magnitude = static_cast<Unsigned>(value);
    // Most numbers of a run's document are a single digit.
    if (magnitude < 10U) {
        *at = static_cast<char>('0' + magnitude);
        return at + 1;
    }
    if constexpr (std::is_signed_v<Integer>) {
        if (value < 0) {
            *at++ = '-';
            magnitude = static_cast<Unsigned>(Unsigned{0} - magnitude);
        }
    }
    return putDigits(at, magnitude);
}

// A number written again and again as it stays the same or grows by one
// (the index of a trace line, a String's id, an iteration): its digits are
// kept, and mostly only the last changes.
class Counter {
public:
    Counter() { remake(); }

    // Puts `value` in decimal at `at`, which has room for kNumberRoom
    // characters, and returns its end.
    template <typename Integer>
    char* put(char* at, Integer value) {
        if constexpr (std::is_signed_v<Integer>) {
            if (value < 0) {
                return putNumber(at, value);
            }
        }
        const auto number = static_cast<std::uint64_t>(value);
        if (number != value_) {
            char& last = digits_[kMostDigits - 1];
            const bool next = number == value_ + 1 && last != '9';
            value_ = number;
            if (next) {
                ++last;
            } else {
                remake();
            }
        }
        std::memcpy(at, digits_.data() + kMostDigits - count_, kMostDigits);
        return at + count_;
    }

private:
    void remake() { count_ = putDigitsBefore(digits_.data() + kMostDigits, value_); }

    Digits digits_{};
    std::size_t count_ = 0;
    std::uint64_t value_ = 0;
};

// What a byte of a string is to the JSON writer.
enum class ByteClass : unsigned char {
    kPlain,     // written as it is
    kEscaped,   // a control character, '"' or '\\'
    kTwo,       // begins a 2-byte character: whole if a continuation follows
    kThree,     // begins a 3-byte character of any two continuations (not E0 or ED)
    kOtherLead  // any other byte that is not ASCII: nextCharacter tells
};

constexpr std::array<ByteClass, 256> byteClasses() {
    std::array<ByteClass, 256> classes{};
    for (std::size_t byte = 0; byte < classes.size(); ++byte) {
        if (byte < 0x20U || byte == '"' || byte == '\\') {
            classes[byte] = ByteClass::kEscaped;
        } else if (byte < 0x80U) {
            classes[byte] = ByteClass::kPlain;
        } else if (byte >= 0xC2U && byte <= 0xDFU) {
            classes[byte] = ByteClass::kTwo;
        } else if (byte >= 0xE1U && byte <= 0xEFU && byte != 0xEDU) {
            classes[byte] = ByteClass::kThree;
        } else {
            classes[byte] = ByteClass::kOtherLead;
        }
    }
    return classes;
}
constexpr std::array<ByteClass, 256> kByteClasses = byteClasses();

// Puts the escape of `byte`, a control character, '"' or '\', at `at`, which
// has room for 6 characters, and returns its end.
char* putEscape(char* at, unsigned char byte) {
    switch (byte) {
        case '"':
            return put(at, "\\\"");
        case '\\':
            return put(at, "\\\\");
        case '\b':
            return put(at, "\\b");
        case '\t':
            return put(at, "\\t");
        case '\n':
            return put(at, "\\n");
        case '\f':
            return put(at, "\\f");
        case '\r':
            return put(at, "\\r");
        default:
            break;
    }
    constexpr std::string_view kHex = "0123456789abcdef";
    at = put(at, "\\u00");
    *at++ = kHex[byte >> 4U];
    *at++ = kHex[byte & 0xFU];
    return at;
}

// A stretch of what a Writer gathered, from `begin` to `end`.
struct Piece {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// A JSON document written to a stream in writes of up to kChunk bytes, or
// gathered in a string. Once the stream fails, nothing more is written to it:
// the caller sees the failure on the stream.
class Writer {
public:
    explicit Writer(std::ostream* out)
        : out_(out), buffer_(out != nullptr ? kChunk : kFirstGathered, '\0') {
        rewind(0);
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;
    ~Writer() { flush(); }

    std::string taken() && {
        buffer_.resize(size());
        return std::move(buffer_);
    }

    // Whether the stream has failed, so that what remains need not be made.
    bool failed() const { return out_ != nullptr && !*out_; }

    // The bytes gathered so far, and those of `piece`, one of them.
    std::size_t size() const { return static_cast<std::size_t>(at_ - buffer_.data()); }
    std::string_view text(Piece piece) const {
        return std::string_view(buffer_.data() + piece.begin, piece.end - piece.begin);
    }
    // Forgets what was gathered, or what was gathered after its first `size` bytes.
    void clear() { rewind(0); }
    void cut(std::size_t size) { rewind(size); }

    // Where the next `count` bytes go, the buffer written to the stream or,
    // gathering, grown if it lacks room for them; advance() then takes them.
    char* room(std::size_t count) {
        if (static_cast<std::size_t>(end_ - at_) < count) {
            makeRoom(count);
        }
        return at_;
    }
    void advance(char* end) { at_ = end; }

    void raw(std::string_view text) {
        if (out_ != nullptr && text.size() >= kChunk) {
            flush();
            send(text);
            return;
        }
        advance(put(room(text.size()), text));
    }
    void raw(char c) {
        *room(1) = c;
        ++at_;
    }

    template <typename Integer>
    void number(Integer value) {
        advance(putNumber(room(kNumberRoom), value));
    }

    void boolean(bool value) { raw(value ? "true" : "false"); }

    // `"name":` and `text` as a JSON string, and where `text` is not valid
    // UTF-8, `,"nameBase64":` and its exact bytes in base64: for what holds the
    // script's bytes or its output's, which a JSON string cannot always hold.
    void bytes(std::string_view name, std::string_view text) {
        raw('"');
        raw(name);
        raw("\":");
        bytesAfterKey(name, text);
    }
    // What bytes() writes after `"name":`.
    void bytesAfterKey(std::string_view name, std::string_view text) {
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
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t block = std::min(text.size() - at, kEscapeBlock);
            // Each character written takes at most 6 bytes, \u00XX.
            char* out = room(6 * block);
            at = escape(text, at, at + block, out, valid);
            advance(out);
        }
        raw('"');
        return valid;
    }

private:
    static constexpr std::size_t kChunk = std::size_t{1} << 16;
    // The room a gathering writer starts with, doubled as it fills.
    static constexpr std::size_t kFirstGathered = 256;
    // The most bytes of a string escaped into the buffer at once.
    static constexpr std::size_t kEscapeBlock = 4096;
    // The bytes a string's plain ASCII is checked and copied by at once.
    static constexpr std::size_t kWord = sizeof(std::uint64_t);

    // Escapes the characters of `text` that begin from `at` to before `stop`
    // into `out`, which has room for them, noting in `valid` any invalid
    // UTF-8; returns where the next character begins.
    static std::size_t escape(std::string_view text, std::size_t at, std::size_t stop, char*& out,
                              bool& valid) {
        const char* const bytes = text.data();
        while (at < stop) {
            const std::size_t run = copied(text, at, stop);
            if (run > at) {
                out = put(out, std::string_view(bytes + at, run - at));
                at = run;
                if (at >= stop) {
                    break;
                }
            }
            const auto byte = static_cast<unsigned char>(bytes[at]);
            if (kByteClasses[byte] == ByteClass::kEscaped) {
                out = putEscape(out, byte);
                ++at;
                continue;
            }
            const auto [length, whole] = nextCharacter(text, at);
            out = put(out, whole ? std::string_view(bytes + at, length) : "\xEF\xBF\xBD");
            valid = valid && whole;
            at += length;
        }
        return at;
    }

    // The end of the characters from `at` that are copied as they are, each
    // beginning before `stop`: plain ASCII, and whole characters of two bytes
    // and of the commonest three.
    static std::size_t copied(std::string_view text, std::size_t at, std::size_t stop) {
        const char* const bytes = text.data();
        while (at < stop) {
            // Tested in turn, the commonest first: a switch costs more.
            const ByteClass kind = kByteClasses[static_cast<unsigned char>(bytes[at])];
            if (kind == ByteClass::kThree && at + 2 < text.size() &&
                continuations(bytes[at + 1], bytes[at + 2])) {
                at += 3;
            } else if (kind == ByteClass::kPlain) {
                at += at + kWord <= stop && plainWord(bytes + at) ? kWord : 1;
            } else if (kind == ByteClass::kTwo && at + 1 < text.size() &&
                       continuations(bytes[at + 1], '\x80')) {
                at += 2;
            } else {
                break;
            }
        }
        return at;
    }

    // Whether each of the kWord bytes from `bytes` is plain (kByteClasses):
    // ASCII, no control character, no '"' and no '\\'.
    static bool plainWord(const char* bytes) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes, kWord);
        constexpr std::uint64_t kOnes = 0x0101010101010101U;
        constexpr std::uint64_t kHigh = 0x8080808080808080U;
        // The high bit of each byte below `limit`, of a word of ASCII bytes.
        const auto below = [](std::uint64_t value, std::uint64_t limit) {
            return (value - limit * kOnes) & ~value & kHigh;
        };
        return ((word & kHigh) | below(word, 0x20U) | below(word ^ ('"' * kOnes), 1U) |
                below(word ^ ('\\' * kOnes), 1U)) == 0;
    }

    // Whether `a` and `b` both continue a UTF-8 character.
    static bool continuations(char a, char b) {
        return ((static_cast<unsigned char>(a) ^ 0x80U) | (static_cast<unsigned char>(b) ^ 0x80U)) <
               0x40U;
    }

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

    void rewind(std::size_t used) {
        at_ = buffer_.data() + used;
        end_ = buffer_.data() + buffer_.size();
    }

    void makeRoom(std::size_t count) {
        flush();
        const std::size_t used = size();
        if (buffer_.size() - used < count) {
            buffer_.resize(std::max(2 * buffer_.size(), used + count));
        }
        rewind(used);
    }

    void send(std::string_view text) {
        if (*out_) {
            out_->write(text.data(), static_cast<std::streamsize>(text.size()));
        }
    }

    void flush() {
        if (out_ != nullptr) {
            send(std::string_view(buffer_.data(), size()));
            rewind(0);
        }
    }

    std::ostream* out_;  // null: gathered in buffer_
    std::string buffer_;
    char* at_ = nullptr;   // the end of what buffer_ holds
    char* end_ = nullptr;  // buffer_'s end
};

// `"key":` of each operation in "calls", in the order of String::Operation.
std::array<std::string, String::kOperationCount> callKeys() {
    std::array<std::string, String::kOperationCount> keys;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        keys[i] = "\"" + std::string(kOperations[i].key) + "\":";
    }
    return keys;
}

// Room for a cost: its keys, and 13 numbers (at most 539 bytes).
constexpr std::size_t kCostRoom = 576;

// A cost, its "calls" naming only the operations called.
void writeCost(Writer& w, const Cost& cost) {
    static const std::array<std::size_t, String::kOperationCount> kCallOrder = callsInKeyOrder();
    static const std::array<std::string, String::kOperationCount> kCallKeys = callKeys();
    char* at = w.room(kCostRoom);
    at = put(at, "{\"allocatedBytes\":");
    at = putNumber(at, cost.allocatedBytes);
    at = put(at, ",\"allocations\":");
    at = putNumber(at, cost.allocations);
    at = put(at, ",\"calls\":{");
    // Each call after a comma, the first's then made the '{'.
    char* const open = at - 1;
    at = open;
    for (const std::size_t operation : kCallOrder) {
        if (cost.calls[operation] != 0) {
            *at++ = ',';
            at = put(at, kCallKeys[operation]);
            at = putNumber(at, cost.calls[operation]);
        }
    }
    *open = '{';
    at = std::max(at, open + 1);
    *at++ = '}';
    if (!cost.classCalls.empty()) {
        at = put(at, ",\"classCalls\":[");
        w.advance(at);
        for (std::size_t i = 0; i < cost.classCalls.size(); ++i) {
            const ClassCalls& made = cost.classCalls[i];
            w.raw(i == 0 ? "{\"calls\":" : ",{\"calls\":");
            w.number(made.calls);
            w.raw(",\"class\":");
            w.string(made.className);
            w.raw(",\"operation\":");
            w.string(classOperationName(made.operation));
            w.raw('}');
        }
        at = w.room(kCostRoom);
        *at++ = ']';
    }
    at = put(at, ",\"traceLines\":");
    at = putNumber(at, cost.traceLines);
    *at++ = '}';
    w.advance(at);
}

// Room for a range: its keys, and four numbers (at most 96 bytes).
constexpr std::size_t kRangeRoom = 112;

void writeRange(Writer& w, const SourceRange& range) {
    char* at = w.room(kRangeRoom);
    at = put(at, "{\"column\":");
    at = putNumber(at, range.column);
    at = put(at, ",\"endColumn\":");
    at = putNumber(at, range.endColumn);
    at = put(at, ",\"endLine\":");
    at = putNumber(at, range.endLine);
    at = put(at, ",\"line\":");
    at = putNumber(at, range.line);
    *at++ = '}';
    w.advance(at);
}

// What a String's entry says from its "declared" to its "destroyed": where it
// was declared.
void writeDeclared(Writer& w, const TracedObject& object) {
    w.raw(",\"declared\":");
    if (object.declaredLine == 0) {
        w.raw("null");
    } else {
        w.raw("{\"column\":");
        w.number(object.declaredColumn);
        w.raw(",\"line\":");
        w.number(object.declaredLine);
        w.raw('}');
    }
    w.raw(",\"destroyed\":");
}

// What a String's entry says after its id: its kind, label, the expression
// that made it, and its name.
void writeObjectEnd(Writer& w, const Results& results, const TracedObject& object,
                    const Labels& labels) {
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
        w.raw("null");
    }
    w.raw(",\"name\":");
    if (object.name < 0 || object.kind == ObjectKind::kTemporary ||
        object.kind == ObjectKind::kHeap) {
        w.raw("null");
    } else {
        w.string(nameOf(results, object));
    }
    w.raw('}');
}

// What is kept to be copied where it recurs is held to texts of at most
// kLongestKept bytes, and to kMostKept bytes for each kind of them, so that a
// run of long names or long outputs takes no more memory than it did: what
// is not kept is made again where it recurs.
constexpr std::size_t kLongestKept = 4096;
constexpr std::size_t kMostKept = std::size_t{16} << 20;

// Whether the names of `a` and `b`, parts of Results::names or -1 for none,
// are spelt alike.
bool sameName(const Results& results, int a, int b) {
    for (; a >= 0 && b >= 0 && a != b;) {
        const NamePart& first = results.names[static_cast<std::size_t>(a)];
        const NamePart& second = results.names[static_cast<std::size_t>(b)];
        if (first.name != second.name || first.element != second.element ||
            first.temporary != second.temporary || (first.parent < 0) != (second.parent < 0)) {
            return false;
        }
        a = first.parent;
        b = second.parent;
    }
    return a == b;
}

// The parts of the Strings' entries that the Strings made alike share (as
// those a loop makes on each of its runs): what they say from "declared" to
// "destroyed", and after their id. Each is made for the first String of its
// kind, name, declaration and expression, and copied for the others.
class ObjectParts {
public:
    explicit ObjectParts(const Results& results)
        : results_(results), labels_(results), made_(0, Hash{&results}, Same{&results}) {}

    struct Texts {
        std::string_view declared;  // from "declared" to "destroyed"
        std::string_view end;       // after "id"
    };

    // The parts of `object`'s entry.
    Texts of(const TracedObject& object) {
        // Most often, the String before was made alike.
        if (last_ != nullptr && Same{&results_}(*last_, object)) {
            return texts(lastPieces_);
        }
        const auto found = made_.find(object);
        if (found != made_.end()) {
            last_ = &found->first;
            lastPieces_ = found->second;
            return texts(lastPieces_);
        }
        scratch_.clear();
        const Piece declared = make(scratch_, [&] { writeDeclared(scratch_, object); });
        const Piece end =
            make(scratch_, [&] { writeObjectEnd(scratch_, results_, object, labels_); });
        if (scratch_.size() > kLongestKept || pieces_.size() + scratch_.size() > kMostKept) {
            return {scratch_.text(declared), scratch_.text(end)};
        }
        const std::size_t base = pieces_.size();
        pieces_.raw(scratch_.text({0, scratch_.size()}));
        lastPieces_ = {{base + declared.begin, base + declared.end},
                       {base + end.begin, base + end.end}};
        last_ = &made_.emplace(object, lastPieces_).first->first;
        return texts(lastPieces_);
    }

private:
    // Hashes what the parts are made from.
    struct Hash {
        const Results* results;
        std::size_t operator()(const TracedObject& object) const {
            std::size_t hash = static_cast<std::size_t>(object.kind);
            const auto add = [&hash](std::size_t value) { hash = hash * 1000003U ^ value; };
            for (const int value : {object.declaredLine, object.declaredColumn, object.madeBy.line,
                                    object.madeBy.column, object.madeBy.endLine,
                                    object.madeBy.endColumn, static_cast<int>(object.madeIn)}) {
                add(static_cast<std::size_t>(value));
            }
            for (int at = object.name; at >= 0;) {
                const NamePart& part = results->names[static_cast<std::size_t>(at)];
                add(part.name.size() ^ static_cast<std::size_t>(part.element) ^
                    static_cast<std::size_t>(part.temporary + 1));
                at = part.parent;
            }
            return hash;
        }
    };
    // Whether two Strings' parts are the same.
    struct Same {
        const Results* results;
        bool operator()(const TracedObject& a, const TracedObject& b) const {
            return a.kind == b.kind && a.declaredLine == b.declaredLine &&
                   a.declaredColumn == b.declaredColumn && a.madeBy.line == b.madeBy.line &&
                   a.madeBy.column == b.madeBy.column && a.madeBy.endLine == b.madeBy.endLine &&
                   a.madeBy.endColumn == b.madeBy.endColumn && a.madeIn == b.madeIn &&
                   sameName(*results, a.name, b.name);
        }
    };

    Texts texts(const std::pair<Piece, Piece>& pieces) const {
        return {pieces_.text(pieces.first), pieces_.text(pieces.second)};
    }

    template <typename Write>
    static Piece make(const Writer& into, Write write) {
        const std::size_t begin = into.size();
        write();
        return {begin, into.size()};
    }

    const Results& results_;
    const Labels labels_;
    Writer pieces_{nullptr};
    Writer scratch_{nullptr};
    std::unordered_map<TracedObject, std::pair<Piece, Piece>, Hash, Same> made_;
    // The last String found or made in made_, and its parts.
    const TracedObject* last_ = nullptr;
    std::pair<Piece, Piece> lastPieces_;
};

void writeObject(Writer& w, const TracedObject& object, ObjectParts& parts, Counter& ids) {
    const ObjectParts::Texts texts = parts.of(object);
    char* at = w.room(texts.declared.size() + texts.end.size() + 3 * kNumberRoom + 32);
    at = put(at, "{\"constructed\":");
    at = putNumber(at, object.constructed);
    at = put(at, texts.declared);
    at = object.destroyed == kNotDestroyed ? put(at, "null") : putNumber(at, object.destroyed);
    at = put(at, ",\"id\":");
    at = ids.put(at, object.id);
    at = put(at, texts.end);
    w.advance(at);
}

// What each trace line's entry in "lines" is made of after `{"index":`: its
// index and its String, which mostly stay the same or grow by one from line
// to line, then its operation and its span, made once for each span used.
class LineTexts {
public:
    explicit LineTexts(const Results& results) : results_(results), spans_(results.spans.size()) {
        for (std::size_t i = 0; i < operations_.size(); ++i) {
            operations_[i] = ",\"operation\":\"" +
                             std::string(namesOf(static_cast<String::Operation>(i)).key) +
                             "\",\"span\":";
        }
    }

    // The most bytes put().
    static constexpr std::size_t kRoom = 2 * kNumberRoom + 64 + kRangeRoom;

    // Puts the entry of `line`, the line at `index`, at `at`, which has room
    // for kRoom bytes, and returns its end.
    char* put(char* at, std::uint64_t index, const TraceLine& line) {
        at = indices_.put(at, index);
        at = explore::put(at, ",\"object\":");
        at = objects_.put(at, line.object);
        at = explore::put(at, operations_[static_cast<std::size_t>(line.operation)]);
        Piece& span = spans_[static_cast<std::size_t>(line.span)];
        if (span.end == 0) {
            span.begin = pieces_.size();
            writeRange(pieces_, results_.spanOf(line));
            pieces_.raw('}');
            span.end = pieces_.size();
        }
        return explore::put(at, pieces_.text(span));
    }

private:
    const Results& results_;
    Counter indices_;
    Counter objects_;
    std::array<std::string, String::kOperationCount> operations_;
    std::vector<Piece> spans_;  // each span's range and the line's '}', by its index
    Writer pieces_{nullptr};
};

// The trace lines a statement's run wrote, each with its index among the
// run's. A run may write millions: each line is put together in the buffer.
void writeLines(Writer& w, const Results& results, const StatementRun& statement,
                LineTexts& texts) {
    w.raw('[');
    const std::uint64_t end = statement.firstLine + statement.cost.traceLines;
    for (std::uint64_t index = statement.firstLine; index < end; ++index) {
        char* at = w.room(16 + LineTexts::kRoom);
        // The first line has no comma before it.
        at = put(at, index == statement.firstLine ? "{\"index\":" : ",{\"index\":");
        w.advance(texts.put(at, index, results.lineAt(index)));
    }
    w.raw(']');
}

std::string_view kindName(StatementKind kind) {
    switch (kind) {
        case StatementKind::kBlockEnd:
            return "block-end";
        case StatementKind::kScriptEnd:
            return "script-end";
        case StatementKind::kBeforeMain:
            return "before-main";
        case StatementKind::kAfterMain:
            return "after-main";
        case StatementKind::kStatement:
            break;
    }
    return "statement";
}

// Which source statements have run, by StatementRun::id, and a slot for
// each that has run more than once in what is kept to be copied for its next
// runs. A statement's first run gives its source, and the runs after it refer
// to it by their id, as a loop runs a statement a million times and a
// statement resumes after each call it makes; a long run's statements mostly
// run either once (a script of a million `;`) or many times, and only those
// that run again are worth keeping anything for.
class StatementSlots {
public:
    // The slot of `statement`'s source statement, made at its second run;
    // kFirstRun at its first, which keeps nothing.
    int of(const StatementRun& statement) {
        const auto id = static_cast<std::size_t>(statement.id);
        if (id >= slots_.size()) {
            slots_.resize(id + 1, kNotRun);
        }
        int& slot = slots_[id];
        if (slot == kNotRun) {
            slot = kRanOnce;
            return kFirstRun;
        }
        if (slot == kRanOnce) {
            slot = next_++;
        }
        return slot;
    }

    static constexpr int kFirstRun = -1;

private:
    static constexpr int kNotRun = -2;
    static constexpr int kRanOnce = -3;

    std::vector<int> slots_;
    int next_ = 0;
};

std::string_view functionOf(const Results& results, const StatementRun& statement) {
    return results.callRecords[static_cast<std::size_t>(statement.callRecord)].function;
}

// The parts of a statement's entry that all its runs share, where its source
// statement, its function, its notes and whether its order matters are
// those of its first run, between the parts that differ from run to run.
enum class StatementPart {
    kColumn,    // `,"column":...,"cost":`
    kFunction,  // `,"function":...,"id":...,"iteration":`
    kKind,      // `,"kind":...,"line":...`, and `,"lines":` with attribution
    kNotes,     // `,"notes":[...]`, "orderNote" if it has one, and `,"output":`
};
constexpr std::size_t kStatementPartCount = 4;

void writePart(Writer& w, const Results& results, const StatementRun& statement,
               StatementPart part) {
    switch (part) {
        case StatementPart::kColumn:
            w.raw(",\"column\":");
            w.number(statement.column);
            w.raw(",\"cost\":");
            return;
        case StatementPart::kFunction:
            w.raw(",\"function\":");
            w.string(functionOf(results, statement));
            w.raw(",\"id\":");
            w.number(statement.id);
            w.raw(",\"iteration\":");
            return;
        case StatementPart::kKind:
            w.raw(",\"kind\":");
            w.string(kindName(statement.kind));
            w.raw(",\"line\":");
            w.number(statement.line);
            if (results.attributed) {
                w.raw(",\"lines\":");
            }
            return;
        case StatementPart::kNotes: {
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
                w.string(orderNote(results.order));
            }
            w.raw(",\"output\":");
            return;
        }
    }
}

// The shared parts of each statement's entry, kept from the second run of a
// source statement (StatementSlots) and copied for each of its runs like it;
// a run unlike it, or a first run, has them made anew.
class StatementParts {
public:
    explicit StatementParts(const Results& results) : results_(results) {}

    using Texts = std::array<std::string_view, kStatementPartCount>;

    // The parts of `statement`, a run whose source statement has `slot`.
    Texts of(const StatementRun& statement, int slot) {
        if (slot == StatementSlots::kFirstRun) {
            return madeAnew(statement);
        }
        const auto at = static_cast<std::size_t>(slot);
        if (at >= made_.size()) {
            made_.resize(at + 1);
        }
        Made& made = made_[at];
        if (!made.made) {
            const std::size_t before = pieces_.size();
            made = make(pieces_, statement);
            made.kept = pieces_.size() - before <= kLongestKept && pieces_.size() <= kMostKept;
            if (!made.kept) {
                pieces_.cut(before);
            }
        }
        if (!made.kept || !alike(made.from, statement)) {
            return madeAnew(statement);
        }
        return texts(pieces_, made);
    }

private:
    struct Made {
        bool made = false;
        bool kept = false;  // whether they are in pieces_, short enough
        StatementRun from;  // the run they were made for
        std::array<Piece, kStatementPartCount> pieces;
    };

    // Whether two runs of one statement share their parts.
    bool alike(const StatementRun& a, const StatementRun& b) const {
        return a.kind == b.kind && a.line == b.line && a.column == b.column && a.notes == b.notes &&
               a.orderDependent == b.orderDependent &&
               functionOf(results_, a) == functionOf(results_, b);
    }

    Made make(Writer& into, const StatementRun& statement) const {
        Made made{true, false, statement, {}};
        for (std::size_t i = 0; i < kStatementPartCount; ++i) {
            made.pieces[i].begin = into.size();
            writePart(into, results_, statement, static_cast<StatementPart>(i));
            made.pieces[i].end = into.size();
        }
        return made;
    }

    Texts madeAnew(const StatementRun& statement) {
        scratch_.clear();
        return texts(scratch_, make(scratch_, statement));
    }

    static Texts texts(const Writer& from, const Made& made) {
        Texts texts;
        for (std::size_t i = 0; i < kStatementPartCount; ++i) {
            texts[i] = from.text(made.pieces[i]);
        }
        return texts;
    }

    const Results& results_;
    std::vector<Made> made_;  // by slot
    Writer pieces_{nullptr};
    Writer scratch_{nullptr};
};

bool same(const Cost& a, const Cost& b) {
    const auto sameCalls = [](const ClassCalls& x, const ClassCalls& y) {
        return x.className == y.className && x.operation == y.operation && x.calls == y.calls;
    };
    return a.traceLines == b.traceLines && a.allocations == b.allocations &&
           a.allocatedBytes == b.allocatedBytes && a.calls == b.calls &&
           std::equal(a.classCalls.begin(), a.classCalls.end(), b.classCalls.begin(),
                      b.classCalls.end(), sameCalls);
}
bool same(const std::string& a, std::string_view b) { return a == b; }
void keep(Cost& kept, const Cost& value) { kept = value; }
void keep(std::string& kept, std::string_view value) { kept.assign(value); }

// What each source statement's last run wrote of a value (its cost, its
// output), kept from its second run (StatementSlots) and copied for the next
// run while the value stays the same, as it does run after run of a
// statement in a loop.
template <typename Held, typename Value>
class LastWritten {
public:
    // The text `write` writes of `value` for a run of the source statement
    // that has `slot`.
    template <typename Write>
    std::string_view text(int slot, const Value& value, Write write) {
        scratch_.clear();
        if (slot == StatementSlots::kFirstRun) {
            write(scratch_);
            return scratch_.text({0, scratch_.size()});
        }
        const auto at = static_cast<std::size_t>(slot);
        if (at >= last_.size()) {
            last_.resize(at + 1);
        }
        Last& last = last_[at];
        if (!last.made || !same(last.value, value)) {
            write(scratch_);
            const std::string_view made = scratch_.text({0, scratch_.size()});
            kept_ -= last.text.size();
            last = Last{};
            if (made.size() > kLongestKept || kept_ + made.size() > kMostKept) {
                return made;
            }
            kept_ += made.size();
            last.text.assign(made);
            keep(last.value, value);
            last.made = true;
        }
        return last.text;
    }

private:
    struct Last {
        bool made = false;
        Held value;
        std::string text;
    };
    std::vector<Last> last_;
    std::size_t kept_ = 0;  // the bytes of the texts kept
    Writer scratch_{nullptr};
};

// The longest output kept to be copied for the next run: a longer one is
// written each time, not held twice more.
constexpr std::size_t kLongestOutputKept = 1024;

// What the statements' entries share, and what their last runs wrote.
struct StatementTexts {
    explicit StatementTexts(const Results& results) : parts(results), lines(results) {}

    StatementParts parts;
    LineTexts lines;
    Counter iterations;
    LastWritten<Cost, Cost> costs;
    LastWritten<std::string, std::string_view> outputs;
    StatementSlots slots;
};

// Room for what a statement's entry holds besides its parts, its cost, its
// lines, its output and its source: the keys and three numbers.
constexpr std::size_t kStatementRoom = 64 + 3 * kNumberRoom;

void writeStatement(Writer& w, const Results& results, const StatementRun& statement,
                    StatementTexts& texts) {
    const int slot = texts.slots.of(statement);
    const StatementParts::Texts parts = texts.parts.of(statement, slot);
    const auto part = [&parts](StatementPart which) {
        return parts[static_cast<std::size_t>(which)];
    };
    const Cost cost = costOf(results, statement);
    const std::string_view costText =
        texts.costs.text(slot, cost, [&cost](Writer& into) { writeCost(into, cost); });
    char* at = w.room(kStatementRoom + part(StatementPart::kColumn).size() + costText.size() +
                      part(StatementPart::kFunction).size() + part(StatementPart::kKind).size());
    at = put(at, "{\"calledFrom\":");
    at = statement.callRecord == 0
             ? put(at, "null")
             : putNumber(at, results.callRecords[static_cast<std::size_t>(statement.callRecord)]
                                 .calledFromLine);
    at = put(at, part(StatementPart::kColumn));
    at = put(at, costText);
    at = put(at, ",\"frame\":");
    at = putNumber(at, statement.callRecord);
    at = put(at, part(StatementPart::kFunction));
    at = texts.iterations.put(at, statement.iteration);
    w.advance(put(at, part(StatementPart::kKind)));
    if (results.attributed) {
        writeLines(w, results, statement, texts.lines);
    }
    w.raw(part(StatementPart::kNotes));
    const std::string_view output = outputOf(results, statement);
    const auto writeOutput = [output](Writer& into) { into.bytesAfterKey("output", output); };
    if (output.size() <= kLongestOutputKept) {
        w.raw(texts.outputs.text(slot, output, writeOutput));
    } else {
        writeOutput(w);
    }
    w.raw(statement.resumed ? ",\"resumed\":true" : ",\"resumed\":false");
    if (slot == StatementSlots::kFirstRun) {
        w.raw(',');
        w.bytes("source", statement.source);
    }
    w.raw('}');
}

// "leaks": the new-expressions of what nothing deleted.
void writeLeaks(Writer& w, const Results& results) {
    w.raw(",\"leaks\":[");
    for (std::size_t i = 0; i < results.leaks.size(); ++i) {
        w.raw(i == 0 ? "" : ",");
        writeRange(w, results.leaks[i]);
    }
    w.raw(']');
}

void writeResults(Writer& w, const Results& results) {
    w.raw("{\"frames\":[");
    for (std::size_t i = 0; i < results.callRecords.size(); ++i) {
        const CallRecord& frame = results.callRecords[i];
        w.raw(i == 0 ? "{\"calledFrom\":" : ",{\"calledFrom\":");
        if (frame.parent < 0) {
            w.raw("null");
        } else {
            w.number(frame.calledFromLine);
        }
        w.raw(",\"function\":");
        w.string(frame.function);
        w.raw(",\"parent\":");
        if (frame.parent < 0) {
            w.raw("null");
        } else {
            w.number(frame.parent);
        }
        w.raw('}');
    }
    w.raw(']');
    writeLeaks(w, results);
    if (results.attributed) {
        w.raw(",\"objects\":[");
        ObjectParts parts(results);
        Counter ids;
        for (std::size_t i = 0; i < results.objects.size() && !w.failed(); ++i) {
            w.raw(i == 0 ? "" : ",");
            writeObject(w, results.objects[i], parts, ids);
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
    StatementTexts texts(results);
    for (std::size_t i = 0; i < results.statements.size() && !w.failed(); ++i) {
        w.raw(i == 0 ? "" : ",");
        writeStatement(w, results, results.statements[i], texts);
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
        case ObjectKind::kHeap:
            return "heap";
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
