// SPDX-License-Identifier: MIT
// char& r = s[i] names that character of s itself, as the writable subscript
// designates it (an index past the end designates the last character, the
// length the terminator): what is done through r is done to s, with no
// further subscript. A const char& bound to s[i] sees later writes too; one
// bound to a const String's s[i] holds a copy, for the read-only subscript
// returns a char. Assigning s to itself keeps its buffer, so r still names a
// character of it; a reference that a later = or += leaves dangling is fine
// as long as it is not used again.
String s("abc");
char& r = s[0];
r = 'q';
const char& seen = s[1];
s[1] = 'B';
std::cout << s << " " << seen << std::endl;
r++;
++r;
r += 2;
r -= 1;
std::cout << r << s << std::endl;
char& last = s[50];
last = 'Z';
char& end = s[3];
end = '\0';
std::cout << s << (end == 0) << std::endl;
char& again = r;
again = 'x';
bool longer = s.getLength() > 2;
char& chosen = longer ? s[1] : r;
chosen = 'y';
std::cout << s << r << std::endl;
const String& view = s;
const char& copy = view[0];
s[0] = 'w';
std::cout << copy << s << std::endl;
String& itself = s;
s = itself;
r = 'v';
String empty;
char& terminator = empty[7];
terminator = '\0';
std::cout << s << empty.getLength() << std::endl;
char& kept = s[0];
std::cout << kept;
s += "!";
std::cout << s << std::endl;
