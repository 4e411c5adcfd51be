// SPDX-License-Identifier: MIT
// A function returning const String& lets the caller read one of its Strings
// without a copy; a String initialised from the call is a copy. When the
// argument is a text, the reference is to the temporary String made from it,
// which lives until the end of the statement, so it is used there.
#include <traced_string/String.h>

#include <iostream>

const String& shorter(const String& a, const String& b) {
    return a.getLength() <= b.getLength() ? a : b;
}

int main() {
    String x("abc");
    String y("de");
    const String& s = shorter(x, y);
    String copy = shorter(y, x);
    std::cout << s << " " << copy << std::endl;
    std::cout << shorter(x, "z") << std::endl;
}
