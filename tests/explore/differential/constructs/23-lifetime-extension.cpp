// SPDX-License-Identifier: MIT
// A const String& bound to a temporary keeps the temporary alive as long as
// the reference: here until the end of the inner block, not the end of the
// statement that made it.
String a("a");
String b("b");
{
    const String& both = a + b;
    std::cout << "bound" << std::endl;
    std::cout << both << std::endl;
}
std::cout << "after the block" << std::endl;
