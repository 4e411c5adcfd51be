// SPDX-License-Identifier: MIT
// String a = {...}: copy-list-initialisation. From a text it is the text
// constructor, from a String a copy, from a temporary String that String
// itself (no copy), and from empty braces the default constructor; a
// struct's member or an array's element in braces of its own is initialised
// the same way.
#include <traced_string/String.h>

#include <iostream>

struct Pair {
    String left;
    String right;
};

int main() {
    String text = {"text"};
    String copy = {text};
    String made = {String("made")};
    String empty = {};
    Pair pair{{"left"}, {}};
    String words[2] = {{"one"}, {text}};
    std::cout << text << copy << made << "[" << empty << "] " << pair.left << pair.right << words[0]
              << words[1] << std::endl;
    return 0;
}
