// SPDX-License-Identifier: MIT
// The order of a constructor's arguments: in parentheses each compiler takes
// its own order, as for any call (g++ right to left, clang left to right);
// in braces both go left to right, as C++17 has a braced list's
// initialisers; a member call's object is evaluated before its arguments.
#include <traced_string/String.h>

#include <iostream>

struct Pair {
    String first;
    String second;
    Pair(const String& a, const String& b) : first(a), second(b) {}
    bool same(const Pair& other) const { return first.getLength() == other.first.getLength(); }
};

String made(const String& text) {
    std::cout << "made " << text << std::endl;
    return text;
}

int main() {
    Pair parenthesised(made("p1"), made("p2"));
    Pair braced{made("b1"), made("b2")};
    Pair listed = {made("l1"), made("l2")};
    std::cout << Pair{made("o1"), made("o2")}.same(Pair(made("a1"), made("a2"))) << std::endl;
}
