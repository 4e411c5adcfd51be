// Appends one String to another and prints the result inside the trace of
// every String operation that ran.

#include <traced_string/String.h>

#include <cstdlib>
#include <iostream>

namespace {

void appendAndPrint() {
    String s1("aaa");
    String s2("bbb");
    s1 += s2;
    std::cout << "s1+s2=" << s1 << std::endl;
}

}  // namespace

int main() {
    appendAndPrint();
    // The destructor lines of s2 and s1 are still buffered; this flush sends
    // them in the same write that program exit would, and tells whether all
    // output reached its destination.
    if (!std::cout.flush()) {
        std::cerr << "string_demo: cannot write to standard output\n";
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
