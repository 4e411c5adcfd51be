// SPDX-License-Identifier: MIT
// A return inside a loop leaves the loop and the function at once, destroying
// the Strings of the blocks it leaves. When no character matches, the loop
// ends by its condition and the return after it runs.
#include <traced_string/String.h>

#include <iostream>

int indexOf(const String& s, char c) {
    for (int i = 0; i < s.getLength(); ++i) {
        String seen("seen");
        if (s[i] == c) {
            return i;
        }
    }
    return -1;
}

int main() {
    String word("hello");
    std::cout << indexOf(word, 'l') << " " << indexOf(word, 'z') << std::endl;
}
