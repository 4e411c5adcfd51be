// SPDX-License-Identifier: MIT
// The program's own operators as members: += (its operand first, as C++17
// has it), == and < (the operands in the compiler's order, the object too),
// [] const and not, chosen by the object's constness; and outside the
// class: + returning by value, != calling ==, << printing to the stream it
// takes and returns, and == of two Strings, which have none of their own.
#include <traced_string/String.h>

#include <iostream>

class Money {
public:
    Money(const String& c, int n) : currency(c), amount(n) {}
    Money(const Money& other) : currency(other.currency), amount(other.amount) {
        std::cout << "Money copied" << std::endl;
    }
    Money& operator+=(const Money& other) {
        amount += other.amount;
        return *this;
    }
    bool operator==(const Money& other) const { return amount == other.amount; }
    bool operator<(const Money& other) const;
    const String& operator[](int i) const { return i == 0 ? currency : name; }
    String& operator[](int i) { return i == 0 ? currency : name; }
    int get() const { return amount; }

private:
    String currency;
    String name;
    int amount;
};

bool Money::operator<(const Money& other) const { return amount < other.amount; }

Money operator+(const Money& a, const Money& b) {
    Money sum = a;
    sum += b;
    return sum;
}

bool operator!=(const Money& a, const Money& b) { return !(a == b); }

std::ostream& operator<<(std::ostream& out, const Money& m) {
    return out << m[0] << " " << m.get();
}

bool operator==(const String& a, const String& b) { return a.getLength() == b.getLength(); }

Money make(int n) { return Money(String("EUR"), n); }

int main() {
    Money a(String("EUR"), 5);
    Money b(String("EUR"), 7);
    a += b;
    Money c = a + b;
    std::cout << a << " and " << c << std::endl;
    std::cout << (a == b) << (a != b) << (a < c) << (make(1) == make(1)) << std::endl;
    a[1] = "wallet";
    const Money& r = a;
    std::cout << r[1] << std::endl;
    String x("ab");
    String y("cd");
    std::cout << (x == y) << std::endl;
    make(2) += make(3);
    return 0;
}
