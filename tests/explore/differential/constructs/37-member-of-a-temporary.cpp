// SPDX-License-Identifier: MIT
// A member of a temporary struct, make().name, is an object of the temporary.
// A const String& bound to it, or to an element of its array, keeps the whole
// temporary alive until the reference's block ends, where it is destroyed,
// all its members, as a local declared there would be. Otherwise the
// temporary dies at the end of its full expression: after the call it is
// passed to, after being copied into a String, or after being printed. As an
// operand of ?: with a named String, the member chosen is copied.
#include <traced_string/String.h>

#include <iostream>

struct Entry {
    String name;
    String note;
    String tags[2];
};

Entry make(const String& which) { return Entry{which, "note", {"t1", "t2"}}; }

void show(const String& s) { std::cout << s << std::endl; }

int main() {
    String before("before");
    {
        const String& r = make("first").name;
        String after("after");
        std::cout << "bound " << r << std::endl;
        const String& tag = make("second").tags[1];
        std::cout << tag << std::endl;
    }
    std::cout << "out" << std::endl;
    show(make("third").note);
    String copy = make("fourth").name;
    std::cout << Entry{"fifth", "n", {}}.name << make("sixth").name.getLength() << std::endl;
    bool t = copy.getLength() > 0;
    String chosen = t ? make("seventh").name : before;
    std::cout << chosen << std::endl;
    return 0;
}
