// SPDX-License-Identifier: MIT
// The heap: new of a String, an int (with a value, value-initialised and
// without one, then assigned), an object of a class with a constructor and a
// destructor of its own, an aggregate in braces, a list of nodes made in a
// loop and deleted through their pointers, new[] of chars owned by a class
// that follows the rule of three, new[] of Strings, delete of nullptr, and an
// object never deleted, whose destructor never runs.
#include <traced_string/String.h>

#include <iostream>

struct Node {
    String name;
    Node* next;
    Node(const String& n, Node* after) : name(n), next(after) {}
    ~Node() { std::cout << "~Node " << name << std::endl; }
};

struct Pair {
    String first;
    int second;
};

int lengthOf(const char* text) {
    int n = 0;
    while (text[n] != '\0') {
        ++n;
    }
    return n;
}

class Text {
public:
    Text(const char* text) : size(lengthOf(text)), chars(new char[size + 1]) { copy(text); }
    Text(const Text& other) : size(other.size), chars(new char[other.size + 1]) {
        copy(other.chars);
    }
    Text& operator=(const Text& other) {
        if (this != &other) {
            delete[] chars;
            size = other.size;
            chars = new char[size + 1];
            copy(other.chars);
        }
        return *this;
    }
    ~Text() { delete[] chars; }
    void show() const { std::cout << chars << " (" << size << ")" << std::endl; }

private:
    void copy(const char* from) {
        for (int i = 0; i <= size; ++i) {
            chars[i] = from[i];
        }
    }
    int size;
    char* chars;
};

int main() {
    String* s = new String("heap");
    std::cout << *s << s->getLength() << std::endl;
    delete s;
    int* n = new int(5);
    int* zero = new int();
    int* later = new int;
    *later = 2;
    std::cout << *n + *zero + *later << std::endl;
    delete n;
    delete zero;
    delete later;
    Pair* pair = new Pair{String("p"), 3};
    std::cout << pair->first << pair->second << std::endl;
    delete pair;
    Node* head = nullptr;
    for (int i = 0; i < 3; ++i) {
        head = new Node(String("n"), head);
        head->name += String("!");
    }
    while (head != nullptr) {
        Node* next = head->next;
        delete head;
        head = next;
    }
    Text a("abc");
    Text b = a;
    Text c("de");
    c = a;
    Text& same = c;
    c = same;
    a.show();
    b.show();
    c.show();
    String* many = new String[3];
    many[1] = String("mid");
    std::cout << many[1] << many[0].getLength() << std::endl;
    delete[] many;
    Node* none = nullptr;
    delete none;
    Node* kept = new Node(String("kept"), nullptr);
    std::cout << kept->name << std::endl;
    return 0;
}
