// SPDX-License-Identifier: MIT
// Appends one String to another and prints the result inside the trace of
// every String operation that ran.

#include <traced_string/String.h>

#include <cstdlib>
#include <iostream>
#include <new>

namespace {

void appendAndPrint() {
    String s1("aaa");
    String s2("bbb");
    s1 += s2;
    std::cout << "s1+s2=" << s1 << std::endl;
}

// Sends what std::cout still holds, the destructor lines of s2 and s1 among
// it, in the same write that program exit would make, and tells whether all
// output reached its destination.
bool flushOutput() { return static_cast<bool>(std::cout.flush()); }

}  // namespace

int main() {
    try {
        appendAndPrint();
    } catch (const std::bad_alloc&) {
        // The trace up to the failed allocation, and the destructor lines of
        // the unwinding, are still worth having.
        flushOutput();
        std::cerr << "string_demo: out of memory\n";
        return EXIT_FAILURE;
    }
    if (!flushOutput()) {
        std::cerr << "string_demo: cannot write to standard output\n";
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
