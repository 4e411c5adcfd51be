// SPDX-License-Identifier: MIT
#include <explore/run/trace_lines.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace explore {
namespace {

constexpr std::size_t kWord = sizeof(std::uint64_t);

std::uint64_t loadWord(const char* bytes) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, kWord);
    return word;
}

// The ten trace texts, each at least a word long, so that a comparison with
// one goes a word at a time.
class TraceTexts {
public:
    TraceTexts() {
        for (int i = 0; i < String::kOperationCount; ++i) {
            texts_[static_cast<std::size_t>(i)] =
                String::traceText(static_cast<String::Operation>(i));
            if (texts_[static_cast<std::size_t>(i)].size() < kWord) {
                throw std::logic_error("a trace text shorter than the explorer expects");
            }
        }
    }

    // Whether the `available` bytes at `bytes` begin with the text of `operation`.
    bool begins(const char* bytes, std::size_t available, int operation) const {
        const std::string_view text = texts_[static_cast<std::size_t>(operation)];
        const std::size_t length = text.size();
        if (available < length) {
            return false;
        }
        for (std::size_t i = 0; i + kWord < length; i += kWord) {
            if (loadWord(bytes + i) != loadWord(text.data() + i)) {
                return false;
            }
        }
        return loadWord(bytes + length - kWord) == loadWord(text.data() + length - kWord);
    }

    std::size_t length(int operation) const {
        return texts_[static_cast<std::size_t>(operation)].size();
    }

private:
    std::array<std::string_view, String::kOperationCount> texts_;
};

// The texts are constants of the library, so that this is built before main.
// It throws only if a trace text is shorter than a word, as none is; the
// program would then stop before main, as it should.
const TraceTexts kTraceTexts;  // NOLINT(cert-err58-cpp)

}  // namespace

String::Operation TraceLineScanner::next() {
    const char* const at = bytes_.data() + position_;
    const std::size_t available = bytes_.size() - position_;
    const auto nextIs = [&](int operation) { return kTraceTexts.begins(at, available, operation); };
    int found = -1;
    if (nextIs(last_)) {
        found = last_;
    } else if (nextIs(beforeLast_)) {
        found = beforeLast_;
    } else {
        for (int operation = 0; operation < String::kOperationCount && found < 0; ++operation) {
            found = nextIs(operation) ? operation : -1;
        }
        if (found < 0) {
            throw std::logic_error("output taken for a trace line is no trace text");
        }
    }
    if (found != last_) {
        beforeLast_ = last_;
        last_ = found;
    }
    position_ += kTraceTexts.length(found);
    return static_cast<String::Operation>(found);
}

void countTraceLines(std::string_view bytes, Cost& cost) {
    TraceLineScanner lines(bytes);
    while (!lines.done()) {
        ++cost.calls[static_cast<std::size_t>(lines.next())];
        ++cost.traceLines;
    }
}

}  // namespace explore
