// SPDX-License-Identifier: MIT
// char: a character literal, a character read through a subscript, ++ and
// compound assignment. In arithmetic a char takes part as its number: c is
// printed as a character, c + 1 as a number.
String word("cat");
char c = word[0];
char next = c;
++next;
std::cout << c << next << " " << c + 1 << std::endl;
word[0] = next;
char last = word[2];
last -= 1;
std::cout << word << last << (last == 's') << std::endl;
