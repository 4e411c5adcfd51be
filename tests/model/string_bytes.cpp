/*
 * Reads a String's characters and terminator through the read-only subscript, sending the trace
 * this writes to a discarding buffer until std::cout gets its own back.
 */
#include "string_bytes.h"

#include <iostream>
#include <streambuf>

namespace {

// A stream buffer that discards what it is given.
class DiscardingBuffer : public std::streambuf {
protected:
    std::streamsize xsputn(const char* /*bytes*/, std::streamsize count) override { return count; }
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
};

}  // namespace

std::string bytesOf(const String& s) {
    DiscardingBuffer discarded;
    std::streambuf* const capture = std::cout.rdbuf(&discarded);
    std::string bytes;
    bytes.reserve(s.getLength() + 1U);
    // An int, because an unsigned short would wrap after 65535 and never end the loop.
    for (int i = 0; i <= s.getLength(); ++i) {
        bytes += s[static_cast<unsigned short>(i)];
    }
    std::cout.rdbuf(capture);
    return bytes;
}

std::string terminated(const std::string& text) { return text + '\0'; }
