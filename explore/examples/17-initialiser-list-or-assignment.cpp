// Two ways for a constructor to give a String member its value. Labelled
// assigns in its body: the member is made first, by String's default
// constructor, and then assigned, its empty buffer freed and a new one
// allocated. Named uses a member initialiser list: the member is made once,
// by the copy constructor, from the argument. Compare the costs of the two
// declarations in main.
#include <traced_string/String.h>

#include <iostream>

class Labelled {
public:
    Labelled(const String& text) { label = text; }
    const String& get() const { return label; }

private:
    String label;
};

class Named {
public:
    Named(const String& text) : label(text) {}
    const String& get() const { return label; }

private:
    String label;
};

int main() {
    String text("tag");
    Labelled assigned(text);
    Named initialised(text);
    std::cout << assigned.get() << " " << initialised.get() << std::endl;
    return 0;
}
