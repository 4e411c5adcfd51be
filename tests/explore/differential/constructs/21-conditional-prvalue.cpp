// SPDX-License-Identifier: MIT
// ?: between a String and a temporary, or a text: the result is a new String.
// Choosing the named String copies it into the result; choosing the temporary,
// or the text converted, builds the result itself. A result that initialises
// a String is that String; one that is printed is destroyed after the printing.
String name("named");
bool useName = name.getLength() > 0;
String x = useName ? name : String("other");
String y = !useName ? name : "text";
std::cout << x << " " << y << std::endl;
std::cout << (useName ? name : "temporary") << std::endl;
