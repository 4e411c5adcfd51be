// SPDX-License-Identifier: MIT
// The rule of three: a class with its own copy constructor, copy assignment
// and destructor, each printing, copied into by-value parameters, returned
// by value (with and without the copy elided), assigned, and held by a class
// that writes none, whose members C++ copies, assigns and destroys one by one
// with the program's own.
#include <traced_string/String.h>

#include <iostream>

class Box {
public:
    Box(const String& l) : label(l) { std::cout << "Box(" << label << ")" << std::endl; }
    Box(const Box& other) : label(other.label) {
        label += "'";
        std::cout << "copy " << label << std::endl;
    }
    Box& operator=(const Box& other) {
        std::cout << "assign " << other.label << " to " << label << std::endl;
        label = other.label;
        return *this;
    }
    ~Box() { std::cout << "~" << label << std::endl; }
    const String& name() const { return label; }

private:
    String label;
};

struct Shelf {
    Box left;
    String note;
    Box right;
};

void byValue(Box b) { std::cout << "in " << b.name() << std::endl; }

Box named() {
    Box local("n");
    return local;
}

Box either(bool first) {
    Box one("1");
    Box two("2");
    if (first) {
        return one;
    }
    return two;
}

int main() {
    Box a("a");
    byValue(a);
    Box b = named();
    Box c = either(true);
    c = a;
    Shelf s{Box("l"), "note", Box("r")};
    Shelf t = s;
    t = s;
    std::cout << t.left.name() << t.right.name() << b.name() << std::endl;
}
