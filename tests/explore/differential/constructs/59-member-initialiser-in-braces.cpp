// SPDX-License-Identifier: MIT
// A default member initialiser used by aggregate initialisation: g++
// destroys its temporaries with the aggregate's full expression, after the
// members after it are made (as C++17 words it), clang as soon as its member
// is made.
#include <traced_string/String.h>

#include <iostream>

struct P {
    String a = String("x") + "y";
    String b;
};

int main() {
    P p{};
    std::cout << "--" << std::endl;
    P q{String("u") + "v", String("w")};
    std::cout << p.a << q.a << std::endl;
    return 0;
}
