// SPDX-License-Identifier: MIT
// Range-based for over arrays, by value (each element copied into the
// variable, which dies at the end of each run), by reference and by const
// reference (no copy), with auto, auto& and const auto&, continue and break;
// and auto declarations, which copy, or refer where & says so.
#include <traced_string/String.h>

#include <iostream>

struct Tag {
    String text;
    Tag(const String& t) : text(t) {}
    Tag(const Tag& o) : text(o.text) { std::cout << "copy " << text << std::endl; }
    ~Tag() { std::cout << "~" << text << std::endl; }
};

int main() {
    String words[3] = {"a", "bb", "ccc"};
    for (String w : words) {
        std::cout << w << std::endl;
    }
    for (const String& w : words) {
        std::cout << w.getLength() << std::endl;
    }
    for (auto w : words) {
        if (w.getLength() == 2) {
            continue;
        }
        std::cout << w << std::endl;
    }
    for (auto& w : words) {
        w += "!";
    }
    for (const auto& w : words) {
        if (w.getLength() > 3) {
            break;
        }
        std::cout << w;
    }
    int numbers[4] = {1, 2, 3, 4};
    int sum = 0;
    for (int n : numbers) {
        sum += n;
    }
    for (auto& n : numbers) {
        n *= 2;
    }
    Tag tags[2] = {Tag("x"), Tag("y")};
    for (Tag t : tags) {
        std::cout << t.text << std::endl;
    }
    for (const Tag& t : tags) {
        std::cout << t.text << std::endl;
    }
    auto copy = words[0];
    auto& ref = words[1];
    const auto& cref = words[2] + copy;
    auto number = sum;
    auto tag = tags[0];
    ref += "?";
    std::cout << copy << ref << cref << number << numbers[3] << tag.text << std::endl;
    return 0;
}
