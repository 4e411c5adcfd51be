// The rule of five adds the moves: a move constructor and a move assignment
// that take an rvalue, T&&. std::move(x) makes x one, so that b = std::move(a)
// moves, and a temporary is one already. The class moves its String member by
// assigning it and emptying the other, as String has no moves of its own:
// every line of the trace is still a copy or an assignment of a String.
#include <traced_string/String.h>

#include <iostream>
#include <utility>

class Holder {
public:
    Holder(const String& t) : text(t) {}
    Holder(const Holder& other) : text(other.text) { std::cout << "copy" << std::endl; }
    Holder(Holder&& other) noexcept : text(other.text) {
        other.text = "";
        std::cout << "move" << std::endl;
    }
    Holder& operator=(const Holder& other) {
        text = other.text;
        std::cout << "copy =" << std::endl;
        return *this;
    }
    Holder& operator=(Holder&& other) noexcept {
        text = other.text;
        other.text = "";
        std::cout << "move =" << std::endl;
        return *this;
    }
    ~Holder() = default;
    const String& get() const { return text; }

private:
    String text;
};

int main() {
    Holder a("a");
    Holder b = std::move(a);
    Holder c("c");
    c = b;
    c = Holder("t");
    std::cout << "[" << a.get() << "] [" << b.get() << "] [" << c.get() << "]" << std::endl;
    return 0;
}
