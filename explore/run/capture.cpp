// SPDX-License-Identifier: MIT
#include <explore/run/capture.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>

namespace explore {

CaptureBuffer::~CaptureBuffer() { std::free(bytes_); }

void CaptureBuffer::append(const char* text, std::size_t count) {
    if (count == 0) {
        return;  // nothing to copy, and no buffer yet perhaps
    }
    // A write that would cross the limit is dropped whole, not cut: with a limit of 10 and 8 bytes
    // used, 3 more leave used_ at 8.
    if (used_ + count > limit_) {
        overflowed_ = true;
        return;
    }
    if (used_ + count > capacity_) {
        constexpr std::size_t kFirstCapacity = 4096;
        // The last term covers a write larger than doubling gives: 4000 bytes used of 4096 and
        // 10000 more make 14000, not 8192.
        const std::size_t capacity = std::max({kFirstCapacity, 2 * capacity_, used_ + count});
        void* grown = std::realloc(bytes_, capacity);
        // A failed realloc leaves the old block valid and still in bytes_, for the destructor to
        // free.
        if (grown == nullptr) {
            throw std::bad_alloc();
        }
        bytes_ = static_cast<char*>(grown);
        capacity_ = capacity;
    }
    std::memcpy(bytes_ + used_, text, count);
    used_ += count;
}

// Reports the full count even when append() dropped the text, as a short count would make the
// stream set badbit.
std::streamsize CaptureBuffer::xsputn(const char* text, std::streamsize count) {
    append(text, static_cast<std::size_t>(count));
    return count;
}

// No put area is ever set, so single characters put arrive here; eof carries none, and not_eof
// signals success.
CaptureBuffer::int_type CaptureBuffer::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) {
        return traits_type::not_eof(c);
    }
    const char character = traits_type::to_char_type(c);
    append(&character, 1);
    return c;
}

CoutCapture::CoutCapture(CaptureBuffer& buffer)
    : previous_(std::cout.rdbuf(&buffer)),
      state_(std::cout.rdstate()),
      flags_(std::cout.flags()),
      width_(std::cout.width()),
      precision_(std::cout.precision()),
      fill_(std::cout.fill()) {
    // A program's std::cout starts good, in decimal, unpadded.
    std::cout.clear();
    // Replaces every flag, so a caller's std::hex or std::boolalpha cannot alter the captured
    // text.
    std::cout.flags(std::ios_base::skipws | std::ios_base::dec);
    std::cout.width(0);
    std::cout.precision(6);
    std::cout.fill(' ');
}

CoutCapture::~CoutCapture() {
    std::cout.rdbuf(previous_);
    std::cout.flags(flags_);
    std::cout.width(width_);
    std::cout.precision(precision_);
    std::cout.fill(fill_);
    try {
        std::cout.clear(state_);
    } catch (const std::ios_base::failure&) {
        // The state is restored all the same; the caller's stream reports it
        // on its next use.
    }
}

}  // namespace explore
