// Builds a String from two texts and prints it inside the trace.

#include <traced_string/String.h>

#include <iostream>

int main() {
    String greeting("hello");
    greeting += String(", world");
    std::cout << "greeting=" << greeting << std::endl;
    return greeting.getLength() == 12 ? 0 : 1;
}
