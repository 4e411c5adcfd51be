// SPDX-License-Identifier: MIT
// The lowering: a checked Script becomes a Program, each function a flat
// list of instructions over the cells of its frame (instructions.h).

#ifndef TRACED_STRING_EXPLORE_LOWERING_H
#define TRACED_STRING_EXPLORE_LOWERING_H

#include <explore/front/syntax.h>
#include <explore/run/instructions.h>
#include <explore/vocabulary.h>

#include <cstdint>
#include <stdexcept>

namespace explore {

// Raised for a checked script the lowering cannot take: a fault of the
// explorer's own, as the checker refuses what the subset leaves out.
class NotLowered : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// Lowers `script` for `options`' order, with the instructions its runs'
// records and attribution need only where `options` asks for them.
Program lower(const Script& script, const Options& options);

}  // namespace explore

#endif  // TRACED_STRING_EXPLORE_LOWERING_H
