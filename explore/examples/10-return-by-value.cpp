// Returning a String by value. Every return of shout names the same local, s,
// which is built directly in the caller's variable: no copy. pick's returns
// name different locals: the one returned is copied, then both are destroyed.
#include <traced_string/String.h>

#include <iostream>

String shout(bool loud) {
    String s("hi");
    if (loud) {
        s += "!";
        return s;
    }
    return s;
}

String pick(bool first) {
    String a("one");
    String b("two");
    if (first) {
        return a;
    }
    return b;
}

int main() {
    String x = shout(true);
    String y = pick(false);
    std::cout << x << " " << y << std::endl;
    return 0;
}
