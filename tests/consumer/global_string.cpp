// SPDX-License-Identifier: MIT
// Strings built before main and destroyed after it, in a file that does not
// include <iostream>: the library sets std::cout up for them.

#include <traced_string/String.h>

String g("global");
thread_local String t("thread");

int main() { return g.getLength() == 6 && t.getLength() == 6 ? 0 : 1; }
