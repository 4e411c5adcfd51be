// SPDX-License-Identifier: MIT
// A function of the consumer's own shared library, built with a String inside.

#ifndef TRACED_STRING_CONSUMER_GREETING_H
#define TRACED_STRING_CONSUMER_GREETING_H

// The number of characters of "hello, world", counted by a String.
unsigned short greetingLength();

#endif  // TRACED_STRING_CONSUMER_GREETING_H
