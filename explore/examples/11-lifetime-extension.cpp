// A temporary bound to a const String& lives as long as the reference. The
// result of a + b is not destroyed at the end of its statement but where the
// block ends, in its place among the block's Strings: after the String
// declared after it, before the one declared before it.
String a("a");
String b("b");
{
    String before("before");
    const String& t = a + b;
    String after("after");
    std::cout << t << std::endl;
}
std::cout << "the block has ended" << std::endl;
