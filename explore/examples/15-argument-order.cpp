// The order of a call's arguments: C++ leaves it open. Both arguments of total
// make trace lines: a + b runs operator+, and "c" is converted into the second
// parameter by the text constructor. clang's program builds the first argument
// first, g++'s the second, so their traces differ. Either way the parameters
// are destroyed at the end of the caller's statement, the last built first.
#include <traced_string/String.h>

#include <iostream>

int total(String x, String y) { return x.getLength() + y.getLength(); }

int main() {
    String a("a");
    String b("b");
    std::cout << total(a + b, "c") << std::endl;
    return 0;
}
