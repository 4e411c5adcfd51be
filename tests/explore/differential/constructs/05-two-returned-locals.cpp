// SPDX-License-Identifier: MIT
// A function returning one of two local Strings, chosen at run time, cannot
// build both in the place of its result: the one returned is copied into the
// result, and then both locals are destroyed.
#include <traced_string/String.h>

#include <iostream>

String choose(bool first) {
    String a("first");
    String b("second");
    if (first) {
        return a;
    }
    return b;
}

int main() {
    String x = choose(true);
    String y = choose(false);
    std::cout << x << " " << y << std::endl;
    return 0;
}
