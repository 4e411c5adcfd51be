// SPDX-License-Identifier: MIT
// An object initialised in parentheses or braces from std::move of another
// of its class: the move constructor takes it, as in copy-initialisation,
// whether or not the class also has a copy constructor or one taking a member.
#include <traced_string/String.h>

#include <iostream>
#include <utility>

class Box {
public:
    Box(const String& t) : label(t) {}
    Box(const Box& other) : label(other.label) { std::cout << "copy" << std::endl; }
    Box(Box&& other) noexcept : label(other.label) { std::cout << "move" << std::endl; }
    String label;
};

class Tag {
public:
    Tag(const String& t) : label(t) {}
    Tag(Tag&& other) noexcept : label(other.label) { std::cout << "Tag moved" << std::endl; }
    String label;
};

int main() {
    Box one("a");
    Box two{std::move(one)};
    Box three(std::move(one));
    Box four = std::move(one);
    Tag first("t");
    Tag second(std::move(first));
    Tag boxes[2] = {Tag("x"), Tag("y")};
    Tag third{std::move(boxes[1])};
    std::cout << two.label << three.label << four.label << second.label << third.label << std::endl;
    return 0;
}
