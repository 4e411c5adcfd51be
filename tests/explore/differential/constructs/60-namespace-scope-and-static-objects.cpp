// SPDX-License-Identifier: MIT
// Objects at namespace scope, made before main in the order of the text and
// destroyed after it newest first, and static locals, made the first time
// their declaration runs and destroyed with them, newest first.
#include <traced_string/String.h>

#include <iostream>

String greeting("global");
int calls;

struct Box {
    String label;
    int n;
    Box(const String& text) : label(text) { std::cout << "Box(" << text << ")" << std::endl; }
    ~Box() { std::cout << "~Box " << label << std::endl; }
};

Box first("first");

void count() {
    static Box counter("counter");
    static int times = 0;
    ++times;
    ++calls;
    std::cout << "count " << times << " " << counter.n << std::endl;
}

String second = greeting + "!";

int main() {
    std::cout << greeting << " " << second << std::endl;
    count();
    count();
    String local("local");
    greeting += local;
    std::cout << calls << std::endl;
    return 0;
}
