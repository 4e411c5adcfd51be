// SPDX-License-Identifier: MIT
// Overloads of a function outside classes: const String& against String&
// (chosen by the argument's constness and value category), an int against
// a char promoted to it, a text converted to a String, by value against two
// parameters, and an overload declared before main and defined after it.
#include <traced_string/String.h>

#include <iostream>

void show(const String& s) { std::cout << "const& " << s << std::endl; }
void show(String& s) { std::cout << "& " << s << std::endl; }
void show(int n) { std::cout << "int " << n << std::endl; }
void show(const String& s, int times);

String make() { return String("made"); }

void take(String s) { std::cout << "by value " << s << std::endl; }
void take(const String& a, const String& b) { std::cout << a << b << std::endl; }

int main() {
    String a("a");
    const String b("b");
    show(a);
    show(b);
    show(make());
    show(3);
    show('c');
    show("text");
    take(a);
    take(make(), String("x"));
    show(a, 2);
    return 0;
}

void show(const String& s, int times) {
    for (int i = 0; i < times; ++i) {
        std::cout << s;
    }
    std::cout << std::endl;
}
