// SPDX-License-Identifier: MIT
// A temporary made in the right operand of && or ||, or in one operand of ?:,
// exists only if that operand runs: it dies at the end of the full
// expression then, and is never made otherwise. So too for a by-value
// parameter made there, and for a temporary struct.
#include <traced_string/String.h>

#include <iostream>

struct Pair {
    String name;
    int count;
};

Pair make(int count) { return Pair{"made", count}; }

int length(String s) { return s.getLength(); }

bool many(const Pair& p) { return p.count > 1; }

int main() {
    String word("abc");
    for (int i = 0; i < 4; ++i) {
        bool longer = i > 1 && length(word + "x") > 3;
        bool either = i < 2 || many(make(i));
        int count = i % 2 == 0 ? make(i).count : length(String("q"));
        const String& name = i > 2 ? make(i).name : word;
        std::cout << longer << either << count << name << std::endl;
    }
    return 0;
}
