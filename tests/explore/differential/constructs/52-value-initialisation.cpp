// SPDX-License-Identifier: MIT
// Value-initialisation of classes: {} and () zero the scalars of a class
// whose default constructor C++ writes (or the program defaults where it
// declares it) before making its members, default member initialisers
// included, and leave those of one the program provides to its constructor.
#include <traced_string/String.h>

#include <iostream>

class Plain {
public:
    int n;
    String s = "s";
    bool flag;
};

class Defaulted {
public:
    Defaulted() = default;
    int n;
    String s;
};

class Provided {
public:
    Provided() : s("p") {}
    int n = 5;
    String s;
};

struct Holder {
    Plain plain;
    Provided provided;
    int k;
};

int main() {
    Plain a{};
    Plain b = Plain();
    Defaulted c{};
    Provided d{};
    Holder h{};
    Holder g = Holder();
    std::cout << a.n << a.s << a.flag << b.n << c.n << d.n << d.s << h.plain.n << h.k
              << h.provided.n << g.plain.flag << std::endl;
}
