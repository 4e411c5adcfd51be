// SPDX-License-Identifier: MIT
// A class whose members are private until `public:`, and so no aggregate:
// `{}` value-initialises it (its int to 0, its Strings by their default
// constructor), a copy copies every member, private ones among them, and a
// struct holding one is still an aggregate whose braces give it `{}` or a copy.
#include <traced_string/String.h>

#include <iostream>

class Box {
    String hidden;

public:
    String shown;
    int n;
};

struct Pair {
    Box box;
    String tag;
};

int main() {
    Box a{};
    Box b;
    Box c = a;
    Box d{a};
    Pair p{{}, "t"};
    Pair q{a, "u"};
    b = c;
    a.shown += "x";
    std::cout << a.shown << b.n << d.n << p.box.n << q.tag << std::endl;
}
