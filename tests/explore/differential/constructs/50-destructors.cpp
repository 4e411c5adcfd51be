// SPDX-License-Identifier: MIT
// The program's own destructors: the body runs first, then the members die,
// the last declared first; locals die at their block's end, newest first,
// temporaries at the end of their full expression, an array's elements last
// first, and an object holding others destroys them after its own body.
#include <traced_string/String.h>

#include <iostream>

struct Noisy {
    String name;
    Noisy(const String& n) : name(n) { std::cout << "+" << name << std::endl; }
    ~Noisy() { std::cout << "-" << name << std::endl; }
};

struct Pair {
    Noisy first;
    String middle = "m";
    Noisy second;
    Pair() : first("one"), second("two") {}
    ~Pair() {
        std::cout << "~Pair" << std::endl;
        if (middle.getLength() > 0) {
            return;
        }
        std::cout << "never" << std::endl;
    }
};

int length(const Noisy& n) { return n.name.getLength(); }

int main() {
    Noisy a("a");
    {
        Noisy b("b");
        Pair p;
    }
    std::cout << length(Noisy("temp")) << std::endl;
    Noisy arr[2] = {Noisy("x"), Noisy("y")};
    Noisy c = Noisy("c");
}
