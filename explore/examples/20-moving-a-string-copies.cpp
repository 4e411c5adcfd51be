// std::move does not move: it only makes its argument an rvalue, which a
// move constructor could take. String has none, so its copy constructor and
// copy assignment take the rvalue, and the String moved from keeps its
// characters.
#include <traced_string/String.h>

#include <iostream>
#include <utility>

int main() {
    String a("kept");
    String b = std::move(a);
    String c;
    c = std::move(b);
    std::cout << a << " " << b << " " << c << std::endl;
    return 0;
}
