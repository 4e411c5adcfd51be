// SPDX-License-Identifier: MIT
// Moves: a class with its own move constructor and move assignment beside its
// copies, each printing; std::move choosing the move, a temporary choosing it
// by itself, T&& parameters binding to a temporary and to std::move(...), a
// return of a local moving where the copy is not elided, std::swap moving
// three times, and a struct that declares nothing moving its member with the
// member's own move and its String with a copy, as String has no move.
#include <traced_string/String.h>

#include <iostream>
#include <utility>

class Buffer {
public:
    Buffer(const String& t) : text(t) { std::cout << "Buffer(" << text << ")" << std::endl; }
    Buffer(const Buffer& other) : text(other.text) { std::cout << "copy" << std::endl; }
    Buffer(Buffer&& other) noexcept : text(other.text) {
        other.text = "";
        std::cout << "move" << std::endl;
    }
    Buffer& operator=(const Buffer& other) {
        text = other.text;
        std::cout << "copy=" << std::endl;
        return *this;
    }
    Buffer& operator=(Buffer&& other) noexcept {
        text = other.text;
        other.text = "";
        std::cout << "move=" << std::endl;
        return *this;
    }
    ~Buffer() { std::cout << "~" << text << std::endl; }
    const String& get() const { return text; }

private:
    String text;
};

struct Holder {
    Buffer b;
    String s;
};

Buffer make(const String& t) {
    Buffer local(t);
    return local;
}

Buffer pick(bool f) {
    Buffer x("x");
    Buffer y("y");
    if (f) {
        return x;
    }
    return y;
}

void sink(Buffer b) { std::cout << "sink " << b.get() << std::endl; }
void take(Buffer&& b) { std::cout << "take " << b.get() << std::endl; }

int main() {
    Buffer a("a");
    Buffer b = std::move(a);
    std::cout << "[" << a.get() << "][" << b.get() << "]" << std::endl;
    Buffer c("c");
    c = std::move(b);
    c = Buffer("t");
    sink(std::move(c));
    take(Buffer("r"));
    take(std::move(a));
    Buffer d = pick(false);
    Buffer e = make("m");
    std::swap(d, e);
    String s1("one");
    String s2 = std::move(s1);
    std::swap(s1, s2);
    Holder h{Buffer("h"), "hs"};
    Holder k = std::move(h);
    Holder l{Buffer("l"), "ls"};
    l = std::move(k);
    int i = 1;
    int j = 2;
    std::swap(i, j);
    std::cout << i << j << s1 << s2 << d.get() << e.get() << std::endl;
    return 0;
}
