// SPDX-License-Identifier: MIT
// A const String& parameter refers to the caller's String: nothing is copied
// to pass it and nothing destroyed after, and its subscript is the read-only
// one. A text argument is converted to a temporary String for the parameter
// to refer to, destroyed at the end of the statement holding the call.
#include <traced_string/String.h>

#include <iostream>

void show(const String& s) { std::cout << s << " starts with " << s[0] << std::endl; }

int main() {
    String word("hello");
    show(word);
    show("abc");
}
