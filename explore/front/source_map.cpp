// SPDX-License-Identifier: MIT
#include <explore/front/source_map.h>
#include <explore/front/utf8.h>

#include <algorithm>

namespace explore {

// A single pass fills both vectors in ascending order, which the binary searches in locate()
// depend on.
SourceMap::SourceMap(std::string_view source) {
    // Entered even for an empty source, so locate() has a line start at or before whatever offset
    // it gets.
    lineStarts_.push_back(0);
    for (std::size_t i = 0; i < source.size(); ++i) {
        const auto byte = static_cast<unsigned char>(source[i]);
        if (byte == '\n') {
            lineStarts_.push_back(static_cast<std::uint32_t>(i + 1));
        } else if (continuation(byte)) {
            continuations_.push_back(static_cast<std::uint32_t>(i));
        }
    }
}

void SourceMap::locate(std::size_t offset, int& line, int& column) const {
    const auto at = static_cast<std::uint32_t>(offset);
    // The first line start past `at`, so an offset equal to a line start belongs to that line.
    const auto next = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), at);
    const std::uint32_t start = *(next - 1);
    const auto continued = std::lower_bound(continuations_.begin(), continuations_.end(), at) -
                           std::lower_bound(continuations_.begin(), continuations_.end(), start);
    line = static_cast<int>(next - lineStarts_.begin());
    // In "aé\nb" the newline is byte 3 with one continuation byte before it: 3 - 0 - 1 + 1 gives
    // column 3.
    column = static_cast<int>(at - start - static_cast<std::uint32_t>(continued)) + 1;
}

SourceRange SourceMap::range(std::size_t begin, std::size_t end) const {
    SourceRange range;
    locate(begin, range.line, range.column);
    // `end` is exclusive: just past a newline, it lands on column 1 of the next line.
    locate(end, range.endLine, range.endColumn);
    return range;
}

}  // namespace explore
