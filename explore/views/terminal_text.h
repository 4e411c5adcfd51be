// SPDX-License-Identifier: MIT
// Text for a terminal, as the views for people write it: takes the bytes of a
// script, of its output and of names, and gives them with their controls
// escaped (escapeControls), padded to columns, on lines after a prefix, and
// gathered into large writes to a stream.

#ifndef TRACED_STRING_EXPLORE_TERMINAL_TEXT_H
#define TRACED_STRING_EXPLORE_TERMINAL_TEXT_H

#include <explore/explorer.h>
#include <explore/front/utf8.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

namespace explore {

// Text gathered into large writes to a stream, written at the latest when
// the writer ends.
class TextWriter {
public:
    explicit TextWriter(std::ostream& out) : out_(out), buffer_(kBufferSize, '\0') {}
    ~TextWriter() { flush(); }
    TextWriter(const TextWriter&) = delete;
    TextWriter& operator=(const TextWriter&) = delete;

    TextWriter& operator<<(std::string_view text) {
        if (used_ + text.size() > buffer_.size()) {
            flush();
            if (text.size() > buffer_.size()) {
                out_.write(text.data(), static_cast<std::streamsize>(text.size()));
                return *this;
            }
        }
        std::memcpy(&buffer_[used_], text.data(), text.size());
        used_ += text.size();
        return *this;
    }
    TextWriter& operator<<(char c) { return *this << std::string_view(&c, 1); }
    TextWriter& operator<<(std::uint64_t number) {
        return *this << std::string_view(std::to_string(number));
    }
    // `text` with its controls escaped (escapeControls).
    TextWriter& escaped(std::string_view text, Breaks breaks = Breaks::kKept);

    // `text` padded with spaces to `width` characters, on the left or the right.
    TextWriter& padded(std::string_view text, std::size_t width, bool alignRight) {
        const std::size_t length = characters(text);
        const std::string padding(width > length ? width - length : 0, ' ');
        return alignRight ? *this << padding << text : *this << text << padding;
    }
    TextWriter& right(std::uint64_t number, std::size_t width) {
        return padded(std::to_string(number), width, true);
    }
    TextWriter& right(std::string_view text, std::size_t width) {
        return padded(text, width, true);
    }
    TextWriter& left(std::string_view text, std::size_t width) {
        return padded(text, width, false);
    }
    TextWriter& spaces(std::size_t count) {
        constexpr std::string_view kSpaces = "                                ";
        for (; count > kSpaces.size(); count -= kSpaces.size()) {
            *this << kSpaces;
        }
        return *this << kSpaces.substr(0, count);
    }

    void flush() {
        out_.write(buffer_.data(), static_cast<std::streamsize>(used_));
        used_ = 0;
    }

    // The number of UTF-8 code points in `text`.
    static std::size_t characters(std::string_view text) {
        return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
            return !continuation(static_cast<unsigned char>(c));
        }));
    }

private:
    static constexpr std::size_t kBufferSize = std::size_t{1} << 16;

    std::ostream& out_;
    std::string buffer_;
    std::size_t used_ = 0;
};

// "1 trace line", "2 trace lines": `count` and `noun`, made plural unless
// `count` is one.
std::string plural(std::uint64_t count, std::string_view noun);

// The number of decimal digits of `number`.
std::size_t digits(std::uint64_t number);

// `text` with each run of spaces, tabs and line breaks made one space, and
// none left at either end.
std::string spacedOut(std::string_view text);

// `text` cut after `width` UTF-8 characters, with "..." where it is cut.
std::string cutTo(std::string_view text, std::size_t width);

// A line of the script without the carriage return of a CRLF line end.
std::string_view sourceLine(std::string_view line);

// Writes `bytes` as lines, each after `prefix` with its controls escaped,
// ending the last with a newline; lines of the script lose the carriage
// return of a CRLF line end.
void writeLines(TextWriter& writer, std::string_view prefix, std::string_view bytes, bool script);

// The terminal columns a trace text takes. In UTF-8, one for each ASCII
// character and two for each other (the trace texts' others are CJK
// ideographs, drawn two columns wide); a text that is not UTF-8 is GBK, whose
// ideographs take two bytes and two columns, one column a byte.
std::size_t terminalColumns(std::string_view text);

}  // namespace explore

#endif  // TRACED_STRING_EXPLORE_TERMINAL_TEXT_H
