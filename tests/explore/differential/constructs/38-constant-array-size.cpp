// SPDX-License-Identifier: MIT
// A const int (or const unsigned short) initialised with a constant
// expression is one itself, and can give an array its size, alone or in
// arithmetic with others.
const int n = 3;
const int twice = n * 2 - 1;
const unsigned short small{2};
String words[n] = {"a", "b"};
int counts[twice];
String pair[small];
counts[4] = n;
std::cout << words[1] << counts[4] << pair[1] << std::endl;
