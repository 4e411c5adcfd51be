// By value against const String&: the same call, with a copy and without.
// byValue gets its own String, copy-constructed from the argument character by
// character, and that copy is destroyed at the end of the caller's statement,
// after the printing. byReference reads the caller's String itself: no trace.
#include <traced_string/String.h>

#include <iostream>

int byValue(String s) { return s.getLength(); }

int byReference(const String& s) { return s.getLength(); }

int main() {
    String word("hello");
    std::cout << byValue(word) << std::endl;
    std::cout << byReference(word) << std::endl;
    return 0;
}
