// What happens at }: the Strings declared in a block are destroyed where it
// ends, the last declared first; the script's own Strings are destroyed at its
// end, as main's scope ends.
String outer("outer");
{
    String first("first");
    String second("second");
    std::cout << first << " " << second << std::endl;
}
std::cout << outer << std::endl;
