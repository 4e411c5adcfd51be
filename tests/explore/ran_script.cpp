// SPDX-License-Identifier: MIT
#include "ran_script.h"

#include <explore/views/operations.h>
#include <gtest/gtest.h>
#include <traced_string/observation.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>

#include "cout_redirect.h"
#include "stream_buffers.h"

namespace {

// Runs scripts through the explorer, runs compiled code with std::cout captured, and puts what
// both did into forms a test can compare. The script helpers set their options and go through
// ranWith, or through refusalsOf when a refusal is expected, and an unexpected outcome is recorded
// as a test failure. For compiled code, LineObserver numbers the Strings as they are constructed,
// which gives the same ObservedLine records that attributedLines takes from a run with
// attribution. The rest turns attribution into text and gathers files for tests.
explore::Results ranWith(std::string_view script, const explore::Options& options) {
    explore::Outcome outcome = explore::run(script, "test.cpp", options);
    if (const auto* refusal = std::get_if<explore::Refusal>(&outcome)) {
        ADD_FAILURE() << "refused: " << refusal->first().text << "\nscript: " << script;
        return {};
    }
    return std::get<explore::Results>(std::move(outcome));
}

}  // namespace

explore::Results ranScript(std::string_view script, explore::OperandOrder order) {
    explore::Options options;
    options.order = order;
    return ranWith(script, options);
}

explore::Results attributedScript(std::string_view script, explore::OperandOrder order) {
    explore::Options options;
    options.order = order;
    options.attribution = true;
    return ranWith(script, options);
}

explore::Diagnostic refusalOf(std::string_view script, const explore::Options& options) {
    // Taking the front is valid even when the script ran, because refusalsOf then returns one
    // default Diagnostic and not an empty list.
    return refusalsOf(script, options).front();
}

std::vector<explore::Diagnostic> refusalsOf(std::string_view script,
                                            const explore::Options& options) {
    explore::Outcome outcome = explore::run(script, "test.cpp", options);
    if (!std::holds_alternative<explore::Refusal>(outcome)) {
        // ADD_FAILURE marks the test as failed but doesn't stop it, so a value still has to be
        // returned.
        ADD_FAILURE() << "ran, but should be refused: " << script;
        return {explore::Diagnostic{}};
    }
    return std::get<explore::Refusal>(std::move(outcome)).diagnostics;
}

std::string compiledOutput(void (*code)()) {
    CaptureBuffer buffer;
    {
        // The inner block ends the redirection before the buffer's text is taken.
        const CoutRedirect redirect(buffer);
        code();
    }
    return buffer.take();
}

std::string fileContents(const std::string& path) {
    // Binary mode keeps the bytes as they are in the file, with no translation of line ends.
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file) << "cannot read " << path;
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

namespace {

// Numbers the Strings that trace lines act on as compiledLines says.
class LineObserver final : public traced_string::TraceObserver {
public:
    // Installs itself and keeps the observer that was there before, which the destructor puts
    // back. Copying is deleted because a copy's destructor would put the old observer back too
    // early.
    LineObserver() : previous_(traced_string::observeTraces(this)) {}
    ~LineObserver() override { traced_string::observeTraces(previous_); }
    LineObserver(const LineObserver&) = delete;
    LineObserver& operator=(const LineObserver&) = delete;

    void traced(String::Operation operation, const String& string) override {
        const bool constructs = operation == String::Operation::kDefaultConstructor ||
                                operation == String::Operation::kLengthConstructor ||
                                operation == String::Operation::kTextConstructor ||
                                operation == String::Operation::kCopyConstructor;
        if (constructs) {
            // Assigning replaces any number already held for this address, so each construction
            // counts as a new String even where memory is reused.
            live_[&string] = made_++;
        }
        const auto found = live_.find(&string);
        // A String whose construction was not observed, such as one made before the observer was
        // installed, gets -1.
        lines_.push_back({operation, found == live_.end() ? -1 : found->second});
        // The address is forgotten only after the line is stored, so the destructor's own line
        // still carries the String's number.
        if (operation == String::Operation::kDestructor) {
            live_.erase(&string);
        }
    }

    std::vector<ObservedLine> taken() { return std::move(lines_); }

private:
    traced_string::TraceObserver* previous_;
    std::map<const String*, int> live_;
    int made_ = 0;
    std::vector<ObservedLine> lines_;
};

}  // namespace

std::vector<ObservedLine> compiledLines(void (*code)()) {
    // The captured text is never read here; capturing it only keeps the trace out of the test's
    // own output.
    CaptureBuffer buffer;
    LineObserver observer;
    {
        const CoutRedirect redirect(buffer);
        code();
    }
    return observer.taken();
}

std::ostream& operator<<(std::ostream& out, const ObservedLine& line) {
    return out << explore::namesOf(line.operation).key << " #" << line.object;
}

std::vector<ObservedLine> attributedLines(const explore::Results& results) {
    std::vector<ObservedLine> lines;
    for (const explore::TraceLine& line : results.lines) {
        lines.push_back({line.operation, line.object});
    }
    return lines;
}

namespace {

// The text of `range` in `script`, its lines and columns counted as the explorer counts them.
std::string textOf(std::string_view script, const explore::SourceRange& range) {
    // Turns a line and column, both from 1, into a byte offset. It first steps past one newline
    // for each earlier line, then moves one character per column.
    const auto offsetOf = [script](int line, int column) {
        std::size_t at = 0;
        for (int i = 1; i < line; ++i) {
            at = script.find('\n', at) + 1;
        }
        for (int i = 1; i < column; ++i) {
            // Moves at least one byte, then on over UTF-8 continuation bytes. After a two-byte
            // character at the start of a line, column 2 is thus two bytes in, not one.
            do {
                ++at;
            } while (at < script.size() &&
                     (static_cast<unsigned char>(script[at]) & 0xC0U) == 0x80U);
        }
        return at;
    };
    const std::size_t begin = offsetOf(range.line, range.column);
    // The range's end lies just past its last character, so the difference of the two offsets is
    // the length.
    return std::string(script.substr(begin, offsetOf(range.endLine, range.endColumn) - begin));
}

std::string spanText(std::string_view script, const explore::SourceRange& range) {
    return "'" + textOf(script, range) + "'@" + std::to_string(range.line) + ":" +
           std::to_string(range.column);
}

std::string_view kindName(explore::ObjectKind kind) {
    // The names are looked up by the enumerator's value, so they must stay in the order of
    // ObjectKind. A value past the last name makes at throw.
    constexpr std::array<std::string_view, 7> kNames = {
        "named", "parameter", "member", "element", "temporary", "heap", "internal"};
    return kNames.at(static_cast<std::size_t>(kind));
}

}  // namespace

std::string attributionText(const explore::Results& results) {
    const std::string_view script = *results.script;
    std::string text;
    for (const explore::TracedObject& object : results.objects) {
        text += "#" + std::to_string(object.id) + " " + std::string(kindName(object.kind));
        if (object.kind == explore::ObjectKind::kInternal) {
            text += " of " + std::string(explore::namesOf(object.madeIn).key);
        }
        if (const std::string name = explore::nameOf(results, object); !name.empty()) {
            text += " " + name;
        }
        // A declared line of 0 stands for no declaration, since lines count from 1, and the place
        // is then left out.
        if (object.declaredLine != 0) {
            text += " (declared " + std::to_string(object.declaredLine) + ":" +
                    std::to_string(object.declaredColumn) + ")";
        }
        text += ", made by " + spanText(script, object.madeBy) + ", lines " +
                std::to_string(object.constructed) + " to " +
                (object.destroyed == explore::kNotDestroyed ? std::string("none")
                                                            : std::to_string(object.destroyed)) +
                "\n";
    }
    // Lines are alike only if operation, String and span all match, so the same call made from
    // another expression starts a new group.
    const auto alike = [](const explore::TraceLine& a, const explore::TraceLine& b) {
        return a.operation == b.operation && a.object == b.object && a.span == b.span;
    };
    for (std::size_t first = 0; first < results.lines.size();) {
        std::size_t last = first;
        // The bound is tested first, so the line after the last is never read.
        while (last + 1 < results.lines.size() &&
               alike(results.lines[last + 1], results.lines[first])) {
            ++last;
        }
        const explore::TraceLine& line = results.lines[first];
        text += std::to_string(first) + (last == first ? "" : " to " + std::to_string(last)) + " " +
                std::string(explore::namesOf(line.operation).key) + " #" +
                std::to_string(line.object) + " at " + spanText(script, results.spanOf(line)) +
                "\n";
        first = last + 1;
    }
    return text;
}

std::vector<std::filesystem::path> exampleAndConstructScripts() {
    std::vector<std::filesystem::path> scripts;
    for (const char* folder : {EXPLORE_EXAMPLES, EXPLORE_CONSTRUCTS}) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            scripts.push_back(entry.path());
        }
    }
    // A directory iterator gives its entries in no specified order, so sorting is what makes the
    // list the same from run to run. Whole paths are compared, across both folders.
    std::sort(scripts.begin(), scripts.end());
    return scripts;
}
