// SPDX-License-Identifier: MIT
// Pointers to the program's objects: to a scalar changed through it by a
// function, to a String used through * and ->, to a struct's members and
// member functions through ->, to a const object, along an array (++, [],
// the distance of two, comparisons), to a char array read as a text, a
// member that points to another object, a static object pointed to from
// before main, and a copy assignment that compares this with &other.
#include <traced_string/String.h>

#include <iostream>

struct Box {
    String label;
    int n = 1;
    Box* next = nullptr;
    Box& operator=(const Box& other) {
        if (this != &other) {
            label = other.label;
            n = other.n;
        } else {
            std::cout << "self" << std::endl;
        }
        return *this;
    }
    void show() const { std::cout << label << n << std::endl; }
};

int counter = 4;
int* counted = &counter;

void bump(int* p) { *p += 1; }

const Box* larger(const Box* a, const Box* b) { return a->n < b->n ? b : a; }

int main() {
    int x = 5;
    int* p = &x;
    *p = 7;
    bump(&x);
    bump(counted);
    std::cout << x << *p << counter << std::endl;
    String s("hey");
    String* ps = &s;
    std::cout << ps->getLength() << *ps << std::endl;
    *ps += s;
    Box b{String("b"), 2};
    Box* pb = &b;
    pb->show();
    pb->n = 9;
    (*pb).show();
    Box c{String("c"), 3};
    c = b;
    Box& same = b;
    b = same;
    c.next = &b;
    c.next->show();
    larger(&b, &c)->show();
    const Box* cb = &c;
    cb->show();
    int a[4] = {1, 2, 3, 4};
    int* q = &a[0];
    ++q;
    q += 1;
    std::cout << *q << q[1] << (q - &a[0]) << (q == &a[2]) << (q < &a[3]) << std::endl;
    int sum = 0;
    for (int* walk = &a[0]; walk != &a[0] + 4; ++walk) {
        sum += *walk;
    }
    std::cout << sum << std::endl;
    char word[4] = {'h', 'i', '!', 0};
    char* letters = &word[0];
    String made(letters);
    letters[2] = '?';
    std::cout << made << letters << (letters + 1) << std::endl;
    int* none = nullptr;
    if (!none && p != nullptr) {
        std::cout << "set" << std::endl;
    }
    return 0;
}
