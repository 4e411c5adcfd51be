// SPDX-License-Identifier: MIT
// std::move of a String copies it, as String has no move constructor or move
// assignment: its copy constructor and copy assignment take the xvalue, and
// the String moved from keeps its characters. std::swap of two Strings is a
// copy, two assignments and a destruction.
#include <traced_string/String.h>

#include <iostream>
#include <utility>

void keep(String&& taken) { std::cout << "kept " << taken << std::endl; }

int main() {
    String a("moved");
    String b = std::move(a);
    String c;
    c = std::move(b);
    std::cout << a << b << c << std::endl;
    keep(std::move(c));
    keep("temporary");
    String d("d");
    std::swap(c, d);
    std::cout << c << d << std::endl;
}
