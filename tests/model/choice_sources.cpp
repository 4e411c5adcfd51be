// SPDX-License-Identifier: MIT
#include "choice_sources.h"

unsigned SeededChoices::next(unsigned bound) { return static_cast<unsigned>(engine_() % bound); }

unsigned InputChoices::next(unsigned bound) {
    unsigned value = take();
    if (bound > 256) {
        // The first byte is the high one: 1 then 2 gives 258, which a bound of 300 keeps.
        value = value << 8 | take();
    }
    return value % bound;
}

unsigned InputChoices::take() { return exhausted() ? 0 : data_[position_++]; }
