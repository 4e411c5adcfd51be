// SPDX-License-Identifier: MIT
// using std::cout; and using std::endl; bring in just those two names.
#include <traced_string/String.h>

#include <iostream>
using std::cout;
using std::endl;

int main() {
    String s("hello");
    s += " there";
    cout << s << endl;
}
