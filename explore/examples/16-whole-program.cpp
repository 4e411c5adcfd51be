// A whole program: the includes, a function and main. greet returns the
// result of +, which initialises main's variable line directly; the temporary
// made for "Hello, " dies at the end of greet's return statement. main's
// Strings are destroyed as main returns, the last declared first.
#include <traced_string/String.h>

#include <iostream>
using namespace std;

String greet(const String& name) { return String("Hello, ") + name; }

int main() {
    String name("world");
    String line = greet(name);
    cout << line << endl;
    return 0;
}
