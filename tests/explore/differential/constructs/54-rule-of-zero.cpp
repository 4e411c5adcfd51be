// SPDX-License-Identifier: MIT
// The rule of zero and what a declared destructor or copy takes away: a
// class that declares nothing moves its members; one that declares a
// destructor, or a copy constructor, has no move C++ declares, so std::move
// copies; moves declared = default move member by member.
#include <traced_string/String.h>

#include <iostream>
#include <utility>

struct Mover {
    String s;
    Mover(const String& t) : s(t) {}
    Mover(Mover&& o) : s(o.s) { std::cout << "Mover move" << std::endl; }
    Mover(const Mover& o) : s(o.s) { std::cout << "Mover copy" << std::endl; }
    Mover& operator=(Mover&& o) {
        s = o.s;
        std::cout << "Mover move=" << std::endl;
        return *this;
    }
    Mover& operator=(const Mover& o) {
        s = o.s;
        std::cout << "Mover copy=" << std::endl;
        return *this;
    }
};

struct Zero {
    Mover m;
    String name;
};

struct WithDestructor {
    Mover m;
    ~WithDestructor() { std::cout << "~WithDestructor" << std::endl; }
};

struct WithCopy {
    Mover m;
    WithCopy(const String& t) : m(t) {}
    WithCopy(const WithCopy& o) : m(o.m) { std::cout << "WithCopy copy" << std::endl; }
};

struct Defaulted {
    Mover m;
    Defaulted(const String& t) : m(t) {}
    Defaulted(Defaulted&&) = default;
    Defaulted& operator=(Defaulted&&) = default;
};

int main() {
    Zero a{Mover("a"), "za"};
    Zero b = std::move(a);
    Zero c = b;
    c = std::move(b);
    c = a;
    WithDestructor d{Mover("d")};
    WithDestructor e = std::move(d);
    e = std::move(d);
    WithCopy f("f");
    WithCopy g = std::move(f);
    Defaulted h("h");
    Defaulted i = std::move(h);
    h = std::move(i);
    std::swap(a, c);
    return 0;
}
