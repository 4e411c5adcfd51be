// What s += "x" makes behind your back: "x" is not a String, so C++ converts
// it into a temporary String (the text constructor) for += to read, and the
// temporary dies at the end of the statement. Appending a String that already
// exists makes no such temporary.
String s("ab");
s += "x";
String x("x");
s += x;
std::cout << s << std::endl;
