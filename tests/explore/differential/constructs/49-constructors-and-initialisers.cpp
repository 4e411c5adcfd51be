// SPDX-License-Identifier: MIT
// Constructors: a default one, ones with parameters, an explicit one and a
// converting one used implicitly; member initialiser lists, which make the
// members in the order they are declared whatever the list's order; default
// member initialisers, used where a constructor leaves the member out and
// replaced where it names it; a delegating constructor, whose target makes
// the members before its own body runs; and members left to their default.
#include <traced_string/String.h>

#include <iostream>

class Person {
public:
    Person() : Person("nobody", 0) { std::cout << "delegated" << std::endl; }
    Person(const String& n, int a) : age(a), name(n) {
        std::cout << "made " << name << age << std::endl;
    }
    explicit Person(int a) : age(a) {}
    Person(const String& n) : name(n) {}
    void show() const { std::cout << name << "/" << age << "/" << title << std::endl; }

private:
    String name = "anon";
    int age = 18;
    String title;
};

void greet(const Person& p) { p.show(); }

int main() {
    Person a;
    a.show();
    Person b("Bea", 30);
    b.show();
    Person c(7);
    c.show();
    Person d = String("Dee");
    d.show();
    Person e{String("Eve"), 4};
    e.show();
    greet(String("Gus"));
    greet(Person(9));
    Person f = Person("Fay", 2);
    f.show();
}
