// SPDX-License-Identifier: MIT
// Parameters and results that are not Strings: an int, a bool, a char or an
// unsigned short is copied in and out without a trace line. The subscript in
// at() still writes its line.
#include <traced_string/String.h>

#include <iostream>

int scaled(int n, unsigned short factor) { return n * factor; }

bool isShort(const String& s, int limit) { return s.getLength() < limit; }

char at(const String& s, int i) { return s[i]; }

char shifted(char c, bool up) { return up ? c + 1 : c - 1; }

void print(int n, bool b, char c) { std::cout << n << " " << b << " " << c << std::endl; }

int main() {
    String word("abc");
    print(scaled(7, 3), isShort(word, 5), shifted(at(word, 1), true));
    return 0;
}
