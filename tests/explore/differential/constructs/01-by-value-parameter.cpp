// SPDX-License-Identifier: MIT
// A String passed by value: the parameter is a copy of the argument, made by
// the copy constructor before the call, one read per character. A text
// argument builds the parameter directly. The parameter is destroyed when the
// statement holding the call ends (C++ leaves it to the implementation whether
// that is when the function returns; both compilers wait for the statement).
#include <traced_string/String.h>

#include <iostream>

void show(String s) {
    s += "!";
    std::cout << s << std::endl;
}

int main() {
    String word("hi");
    show(word);
    show("text");
    std::cout << word << std::endl;
    return 0;
}
