// SPDX-License-Identifier: MIT
// An array passed by reference, T (&name)[N]: the function works on the
// caller's array itself, copying nothing. Through a const reference its
// Strings are const, read with the read-only subscript; through a reference
// that is not const they can be changed, as can an array of ints.
#include <traced_string/String.h>

#include <iostream>

void show(const String (&words)[3]) {
    for (int i = 0; i < 3; ++i) {
        std::cout << words[i] << " ";
    }
    std::cout << std::endl;
}

void shout(String (&words)[3], int (&counts)[3]) {
    words[0] += "!";
    counts[2] = 9;
}

int main() {
    String words[3] = {"one", "two", "three"};
    int counts[3] = {1, 2, 3};
    show(words);
    shout(words, counts);
    show(words);
    std::cout << counts[2] << std::endl;
    return 0;
}
