// SPDX-License-Identifier: MIT
// using namespace std; lets the program name cout and endl without std::.
#include <traced_string/String.h>

#include <iostream>
using namespace std;

int main() {
    String s("hello");
    cout << s << endl;
    return 0;
}
