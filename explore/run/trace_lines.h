// SPDX-License-Identifier: MIT
// Telling the trace lines apart: which String operation wrote each.

#ifndef TRACED_STRING_EXPLORE_TRACE_LINES_H
#define TRACED_STRING_EXPLORE_TRACE_LINES_H

#include <explore/vocabulary.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace explore {

// The ten trace texts (String::traceText), each at least a word long, so that
// a comparison with one goes a word at a time.
class TraceTexts {
public:
    // Raises std::logic_error if a text is shorter than a word.
    TraceTexts();

    // Whether the `available` bytes at `bytes` begin with the text of
    // `operation`, an index of String::Operation; false for any other index.
    bool begins(const char* bytes, std::size_t available, int operation) const {
        if (operation < 0 || operation >= String::kOperationCount) {
            return false;
        }
        const std::string_view text = texts_[static_cast<std::size_t>(operation)];
        const std::size_t length = text.size();
        if (available < length) {
            return false;
        }
        // Without a branch for each word, as the words differ only in a
        // fault: the first and the last, which overlap in a short text, then
        // those between, one in most texts.
        const char* const expected = text.data();
        std::uint64_t differs =
            (wordAt(bytes) ^ wordAt(expected)) |
            (wordAt(bytes + length - kWord) ^ wordAt(expected + length - kWord));
        if (length > 2 * kWord) {
            differs |= wordAt(bytes + kWord) ^ wordAt(expected + kWord);
            for (std::size_t i = 2 * kWord; i + kWord < length; i += kWord) {
                differs |= wordAt(bytes + i) ^ wordAt(expected + i);
            }
        }
        return differs == 0;
    }

    std::size_t length(int operation) const {
        return texts_[static_cast<std::size_t>(operation)].size();
    }

private:
    static constexpr std::size_t kWord = sizeof(std::uint64_t);

    static std::uint64_t wordAt(const char* bytes) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes, kWord);
        return word;
    }

    std::array<std::string_view, String::kOperationCount> texts_;
};

// The texts are constants of the library, so that this is built before main.
extern const TraceTexts kTraceTexts;

// Reads, one by one, the trace lines that make up `bytes`, which holds whole
// trace lines only, as the library writes them (String::traceText). Since
// every trace text ends with the only '\n' it has, each line is the one text
// that the bytes at hand begin with; the scanner tries the last two texts it
// found first, as traces run in long repeats. Bytes that are not trace lines
// are a fault of the explorer's own and raise std::logic_error.
class TraceLineScanner {
public:
    explicit TraceLineScanner(std::string_view bytes) : bytes_(bytes) {}

    bool done() const { return position_ == bytes_.size(); }

    // The operation whose line comes next, stepping over it.
    String::Operation next();
    // Whether the line that comes next is `operation`'s, stepping over it if
    // so: where the operation is known, as a run with attribution knows it,
    // this checks the line for a fraction of what next() costs.
    bool skip(String::Operation operation) {
        const auto text = static_cast<int>(operation);
        if (!kTraceTexts.begins(bytes_.data() + position_, bytes_.size() - position_, text)) {
            return false;
        }
        position_ += kTraceTexts.length(text);
        return true;
    }

private:
    std::string_view bytes_;
    std::size_t position_ = 0;
    int last_ = 0;
    int beforeLast_ = 0;
};

// Adds to `cost` the trace lines in `bytes`, as TraceLineScanner reads them:
// one count per line and one call of the operation that wrote it.
void countTraceLines(std::string_view bytes, Cost& cost);

// Calls visit(piece, printed) for each piece of `span` of the results' raw
// output in order: what `std::cout <<` printed (printed true), and the trace
// lines between (printed false).
template <typename Visit>
void forEachPiece(const Results& results, Span span, Visit visit) {
    const auto printedEnd = results.printed.end();
    auto printed = std::upper_bound(
        results.printed.begin(), printedEnd, span.begin,
        [](std::size_t position, const Span& other) { return position < other.end; });
    const std::string_view raw = results.raw;
    std::size_t position = span.begin;
    while (position < span.end) {
        const bool inPrinted = printed != printedEnd && printed->begin <= position;
        std::size_t next = span.end;
        if (printed != printedEnd) {
            next = std::min(next, inPrinted ? printed->end : printed->begin);
        }
        visit(raw.substr(position, next - position), inPrinted);
        if (inPrinted) {
            ++printed;
        }
        position = next;
    }
}

}  // namespace explore

#endif  // TRACED_STRING_EXPLORE_TRACE_LINES_H
