// SPDX-License-Identifier: MIT
// if and else: only the chosen branch runs, and the Strings a branch declares
// are built and destroyed in it. In an else if chain, the conditions are
// tested in turn until one holds.
String s("abc");
if (s.getLength() > 2) {
    String note("long");
    std::cout << note << std::endl;
} else {
    String note("short");
    std::cout << note << std::endl;
}
if (s[0] == 'x') {
    s += "x";
} else if (s[0] == 'a') {
    s += "a";
} else {
    s += "?";
}
std::cout << s << std::endl;
