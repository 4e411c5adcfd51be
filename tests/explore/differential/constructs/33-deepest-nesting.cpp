// SPDX-License-Identifier: MIT
// The deepest nesting string_explore accepts: main's block and 99 nested
// blocks, and in the innermost an expression 100 levels deep (each operator
// and each pair of parentheses is a level), in braces, parentheses and
// brackets. Both compilers must accept it too: clang refuses more than 256
// brackets of one kind open at once.
#include <traced_string/String.h>

#include <iostream>

struct Inner {
    String name;
};

struct Outer {
    Inner inner;
};

// clang-format off
int main() {
    {{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{
    Outer o = {{String("x")}};
    std::cout << o.inner.name[(((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((0)))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))] << std::endl;
    }}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}
    return 0;
}
// clang-format on
