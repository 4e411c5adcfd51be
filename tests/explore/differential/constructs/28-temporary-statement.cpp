// SPDX-License-Identifier: MIT
// String("tmp"); as a statement builds a temporary String and destroys it at
// the end of the statement: a constructor line, then the destructor's, with
// nothing in between. The same with braces, and with a count.
String("tmp");
String{"braced"};
String(3);
std::cout << "done" << std::endl;
