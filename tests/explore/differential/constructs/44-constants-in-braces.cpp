// SPDX-License-Identifier: MIT
// Inside braces a conversion to a narrower scalar is no narrowing when its
// source is a constant expression whose value the target holds: a const int
// initialised with a number, a negative number, a character's arithmetic. So
// String{n} with a const int n chooses the length constructor, as String(n)
// would.
const int n = 65;
const int three = 3;
char letter{n};
char negative{-1};
char next{'a' + 1};
unsigned short twice{n * 2};
bool one{three - 2};
char pair[2] = {n + 1, 'c'};
String sized{three};
String other = String{n - 60};
std::cout << letter << (negative == -1) << next << twice << one << pair[0] << pair[1] << std::endl;
std::cout << sized.getLength() << other.getLength() << std::endl;
