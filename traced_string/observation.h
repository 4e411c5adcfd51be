// SPDX-License-Identifier: MIT
// Observing the trace lines of the explorer's own copy of the String library.
//
// The explorer builds String.cpp a second time, as traced_string_observed,
// with TRACED_STRING_OBSERVED defined: that copy tells an observer about each
// trace line it writes, with the String it acted on. The shipped library is
// built without it and has neither the observer nor these functions, so that
// its object code, and what a trace costs, stay exactly as they are. A program
// links one copy or the other, never both. This header is not installed.

#ifndef TRACED_STRING_OBSERVATION_H
#define TRACED_STRING_OBSERVATION_H

#include <traced_string/String.h>

namespace traced_string {

// What is told of each trace line.
class TraceObserver {
public:
    // Called just after `string`'s `operation` has written its trace line, in
    // the order the lines are written. For a constructor, `string` is not yet
    // constructed, and for the destructor it is about to release its buffer:
    // only its address may be used then. An exception it throws leaves the
    // operation as a failed allocation there would.
    virtual void traced(String::Operation operation, const String& string) = 0;

    virtual ~TraceObserver() = default;

protected:
    TraceObserver() = default;
    TraceObserver(const TraceObserver&) = default;
    TraceObserver& operator=(const TraceObserver&) = default;
    TraceObserver(TraceObserver&&) = default;
    TraceObserver& operator=(TraceObserver&&) = default;
};

// Makes `observer` the one told of every trace line from now on, or none for
// null, and returns the one told until now. Writes nothing. Not thread-safe:
// the observer is one for the whole program.
TraceObserver* observeTraces(TraceObserver* observer);

}  // namespace traced_string

#endif  // TRACED_STRING_OBSERVATION_H
