// SPDX-License-Identifier: MIT
// A function declared before main and defined after it: the declaration is
// enough for main to call it.
#include <traced_string/String.h>

#include <iostream>

String twice(const String& s);

int main() {
    String ab("ab");
    std::cout << twice(ab) << std::endl;
    return 0;
}

String twice(const String& s) { return s + s; }
