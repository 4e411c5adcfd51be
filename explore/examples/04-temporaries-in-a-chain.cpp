// Temporaries in a chain: a + b + c is (a + b) + c. The result of a + b is a
// temporary String that the second + reads; both results live until the end
// of the whole statement, after the printing, and die in reverse order of
// construction.
// In a + b + "yz" both operands of the second + make traced calls: the left
// one is a + b, the right one converts "yz" into a String. C++ leaves their
// order open: clang evaluates the left first, g++ the right (see it with
// --order=right-first).
String a("a");
String b("b");
String c("c");
std::cout << a + b + c << std::endl;
std::cout << a + b + "yz" << std::endl;
