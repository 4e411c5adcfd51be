// SPDX-License-Identifier: MIT
// String& r = a makes r another name for a: no String is built, and nothing is
// destroyed where r goes out of scope. What is done through r is done to a,
// and assigning a to r is a self-assignment, which copies nothing.
String a("abc");
{
    String& r = a;
    r += "d";
    r[0] = 'A';
    std::cout << r << std::endl;
}
String& same = a;
same = a;
std::cout << a << std::endl;
