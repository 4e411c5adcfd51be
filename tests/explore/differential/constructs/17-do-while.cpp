// SPDX-License-Identifier: MIT
// do ... while: the body runs once before the condition is first checked, so
// it runs even when the condition is false from the start.
String s("x");
int n = 5;
do {
    s += "y";
    n--;
} while (n > 10);
int passes = 0;
do {
    String pass("p");
    passes++;
} while (passes < 3);
std::cout << s << " " << n << " " << passes << std::endl;
