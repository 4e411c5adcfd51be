// A pointer is a value that names an object elsewhere: copying it copies no
// String, and what it points to dies where the object dies, not where the
// pointer does. What new makes lives until delete destroys it; what nothing
// deletes is never destroyed, and its destructor never runs (a leak).
#include <traced_string/String.h>

#include <iostream>

struct Card {
    String name;
    Card(const char* n) : name(n) {}
    ~Card() { std::cout << "~Card " << name << std::endl; }
};

int main() {
    String first("first");
    String* p = &first;
    String* q = p;
    *q += "!";
    std::cout << *p << std::endl;
    Card* card = new Card("ace");
    std::cout << card->name << std::endl;
    delete card;
    Card* lost = new Card("lost");
    std::cout << lost->name << std::endl;
}
