// s1 = s1 + s2 against s1 += s2: the same text, at different costs. The +
// builds a working String and copies it into its result; = copies that result
// into s1, and the result dies at the end of the statement. += builds its
// working String and assigns it to s1, with no result to copy.
String s1("aaa");
String s2("bbb");
s1 = s1 + s2;
std::cout << s1 << std::endl;
String s3("aaa");
s3 += s2;
std::cout << s3 << std::endl;
