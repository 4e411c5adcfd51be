// Objects that outlive main's block: a String at namespace scope is made
// before main runs and destroyed after it returns; a static local is made the
// first time its declaration runs, then kept between calls. Both die after
// main, the last made first, whatever the order of the text.
#include <traced_string/String.h>

#include <iostream>

String greeting("hello");

const String& separator() {
    static String line(" - ");
    return line;
}

int main() {
    String name("Ann");
    std::cout << greeting << separator() << name << std::endl;
    std::cout << greeting << separator() << "Bob" << std::endl;
}
