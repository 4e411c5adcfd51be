// Which subscript runs: a const String uses the read-only operator[] const,
// which returns a copy of the character; a String that is not const uses the
// writable operator[], which returns a reference, even where the character is
// only read. In w[0] = r[0] the right side runs first.
const String r("read");
String w("write");
std::cout << r[0] << w[0] << std::endl;
w[0] = r[0];
w[0];
std::cout << w << std::endl;
