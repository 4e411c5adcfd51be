// SPDX-License-Identifier: MIT
// Where a byte of the script is, in lines and columns, as its diagnostics say.

#ifndef TRACED_STRING_EXPLORE_SOURCE_MAP_H
#define TRACED_STRING_EXPLORE_SOURCE_MAP_H

#include <explore/vocabulary.h>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace explore {

// The lines and columns of a script's byte offsets, counted as the lexer
// counts them: lines from 1, columns from 1 in UTF-8 code points (each byte
// that does not continue a character is one). Each look-up takes a time
// logarithmic in the script's length, however long its lines.
class SourceMap {
public:
    // Reads `source`, which must outlive the map.
    explicit SourceMap(std::string_view source);

    // The stretch of the script from byte `begin` to just before byte `end`.
    SourceRange range(std::size_t begin, std::size_t end) const;

private:
    void locate(std::size_t offset, int& line, int& column) const;

    std::vector<std::uint32_t> lineStarts_;  // the offset of each line's first byte
    std::vector<std::uint32_t>
        continuations_;  // the offsets of the bytes that continue a character
};

}  // namespace explore

#endif  // TRACED_STRING_EXPLORE_SOURCE_MAP_H
