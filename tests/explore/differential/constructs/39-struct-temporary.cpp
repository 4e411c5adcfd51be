// SPDX-License-Identifier: MIT
// Point{...}: a temporary struct, its members initialised from the braces as
// a declared Point's would be, the rest value-initialised. It initialises a
// Point or a by-value parameter directly, without a copy; passed to a const
// Point& it dies at the end of the call's full expression, and bound to a
// const Point& it lives as long as the reference.
#include <traced_string/String.h>

#include <iostream>

struct Point {
    String name;
    int x;
    int y;
};

void show(const Point& p) { std::cout << p.name << p.x << p.y << std::endl; }

Point moved(Point p) {
    p.x++;
    return p;
}

int main() {
    Point origin = Point{"O", 0, 0};
    show(Point{"A", 1, 2});
    show(moved(Point{"B", 3, 4}));
    const Point& kept = Point{"D", 7, 8};
    std::cout << "kept" << std::endl;
    show(kept);
    show(origin);
    Point blank = Point{};
    show(blank);
    return 0;
}
