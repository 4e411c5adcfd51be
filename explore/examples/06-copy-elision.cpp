// C++17's guaranteed copy elision: String a = b + c; builds a directly from
// the result of +, with no copy beyond the one inside operator+, and so does
// String e(b + c);. Declaring d first and assigning to it afterwards costs a
// default construction, an assignment, and the destruction of the result.
String b("bb");
String c("cc");
String a = b + c;
String d;
d = b + c;
String e(b + c);
