// SPDX-License-Identifier: MIT
// A char& parameter is the caller's character of a String itself; a const
// char& parameter reads it without a copy, or binds to the copy a const
// String's subscript returns. A function returning char& returns a character
// of one of the caller's Strings, which can be assigned to, incremented,
// changed with +=, and bound to a reference, with no subscript beyond its own.
#include <traced_string/String.h>

#include <iostream>

struct Named {
    String name;
    int count;
};

void capitalise(char& c) {
    if (c >= 'a' && c <= 'z') {
        c -= 'a' - 'A';
    }
}

int code(const char& c) { return c; }

char& at(String& s, int i) { return s[i]; }

char& same(char& c) { return c; }

char& initial(Named& n) { return n.name[0]; }

int main() {
    String s("hello");
    capitalise(s[0]);
    capitalise(s[10]);
    std::cout << s << " " << code(s[1]) << std::endl;
    const String& view = s;
    std::cout << code(view[1]) << std::endl;
    at(s, 1) = 'A';
    ++at(s, 2);
    at(s, 3)++;
    at(s, 4) += 1;
    char& r = at(s, 0);
    r = 'J';
    same(r) = 'K';
    std::cout << s << " " << at(s, 2) << same(r) << std::endl;
    Named n{"ann", 1};
    initial(n) = 'A';
    char& i = initial(n);
    i++;
    capitalise(n.name[2]);
    std::cout << n.name << std::endl;
    return 0;
}
