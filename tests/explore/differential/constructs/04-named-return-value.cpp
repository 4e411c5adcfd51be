// SPDX-License-Identifier: MIT
// A function returning its one named local String: both compilers build the
// local in the place of the result (the named return value optimisation,
// which C++ allows but does not require), so the return copies nothing and
// destroys nothing; the caller's String is that very object.
#include <traced_string/String.h>

#include <iostream>

String framed(const String& s) {
    String result("[");
    result += s;
    result += "]";
    return result;
}

int main() {
    String word("hi");
    String shown = framed(word);
    std::cout << shown << std::endl;
}
