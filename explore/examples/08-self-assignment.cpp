// A String assigned to itself, and appended to itself. operator= sees that its
// operand is its own object and copies nothing. += reads its operand as it was
// before the append, so s += s doubles s.
String s("ab");
s = s;
s += s;
std::cout << s << std::endl;
