// SPDX-License-Identifier: MIT
// C++17 sequences the right operand of = before its left, and the left
// operand of << before its right: each statement here changes one scalar
// twice, or changes and reads it, in an order C++ sets (g++'s
// -Wsequence-point, older than these rules, warns of them all the same).
int i = 0;
i = i++ + 1;
int n = 5;
n = n++;
int a[3] = {7, 8, 9};
a[i] = i++;
a[i++] = i;
std::cout << i << " " << n << " " << a[0] << a[1] << a[2] << std::endl;
std::cout << n++ << " " << n++ << " " << ++n << std::endl;
++n = n++;
std::cout << n << std::endl;
