// SPDX-License-Identifier: MIT
// int arithmetic with C++'s precedence: * / % before + -, division rounding
// toward zero and the remainder taking the sign of the dividend; compound
// assignment, ++ and --. A String's length and its characters take part as
// numbers, the subscript writing its line.
int a = 17;
int b = 5;
std::cout << a + b * 2 << " " << (a + b) * 2 << " " << a / b << " " << a % b << std::endl;
std::cout << -a / b << " " << -a % b << " " << a - b - 3 << std::endl;
a += 3;
a -= b;
a *= 2;
a /= 4;
a %= 5;
++a;
b--;
std::cout << a << " " << b << std::endl;
String s("hello");
int n = s.getLength() * 10 + 1;
int offset = s[0] - 'a';
std::cout << n << " " << offset << std::endl;
