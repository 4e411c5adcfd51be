// SPDX-License-Identifier: MIT
#include "stream_buffers.h"

// Neither buffer sets up a put area, so blocks arrive through xsputn and single characters through
// overflow, and both always report success.
std::string CaptureBuffer::take() {
    // Copied, not moved, so that text_ keeps its grown capacity for the next trace.
    std::string taken = text_;
    text_.clear();
    return taken;
}

std::streamsize CaptureBuffer::xsputn(const char* bytes, std::streamsize count) {
    text_.append(bytes, static_cast<std::size_t>(count));
    return count;
}

CaptureBuffer::int_type CaptureBuffer::overflow(int_type c) {
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        text_ += traits_type::to_char_type(c);
    }
    // Returning eof would signal failure, so not_eof replaces it with another value.
    return traits_type::not_eof(c);
}

int CaptureBuffer::sync() {
    ++syncs_;
    return 0;
}

std::streamsize DiscardingBuffer::xsputn(const char* /*bytes*/, std::streamsize count) {
    return count;
}

DiscardingBuffer::int_type DiscardingBuffer::overflow(int_type c) {
    return traits_type::not_eof(c);
}
