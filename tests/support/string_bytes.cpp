// SPDX-License-Identifier: MIT
#include "string_bytes.h"

#include "cout_redirect.h"
#include "stream_buffers.h"

std::string bytesOf(const String& s) {
    // Declared before redirect, so that it is destroyed after it.
    DiscardingBuffer discarded;
    const CoutRedirect redirect(discarded);
    std::string bytes;
    bytes.reserve(s.getLength() + 1U);
    // The counter is an int: an unsigned short would wrap at 65535 and never end the loop for a
    // String of kMaxLength.
    for (int i = 0; i <= s.getLength(); ++i) {
        bytes += s[static_cast<unsigned short>(i)];
    }
    return bytes;
}

std::string terminated(const std::string& text) { return text + '\0'; }
