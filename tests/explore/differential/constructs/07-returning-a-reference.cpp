// SPDX-License-Identifier: MIT
// A function returning String& returns one of the caller's own Strings, not a
// copy: the call can be appended to, assigned to (the right side first), and
// bound to a reference, all without a copy.
#include <traced_string/String.h>

#include <iostream>

String& longer(String& a, String& b) {
    if (a.getLength() >= b.getLength()) {
        return a;
    }
    return b;
}

int main() {
    String x("long");
    String y("no");
    longer(x, y) += "er";
    longer(y, x) = "changed";
    String& r = longer(x, y);
    r[0] = 'C';
    std::cout << x << " " << y << std::endl;
    return 0;
}
