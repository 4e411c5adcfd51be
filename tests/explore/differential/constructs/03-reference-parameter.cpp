// SPDX-License-Identifier: MIT
// A String& parameter is another name for the caller's String: what the
// function does to it, the caller sees, and nothing is copied to pass it.
#include <traced_string/String.h>

#include <iostream>

void shout(String& s) {
    s += "!";
    s[0] = 'H';
}

int main() {
    String word("hello");
    shout(word);
    std::cout << word << std::endl;
    return 0;
}
