// SPDX-License-Identifier: MIT
// The Strings' names and labels, as the views and the JSON give them: takes a
// run's results and one of its Strings, and gives its name spelt out
// (nameOf) or its label (labelOf, Labels), declared in explorer.h.

#include <explore/explorer.h>
#include <explore/front/utf8.h>
#include <explore/views/terminal_text.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace explore {
namespace {

// The name whose last part is the part `last` of Results::names, spelt out
// with its first part, a variable's, a parameter's or a temporary's, as
// `first(part)` spells it.
template <typename First>
std::string spelt(const Results& results, int last, const First& first) {
    std::vector<const NamePart*> parts;  // from the last
    std::size_t length = 0;              // near enough: an element's digits are not counted
    for (int at = last; at >= 0; at = parts.back()->parent) {
        parts.push_back(&results.names[static_cast<std::size_t>(at)]);
        length += parts.back()->name.size() + 2;
    }
    std::string name = first(*parts.back());
    name.reserve(name.size() + length + 16);
    for (auto part = parts.rbegin() + 1; part != parts.rend(); ++part) {
        if (!(*part)->name.empty()) {
            name += '.';
            name += (*part)->name;
        } else {
            name += '[' + std::to_string((*part)->element) + ']';
        }
    }
    return name;
}

// Whether the name whose last part is `last` is a temporary's or a part of one.
bool temporaryName(const Results& results, int last) {
    int at = last;
    while (results.names[static_cast<std::size_t>(at)].parent >= 0) {
        at = results.names[static_cast<std::size_t>(at)].parent;
    }
    return results.names[static_cast<std::size_t>(at)].temporary >= 0;
}

}  // namespace

std::string nameOf(const Results& results, const TracedObject& object) {
    if (object.name < 0 || temporaryName(results, object.name)) {
        return "";
    }
    return spelt(results, object.name,
                 [](const NamePart& first) { return std::string(first.name); });
}

Labels::Labels(const Results& results)
    : results_(results),
      script_(results.script ? std::string_view(*results.script) : std::string_view()) {
    lineStarts_.push_back(0);
    std::uint32_t character = 0;
    for (std::size_t at = 0; at < script_.size(); ++at) {
        const auto byte = static_cast<unsigned char>(script_[at]);
        if (continuation(byte)) {
            continue;  // within a character, as the lexer counts columns
        }
        if (character % kCheckpoint == 0) {
            checkpoints_.push_back(static_cast<std::uint32_t>(at));
        }
        ++character;
        if (byte == '\n') {
            lineStarts_.push_back(character);
        }
    }
    characters_ = character;
}

std::size_t Labels::offsetOf(int line, int column) const {
    if (line < 1 || column < 1 || static_cast<std::size_t>(line) > lineStarts_.size()) {
        return std::string_view::npos;
    }
    const auto row = static_cast<std::size_t>(line);
    const std::uint64_t character =
        std::uint64_t{lineStarts_[row - 1]} + static_cast<std::uint64_t>(column - 1);
    const std::uint64_t lineEnd = row < lineStarts_.size() ? lineStarts_[row] : characters_;
    if (character > lineEnd) {
        return std::string_view::npos;
    }
    if (character == characters_) {
        return script_.size();
    }
    std::size_t at = checkpoints_[static_cast<std::size_t>(character / kCheckpoint)];
    for (std::uint64_t step = character % kCheckpoint; step > 0; --step) {
        ++at;
        while (at < script_.size() && continuation(static_cast<unsigned char>(script_[at]))) {
            ++at;
        }
    }
    return at;
}

std::string Labels::textOf(const SourceRange& range) const {
    const std::size_t begin = offsetOf(range.line, range.column);
    const std::size_t end = offsetOf(range.endLine, range.endColumn);
    if (begin == std::string_view::npos || end == std::string_view::npos || end < begin) {
        return "";
    }
    return cutTo(spacedOut(script_.substr(begin, end - begin)), kLabelTextLength);
}

std::string Labels::operator()(const TracedObject& object) const {
    switch (object.kind) {
        case ObjectKind::kParameter:
            if (object.name < 0) {
                return "unnamed parameter (" + std::to_string(object.declaredLine) + ":" +
                       std::to_string(object.declaredColumn) + ")";
            }
            return nameOf(results_, object);
        case ObjectKind::kNamed:
        case ObjectKind::kMember:
        case ObjectKind::kElement:
            return nameOf(results_, object);
        case ObjectKind::kTemporary:
            if (object.name < 0) {
                return temporary(object.madeBy);
            }
            // Placed: the temporary it is, or is part of, by its own expression.
            return spelt(results_, object.name, [this](const NamePart& first) {
                return temporary(results_.spans[static_cast<std::size_t>(first.temporary)]);
            });
        case ObjectKind::kHeap:
            // What new made, or a part of it, by the new-expression.
            return spelt(results_, object.name, [this](const NamePart& first) {
                return madeAt(results_.spans[static_cast<std::size_t>(first.temporary)]);
            });
        case ObjectKind::kInternal:
            return "working String of " + textOf(object.madeBy);
    }
    return nameOf(results_, object);
}

std::string Labels::temporary(const SourceRange& madeBy) const {
    return "temporary " + madeAt(madeBy);
}

std::string Labels::madeAt(const SourceRange& madeBy) const {
    const std::string text = textOf(madeBy);
    return text + (text.empty() ? "(" : " (") + std::to_string(madeBy.line) + ":" +
           std::to_string(madeBy.column) + ")";
}

std::string labelOf(const Results& results, const TracedObject& object) {
    return Labels(results)(object);
}

std::vector<std::string> leakNotes(const Results& results) {
    std::vector<std::string> notes;
    if (results.leaks.empty()) {
        return notes;
    }
    const Labels labels(results);
    for (const SourceRange& made : results.leaks) {
        notes.push_back("never deleted: " + labels.madeAt(made) +
                        " is never destroyed, as nothing deletes it (a leak)");
    }
    return notes;
}

}  // namespace explore
