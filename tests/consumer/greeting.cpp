// SPDX-License-Identifier: MIT
#include "greeting.h"

#include <traced_string/String.h>

// Joins two texts in a local String: 5 + 7 = 12.
unsigned short greetingLength() {
    String greeting("hello");
    greeting += ", world";
    return greeting.getLength();
}
