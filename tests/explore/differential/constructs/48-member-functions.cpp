// SPDX-License-Identifier: MIT
// Member functions: defined in the class and outside it, const and not,
// naming members bare and through this-> and *this, returning *this by
// reference to chain calls, called on named objects, on references and on
// temporaries, and calling one another; a private member named by a member
// function, of its own object and of another of its class.
#include <traced_string/String.h>

#include <iostream>

class Counter {
public:
    String name;

    Counter& add(int n) {
        total += n;
        return *this;
    }
    int get() const { return total; }
    const String& label() const;
    Counter& rename(const String& to);
    bool same(const Counter& other) const { return total == other.total; }
    void show() const { std::cout << this->name << ":" << get() << std::endl; }

private:
    int total;
};

const String& Counter::label() const { return name; }

Counter& Counter::rename(const String& to) {
    this->name = to;
    name += "!";
    return *this;
}

void report(const Counter& c) { c.show(); }

Counter fresh(const String& name) {
    Counter made{};
    made.name = name;
    return made;
}

int main() {
    Counter a{};
    a.name = "a";
    a.add(2).add(3);
    a.show();
    Counter& r = a;
    r.rename("ref").add(1);
    report(a);
    std::cout << fresh("temp").add(5).get() << std::endl;
    std::cout << Counter{}.rename("t").label() << std::endl;
    Counter b = a;
    std::cout << a.same(b) << b.label() << std::endl;
    b.add(1);
    std::cout << a.same(b) << std::endl;
}
