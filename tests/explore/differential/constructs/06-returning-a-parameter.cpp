// SPDX-License-Identifier: MIT
// Returning a parameter: a by-value parameter is not built in the place of the
// result, so returning it copies it (String has no move constructor), and the
// parameter itself is destroyed at the end of the caller's statement.
// Returning a const String& parameter copies the String it refers to.
#include <traced_string/String.h>

#include <iostream>

String withDot(String s) {
    s += ".";
    return s;
}

String same(const String& s) { return s; }

int main() {
    String a("end");
    String b = withDot(a);
    String c = same(b);
    std::cout << a << " " << b << " " << c << std::endl;
}
