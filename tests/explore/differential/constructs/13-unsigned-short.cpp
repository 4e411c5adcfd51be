// SPDX-License-Identifier: MIT
// unsigned short, the type of getLength() and of the length constructor's
// count: in arithmetic it becomes an int, so n - 5 is negative, while stored
// back into an unsigned short a value wraps around modulo 65536.
String s("four");
unsigned short n = s.getLength();
unsigned short wrapped = 0;
wrapped--;
unsigned short doubled = n * 2;
String zeros(n);
std::cout << n << " " << wrapped << " " << n - 5 << " " << doubled << " " << zeros.getLength()
          << std::endl;
