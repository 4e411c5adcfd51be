// SPDX-License-Identifier: MIT
// Stream buffers to put behind std::cout while String operations run: one that
// keeps what it is given, and one that throws it away.

#ifndef TRACED_STRING_TESTS_SUPPORT_STREAM_BUFFERS_H
#define TRACED_STRING_TESTS_SUPPORT_STREAM_BUFFERS_H

#include <streambuf>
#include <string>

// Collects what is written to it in a string that keeps its capacity when
// cleared, as the traces of long Strings run to megabytes. Counts the requests
// to synchronise (what a flush of a stream on it makes).
class CaptureBuffer : public std::streambuf {
public:
    const std::string& text() const { return text_; }

    // Forgets the text collected so far, not the count of synchronisations.
    void clear() { text_.clear(); }

    // Returns the text collected so far and forgets it.
    std::string take();

    // How many times the buffer was asked to synchronise.
    int syncs() const { return syncs_; }

protected:
    std::streamsize xsputn(const char* bytes, std::streamsize count) override;
    int_type overflow(int_type c) override;
    int sync() override;

private:
    std::string text_;
    int syncs_ = 0;
};

// Accepts everything written to it and keeps nothing.
class DiscardingBuffer : public std::streambuf {
protected:
    std::streamsize xsputn(const char* bytes, std::streamsize count) override;
    int_type overflow(int_type c) override;
};

#endif  // TRACED_STRING_TESTS_SUPPORT_STREAM_BUFFERS_H
