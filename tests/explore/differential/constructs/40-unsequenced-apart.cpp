// SPDX-License-Identifier: MIT
// The operands of + and < are unsequenced: C++ refuses no order between them,
// so a scalar changed in one may be neither changed nor read in the other.
// Changes of different scalars may meet there, as may a change and a call that
// reads the scalar in its own body (a body is sequenced with its caller); &&,
// ?: and += sequence their operands, so one scalar may be changed in both.
#include <traced_string/String.h>

#include <iostream>

struct Pair {
    int x;
    int y;
};

int tenTimes(const int& k) { return k * 10; }

int main() {
    Pair p{1, 2};
    int a[3] = {0, 10, 20};
    int i = 0;
    int j = 2;
    int n = 1;
    int& r = p.x;
    std::cout << p.x++ + p.y++ << " " << a[0]++ + a[1]++ << " " << a[i]++ + a[j]++ << std::endl;
    int sum = tenTimes(n) + n++;
    std::cout << (r < p.y++) << " " << sum << " " << n << std::endl;
    String s = String(n++) + String(p.y);
    std::cout << s.getLength() << " " << n << std::endl;
    bool both = n++ && n++;
    int chosen = n++ ? n : n++;
    n += n++;
    std::cout << both << " " << chosen << " " << n << std::endl;
    return 0;
}
