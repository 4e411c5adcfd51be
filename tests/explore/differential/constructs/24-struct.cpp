// SPDX-License-Identifier: MIT
// A struct with String and int members. Aggregate initialisation builds the
// members in order, each String from its text, and {} builds them empty and
// zero. Copying copies each member, the Strings through the copy constructor;
// assignment assigns each member; a struct's members are destroyed in reverse
// order, and the structs in reverse order of their construction.
#include <traced_string/String.h>

#include <iostream>

struct Entry {
    String name;
    int count;
    String note;
};

int main() {
    Entry a{"apple", 3, "red"};
    Entry b = a;
    b.count++;
    b.name += "s";
    Entry c{};
    c = b;
    std::cout << a.name << a.count << a.note << " " << c.name << c.count << c.note << std::endl;
    return 0;
}
