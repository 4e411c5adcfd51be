// SPDX-License-Identifier: MIT
// bool: comparisons, &&, || and !, printed as 1 or 0. && and || evaluate their
// right operand only when the left one does not decide: the subscript on the
// right of the first && never runs, nor the one on the right of ||.
String s("abc");
int n = 0;
bool empty = s.getLength() == 0;
bool first = n > 0 && s[0] == 'a';
bool either = n == 0 || s[1] == 'b';
bool both = !empty && s[2] == 'c';
std::cout << empty << first << either << both << !both << std::endl;
std::cout << (n < 4) << (n != 0) << (empty == first) << std::endl;
