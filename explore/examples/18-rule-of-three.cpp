// The rule of three: a class that writes one of the destructor, the copy
// constructor and the copy assignment writes all three, as String does. Here
// each one prints, so the copies C++ makes show beside the Strings' own: a
// by-value parameter is copy-constructed, = calls the copy assignment, and
// every object dies at its block's end, the last made first.
#include <traced_string/String.h>

#include <iostream>

class Tag {
public:
    Tag(const String& t) : text(t) { std::cout << "Tag(" << text << ")" << std::endl; }
    Tag(const Tag& other) : text(other.text) { std::cout << "copy " << text << std::endl; }
    Tag& operator=(const Tag& other) {
        std::cout << "assign " << other.text << std::endl;
        text = other.text;
        return *this;
    }
    ~Tag() { std::cout << "~Tag " << text << std::endl; }

private:
    String text;
};

void show(Tag) { std::cout << "showing a copy" << std::endl; }

int main() {
    Tag first("one");
    Tag second("two");
    show(first);
    second = first;
    return 0;
}
