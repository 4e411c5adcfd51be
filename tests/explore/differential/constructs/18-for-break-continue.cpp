// SPDX-License-Identifier: MIT
// for with a declaration in its initialisation: i lives only in the loop.
// continue skips the rest of a pass, to the increment; break leaves the loop.
// The String declared in the body is destroyed on each pass either way.
String s;
for (int i = 0; i < 10; ++i) {
    String digit("d");
    if (i == 1) {
        continue;
    }
    if (i == 3) {
        break;
    }
    s += digit;
}
std::cout << s << std::endl;
