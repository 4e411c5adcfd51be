// SPDX-License-Identifier: MIT
// Reading UTF-8 byte by byte, for the views that must tell a character from
// bytes that make none (the JSON replaces those, the terminal views escape
// the controls among them).

#ifndef TRACED_STRING_EXPLORE_UTF8_H
#define TRACED_STRING_EXPLORE_UTF8_H

#include <cstddef>
#include <string_view>
#include <utility>

namespace explore {

inline bool continuation(unsigned char byte) { return (byte & 0xC0U) == 0x80U; }

// How many bytes of `text` from `at` make one UTF-8 character (at most 4,
// none overlong, no surrogate, none past U+10FFFF), and whether they make a
// whole one. If they do not, the count is that of the bytes that begin a
// character the next byte cannot continue, at least 1: each such run, and
// each byte that begins none, becomes one U+FFFD.
inline std::pair<std::size_t, bool> nextCharacter(std::string_view text, std::size_t at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80U) {
        return {1, true};
    }
    std::size_t length = 0;
    unsigned char low = 0x80U;  // the range of the second byte
    unsigned char high = 0xBFU;
    if (byte >= 0xC2U && byte <= 0xDFU) {
        length = 2;
    } else if (byte >= 0xE0U && byte <= 0xEFU) {
        length = 3;
        low = byte == 0xE0U ? 0xA0U : low;
        high = byte == 0xEDU ? 0x9FU : high;
    } else if (byte >= 0xF0U && byte <= 0xF4U) {
        length = 4;
        low = byte == 0xF0U ? 0x90U : low;
        high = byte == 0xF4U ? 0x8FU : high;
    } else {
        return {1, false};
    }
    std::size_t taken = 1;
    for (; taken < length && at + taken < text.size(); ++taken) {
        const auto next = static_cast<unsigned char>(text[at + taken]);
        const bool fits = taken == 1 ? next >= low && next <= high : continuation(next);
        if (!fits) {
            return {taken, false};
        }
    }
    return {taken, taken == length};
}

}  // namespace explore

#endif  // TRACED_STRING_EXPLORE_UTF8_H
