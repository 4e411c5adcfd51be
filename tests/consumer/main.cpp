// SPDX-License-Identifier: MIT
// Builds a String from two texts and prints it inside the trace, and checks the
// String in the consumer's own shared library.

#include <traced_string/String.h>

#include <iostream>

#include "greeting.h"

static_assert(TRACED_STRING_VERSION_MAJOR == 2, "the version macros name this version");

int main() {
    String greeting("hello");
    greeting += String(", world");
    std::cout << "greeting=" << greeting << std::endl;
    return greeting.getLength() == 12 && greetingLength() == 12 ? 0 : 1;
}
