// SPDX-License-Identifier: MIT
// Scalars at namespace scope given constants, and arrays and aggregates of
// them, are initialised before any code runs, so that a function called from
// an earlier initialiser reads them; an array of Strings at namespace scope, a
// static local returned by reference, and a static scalar zero-initialised in
// a loop.
#include <traced_string/String.h>

#include <iostream>

struct Range {
    int low;
    int high = 9;
};

int later();
int early = later();
const int kSize = 3;
int table[kSize] = {4, 5, 6};
int base = 7;
Range limits{2};
String names[2] = {String("a"), String("b")};

int later() { return base + table[1] + kSize + limits.low + limits.high; }

String& pick(int i) {
    static String fallback("none");
    if (i < 2) {
        return names[i];
    }
    return fallback;
}

int main() {
    std::cout << early << " " << pick(1) << pick(5) << std::endl;
    for (int i = 0; i < 3; ++i) {
        static int seen;
        seen += i;
        std::cout << seen << std::endl;
    }
    String copy = pick(0);
    return 0;
}
