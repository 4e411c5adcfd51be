// SPDX-License-Identifier: MIT
// An array of Strings: its elements are built first to last, from the
// initialisers given and by the default constructor for the rest, and
// destroyed last to first at the end of its scope. An element is a String
// like any other.
String words[3] = {"one", "two"};
words[2] = words[0] + words[1];
for (int i = 0; i < 3; ++i) {
    std::cout << words[i] << " ";
}
std::cout << words[2].getLength() << std::endl;
