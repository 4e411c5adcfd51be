// The demonstration's own code: appending one String to another and printing
// the result. Its trace is the one string_demo prints, line for line.
String s1("aaa");
String s2("bbb");
s1 += s2;
std::cout << "s1+s2=" << s1 << std::endl;
