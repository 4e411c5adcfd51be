// SPDX-License-Identifier: MIT
// An aggregate whose first member is a struct, given one value of that
// struct in braces: the value initialises the first member, not the whole
// (which only a value of the aggregate's own type would copy), and the other
// members take their own initialisers.
#include <traced_string/String.h>

#include <iostream>

struct Inner {
    String a;
    String b;
};

struct Outer {
    Inner in;
    String s = "s";
    int n = 2;
};

int main() {
    Inner i{"x", "y"};
    Outer o{i};
    Outer p = {Inner{"u", "v"}};
    Outer q{o};
    std::cout << o.in.a << o.in.b << o.s << o.n << p.in.b << q.in.a << std::endl;
}
