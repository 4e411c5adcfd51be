// SPDX-License-Identifier: MIT
// while: the condition is checked before each pass, so a loop whose condition
// is false from the start never runs its body; a String declared in the body
// is built and destroyed on every pass.
String s("a");
int i = 0;
while (i < 3) {
    String step("b");
    s += step;
    ++i;
}
while (s.getLength() > 10) {
    s += "never";
}
std::cout << s << " " << i << std::endl;
