// SPDX-License-Identifier: MIT
// The demonstration's whole output printed from one literal: what printing
// those lines costs with no String at all, to compare string_demo with. The
// literal is the recorded output in tests/data/, made into a header at build
// time, so it follows the recording.

#include <iostream>

#include "demo_output_literal.h"

int main() {
    std::cout << kDemoOutput;
    return 0;
}
