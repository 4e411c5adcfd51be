// SPDX-License-Identifier: MIT
// An array of structs, each initialised from its own braces: the members are
// built element by element, and destroyed in reverse, the last element's
// members first.
#include <traced_string/String.h>

#include <iostream>

struct Item {
    String label;
    int price;
};

int main() {
    Item items[2] = {{"pen", 2}, {"ink", 5}};
    int total = 0;
    for (int i = 0; i < 2; ++i) {
        total += items[i].price;
        items[i].label += "!";
    }
    Item cheaper = items[0];
    std::cout << cheaper.label << " " << items[1].label << " " << total << std::endl;
}
