// A struct of Strings is copied member by member. The copy the compiler gives
// Person copy-constructs name, then city; its assignment assigns name, then
// city; the int is copied without a trace. At the end of main the structs are
// destroyed, the last declared first, each one's members in reverse order.
#include <traced_string/String.h>

#include <iostream>

struct Person {
    String name;
    String city;
    int age;
};

int main() {
    Person p{"Ann", "Oslo", 30};
    Person q = p;
    Person r{"Bob", "Rome", 40};
    r = p;
    std::cout << q.name << " " << r.city << " " << r.age << std::endl;
    return 0;
}
