// SPDX-License-Identifier: MIT
// A call whose two arguments both write trace lines: C++ leaves open which
// argument is evaluated first. clang evaluates them left to right and g++
// right to left, so the copy of a into first and the conversion of the text
// for second come in opposite orders (see it with --order=right-first).
#include <traced_string/String.h>

#include <iostream>

void show(String first, const String& second) { std::cout << first << second << std::endl; }

int main() {
    String a("copied, ");
    show(a, "converted");
    return 0;
}
