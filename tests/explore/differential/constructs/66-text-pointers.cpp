// SPDX-License-Identifier: MIT
// Pointers into texts, const char*: a class's constructor taking one and a
// member holding one, a String made from one (nullptr making the empty
// String), printing, walking a text to its terminator, moving a pointer by
// ++, +=, + and -, reading through * and [], the distance of two pointers,
// comparisons (nullptr, one text, two texts of the same characters), ?:
// between pointers and texts, auto, an array of them and overloads that
// choose between const char* and const String&.
#include <traced_string/String.h>

#include <iostream>

struct Card {
    String name;
    const char* suit;
    Card(const char* n, const char* s = "spades") : name(n), suit(s) {}
    void show() const { std::cout << name << " of " << suit << std::endl; }
};

int lengthOf(const char* p) {
    int n = 0;
    while (*p != '\0') {
        ++p;
        ++n;
    }
    return n;
}

const char* pick(bool first) { return first ? "first" : "second"; }

void which(const char* p) { std::cout << "const char* " << p << std::endl; }
void which(const String& s) { std::cout << "String " << s << std::endl; }

int main() {
    Card ace("ace");
    Card queen("queen", "hearts");
    ace.show();
    queen.show();
    const char* text = "hello";
    std::cout << text << " " << text + 1 << " " << text[4] << *text << std::endl;
    String copy = text;
    String other(pick(false));
    const char* none = nullptr;
    String empty(none);
    std::cout << copy << other << empty.getLength() << lengthOf(text) << std::endl;
    const char* walk = text;
    walk += 2;
    walk++;
    const char* again = "hello";
    std::cout << walk << (walk - text) << (walk > text) << (text == again) << std::endl;
    std::cout << (none == nullptr) << (!none) << (text != nullptr) << std::endl;
    if (text && !none) {
        std::cout << "set" << std::endl;
    }
    const char* chosen = lengthOf(text) > 3 ? text : "short";
    const char* maybe = none != nullptr ? none : "fallback";
    std::cout << chosen << maybe << std::endl;
    auto deduced = "auto";
    const char* names[] = {"x", "yy", "zzz"};
    for (const char* name : names) {
        std::cout << name << lengthOf(name);
    }
    std::cout << deduced << std::endl;
    which(text);
    which("literal");
    which(copy);
    return 0;
}
