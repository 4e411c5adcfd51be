// SPDX-License-Identifier: MIT
// A function calling itself: each call has its own parameters, and the calls
// return in reverse order, the deepest first. Each level adds its String to
// the result of the level below it.
#include <traced_string/String.h>

#include <iostream>

String repeat(const String& s, int times) {
    if (times <= 0) {
        return "";
    }
    return s + repeat(s, times - 1);
}

int depth(int n) {
    if (n == 0) {
        return 0;
    }
    return 1 + depth(n - 1);
}

int main() {
    String ab("ab");
    std::cout << repeat(ab, 3) << " " << depth(4) << std::endl;
    return 0;
}
