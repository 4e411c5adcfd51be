// SPDX-License-Identifier: MIT
// The type of c ? a : b for each pair of the subset's types, as C++ gives it.
// Two operands of one type give that type: two chars a char (printed as a
// character), two bools a bool, two unsigned shorts an unsigned short (each
// initialises its own type in braces, which refuse a narrowing int), and an
// lvalue when both are lvalues (it can be assigned to). Two scalars of
// different types give an int, the usual arithmetic conversions: a char and
// an int print a number. Two texts give a text, printed or converted as the
// one chosen; a String and a text, or a String and a temporary, a new String
// (the chosen operand copied or converted into it); two Strings the chosen
// String itself, const if either is. Two void calls give void.
#include <traced_string/String.h>

#include <iostream>

void hello() { std::cout << "hello" << std::endl; }
void bye() { std::cout << "bye" << std::endl; }

int main() {
    String word("cat");
    bool yes = word.getLength() == 3;
    bool no = !yes;
    char c = word[0];
    char d = word[2];
    int i = 7;
    unsigned short u = word.getLength();
    unsigned short v = 40000;

    // Scalars of one type, and of two.
    std::cout << (yes ? c : d) << (no ? c : 'x') << (yes ? 'y' : 'z') << " ";
    std::cout << (yes ? c : i) << " " << (yes ? 'a' : 1) << " " << (no ? c : u) << std::endl;
    std::cout << (yes ? yes : no) << (yes ? no : 5) << (no ? c : yes) << " " << (yes ? u : v) << " "
              << (no ? u : v) << " " << (yes ? i : v) << std::endl;
    char character{yes ? c : 'q'};
    bool truth{no ? yes : no};
    unsigned short count{no ? u : v};
    int number{yes ? yes : 2};
    std::cout << character << truth << " " << count << " " << number << std::endl;
    String spaces(yes ? yes : 2);
    std::cout << "[" << spaces.getLength() << "]" << std::endl;

    // Lvalues of one type can be assigned to.
    (yes ? c : d) = 'b';
    (no ? i : number) += 10;
    (yes ? u : v) = 9;
    std::cout << c << d << " " << i << " " << number << " " << u << std::endl;

    // Texts, Strings and both.
    std::cout << (yes ? "short" : "longer") << (no ? "ab" : "cd") << std::endl;
    String fromTexts = no ? "one" : "three";
    fromTexts += yes ? "!" : "?";
    String sum = fromTexts + (no ? "-" : "+");
    String other("dog");
    const String fixed("fixed");
    std::cout << (yes ? word : other) << " " << (no ? word : fixed) << std::endl;
    (no ? word : other) = "cow";
    String fromMixed = yes ? word : "text";
    String fromTemporary = no ? word : String("temporary");
    std::cout << sum << " " << other << " " << fromMixed << " " << fromTemporary << std::endl;
    std::cout << (yes ? "text" : word) << std::endl;

    // Two void calls.
    yes ? hello() : bye();
    return 0;
}
