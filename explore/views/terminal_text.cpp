// SPDX-License-Identifier: MIT
// Text for a terminal: escaping its controls, and the small helpers the views
// for people share (terminal_text.h).

#include <explore/explorer.h>
#include <explore/front/utf8.h>
#include <explore/views/terminal_text.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace explore {
namespace {

// The escape of control `code` (a byte, or a C1 code point written in UTF-8).
std::string escapeOf(unsigned code, bool inUtf8) {
    switch (code) {
        case '\t':
            return "\\t";
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        default:
            break;
    }
    constexpr std::string_view kHex = "0123456789abcdef";
    std::string escape = inUtf8 ? "\\u00" : "\\x";
    escape += kHex[code >> 4U];
    escape += kHex[code & 0xFU];
    return escape;
}

// Calls write(piece) with the pieces of `text` in order, each control that a
// terminal could act on replaced by its escape.
template <typename Write>
void forEachEscapedPiece(std::string_view text, Breaks breaks, const Write& write) {
    // Everything before `written` has been handed to write; the text from there to `at` is plain
    // and goes out as one piece, without copying.
    std::size_t written = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto byte = static_cast<unsigned char>(text[at]);
        const auto [taken, whole] = nextCharacter(text, at);
        // 0 marks a byte that does not begin a whole UTF-8 character.
        const std::size_t length = whole ? taken : 0;
        const bool isBreak = byte == '\t' || byte == '\n';
        const bool c0 = byte < 0x20U && (!isBreak || breaks == Breaks::kEscaped);
        // UTF-8 writes U+0080 to U+009F as 0xC2 and a byte equal to the code point, so that second
        // byte can go to escapeOf as it is. The length check comes first and ensures that text[at
        // + 1] exists.
        const bool c1InUtf8 =
            length == 2 && byte == 0xC2U && static_cast<unsigned char>(text[at + 1]) < 0xA0U;
        // The same controls as single bytes, in text that is not UTF-8.
        const bool loneC1 = length == 0 && byte >= 0x80U && byte < 0xA0U;
        if (!(c0 || byte == 0x7FU || c1InUtf8 || loneC1)) {
            // Moves on by at least one byte, or a malformed byte would keep the loop from ending.
            at += std::max<std::size_t>(length, 1);
            continue;
        }
        write(text.substr(written, at - written));
        write(c1InUtf8 ? escapeOf(static_cast<unsigned char>(text[at + 1]), true)
                       : escapeOf(byte, false));
        at += c1InUtf8 ? 2 : 1;
        written = at;
    }
    write(text.substr(written));
}

}  // namespace

// Sends each piece straight to the buffer instead of building the escaped string first. An escape
// is a temporary, which is fine because operator<< copies or writes it before returning.
TextWriter& TextWriter::escaped(std::string_view text, Breaks breaks) {
    forEachEscapedPiece(text, breaks, [this](std::string_view piece) { *this << piece; });
    return *this;
}

std::string escapeControls(std::string_view text, Breaks breaks) {
    std::string escaped;
    escaped.reserve(text.size());
    forEachEscapedPiece(text, breaks, [&escaped](std::string_view piece) { escaped += piece; });
    return escaped;
}

std::string plural(std::uint64_t count, std::string_view noun) {
    return std::to_string(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

std::size_t digits(std::uint64_t number) { return std::to_string(number).size(); }

// A space is only noted when met and written before the next other character, which drops those at
// both ends: "  a \n b " gives "a b".
std::string spacedOut(std::string_view text) {
    std::string spaced;
    bool space = false;
    for (const char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            space = true;
            continue;
        }
        if (space && !spaced.empty()) {
            spaced += ' ';
        }
        space = false;
        spaced += c;
    }
    return spaced;
}

// Cuts only where a new character begins, so no UTF-8 sequence is split. Text of exactly `width`
// characters comes back whole, and a cut one has `width` + 3.
std::string cutTo(std::string_view text, std::size_t width) {
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (!continuation(static_cast<unsigned char>(text[at]))) {
            if (characters == width) {
                return std::string(text.substr(0, at)) + "...";
            }
            ++characters;
        }
    }
    return std::string(text);
}

std::string_view sourceLine(std::string_view line) {
    return !line.empty() && line.back() == '\r' ? line.substr(0, line.size() - 1) : line;
}

// Empty `bytes` write nothing, and "a\nb" and "a\nb\n" both give two lines.
void writeLines(TextWriter& writer, std::string_view prefix, std::string_view bytes, bool script) {
    while (!bytes.empty()) {
        const std::size_t newline = bytes.find('\n');
        const std::size_t length = newline == std::string_view::npos ? bytes.size() : newline;
        const std::string_view line = bytes.substr(0, length);
        writer << prefix;
        writer.escaped(script ? sourceLine(line) : line) << '\n';
        // Drops the line and its newline; the minimum covers a last line without one, where length
        // + 1 is past the end.
        bytes.remove_prefix(std::min(bytes.size(), length + 1));
    }
}

std::size_t terminalColumns(std::string_view text) {
    std::size_t columns = 0;
    for (std::size_t at = 0; at < text.size();) {
        const auto [taken, whole] = nextCharacter(text, at);
        if (!whole) {
            // One malformed spot makes the whole text count by bytes, dropping the columns added
            // so far.
            return text.size();
        }
        columns += taken > 1 ? 2 : 1;
        at += taken;
    }
    return columns;
}

}  // namespace explore
