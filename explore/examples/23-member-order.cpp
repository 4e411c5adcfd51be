// Members are made in the order the class declares them, whatever the order
// of the constructor's initialiser list, and die in the reverse order after
// the destructor's body. The compilers warn of the list written out of order
// (-Wreorder), as it reads as if last came first.
#include <traced_string/String.h>

#include <iostream>

struct Noisy {
    String name;
    Noisy(const String& n) : name(n) { std::cout << "make " << name << std::endl; }
    ~Noisy() { std::cout << "drop " << name << std::endl; }
};

class Pair {
public:
    Pair() : second("second"), first("first") {}
    ~Pair() { std::cout << "~Pair" << std::endl; }

private:
    Noisy first;
    Noisy second;
};

int main() {
    Pair pair;
    return 0;
}
