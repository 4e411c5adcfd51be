// SPDX-License-Identifier: MIT
// Default arguments: made at each call that leaves them out, and dead at the
// end of that call's full expression; given in a declaration and used by the
// definition after it; a constructor whose every parameter has one is the
// default constructor, and an array of its objects destroys each element's
// temporaries before making the next, as do the elements braces leave out.
#include <traced_string/String.h>

#include <iostream>

void greet(const String& name, const String& greeting = "hello", int times = 2);

void greet(const String& name, const String& greeting, int times) {
    for (int i = 0; i < times; ++i) {
        std::cout << greeting << " " << name << std::endl;
    }
}

String tagged(String s = String("tag")) { return s; }

class Box {
public:
    Box(const String& l = "box", int n = 1) : label(l), count(n) {}
    void show(const String& prefix = ">") const {
        std::cout << prefix << label << count << std::endl;
    }

private:
    String label;
    int count;
};

int main() {
    greet("Ann");
    greet("Bob", "hi");
    greet("Cy", String("yo"), 1);
    std::cout << tagged() << tagged("x") << std::endl;
    Box a;
    Box b("b");
    Box c("c", 3);
    a.show();
    b.show("*");
    c.show();
    Box arr[2];
    Box more[3] = {Box("m")};
    arr[1].show();
    return 0;
}
