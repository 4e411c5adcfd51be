// SPDX-License-Identifier: MIT
// ?: choosing between two Strings: the result is the chosen String itself, so
// printing it copies nothing, and it can be assigned to. Only the chosen
// operand is evaluated.
String a("left");
String b("right");
bool first = a.getLength() > b.getLength();
std::cout << (first ? a : b) << std::endl;
(first ? a : b) = "chosen";
std::cout << a << " " << b << std::endl;
