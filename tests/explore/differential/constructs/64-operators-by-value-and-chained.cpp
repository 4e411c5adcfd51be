// SPDX-License-Identifier: MIT
// Operators outside the class taking their operands by value (copied, and
// destroyed at the end of the full expression) and by reference, chained
// sums of temporaries, a member operator of two calls (whose order is the
// compiler's, the object's too), += on a temporary (its operand first, for
// both), and operator<< under using namespace std.
#include <traced_string/String.h>

#include <iostream>

using namespace std;

struct Tag {
    String text;
    Tag(const String& t) : text(t) {}
    Tag(const Tag& other) : text(other.text) { cout << "Tag copied" << endl; }
    ~Tag() { cout << "~Tag " << text << endl; }
    bool operator<(const Tag& other) const { return text.getLength() < other.text.getLength(); }
    Tag& operator+=(const Tag& other) {
        text += other.text;
        return *this;
    }
};

bool operator==(Tag a, Tag b) { return a.text.getLength() == b.text.getLength(); }

Tag operator+(const Tag& a, const Tag& b) { return Tag(a.text + b.text); }

ostream& operator<<(ostream& out, const Tag& t) {
    out << "[" << t.text << "]";
    return out;
}

Tag named(const String& label, const String& text) {
    cout << label << endl;
    return Tag(text);
}

int main() {
    Tag a(String("x"));
    Tag b(String("yz"));
    cout << (a == b) << endl;
    cout << a + b + a << " " << b << endl;
    cout << named("left", String("l")) + named("right", String("r")) << endl;
    cout << (named(String("first"), String("f")) < named(String("second"), String("s"))) << endl;
    named(String("target"), String("t")) += named(String("operand"), String("o"));
    Tag c = a + Tag(String("!"));
    cout << c << endl;
    return 0;
}
