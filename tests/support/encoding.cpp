// SPDX-License-Identifier: MIT
#include "encoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

// Converts texts with iconv, so that expected traces written in UTF-8 can be compared byte for
// byte with the library's output.
const char* const kTraceEncoding = TRACED_STRING_TRACE_ENCODING;

std::string converted(const std::string& text, const char* from, const char* to) {
    const iconv_t conversion = iconv_open(to, from);
    if (conversion == reinterpret_cast<iconv_t>(-1)) {
        throw std::runtime_error(std::string("no conversion from ") + from + " to " + to);
    }
    std::string input = text;
    // Room for four output bytes per input byte; if a conversion needs more, iconv fails and this
    // throws.
    std::string output(4 * text.size(), '\0');
    char* in = input.data();
    char* out = output.data();
    std::size_t inLeft = input.size();
    std::size_t outLeft = output.size();
    const bool failed =
        iconv(conversion, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1);
    // Saved before iconv_close, which may change errno.
    const int error = errno;
    iconv_close(conversion);
    if (failed) {
        throw std::runtime_error(std::string("cannot convert from ") + from + " to " + to + ": " +
                                 std::strerror(error));
    }
    // iconv lowers outLeft by what it writes: 3 input bytes give 12 of room, and 10 left over
    // means 2 were written.
    output.resize(output.size() - outLeft);
    return output;
}

std::string inTraceEncoding(const std::string& utf8) {
    return std::strcmp(kTraceEncoding, "UTF-8") == 0 ? utf8
                                                     : converted(utf8, "UTF-8", kTraceEncoding);
}
