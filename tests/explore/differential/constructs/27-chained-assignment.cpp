// SPDX-License-Identifier: MIT
// a = b = c assigns from right to left: b = c first, then a from what b = c
// returns, b itself, so each assignment copies c's characters.
String a;
String b;
String c("value");
a = b = c;
std::cout << a << " " << b << " " << c << std::endl;
