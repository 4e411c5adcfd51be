#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Counts instructions with valgrind's callgrind, which repeats exactly on a busy
# machine, and prints them with their ratios:
#   - an append of an N-character String to an (N-1)-character one against the
#     same trace bytes written line by line through std::cout, for each sink;
#   - string_demo against a program printing the same 25 lines from one literal.
# Run it from the source folder after `cmake --build --preset bench`.
set -euo pipefail

bin=${1:-build/bench}
cost=$bin/bench/trace_cost

# Instructions executed by the command, or only inside functions matching TOGGLE.
instructions() {
    local toggle=$1
    shift
    valgrind --tool=callgrind --callgrind-out-file=/dev/null ${toggle:+--toggle-collect="$toggle"} \
        "$@" 2>&1 >/dev/null | sed -n 's/.*Collected : //p'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

printf '%-8s %6s %14s %14s %7s\n' sink N append lines ratio
for sink in null devnull stdout; do
    for n in 8192 16384 32768; do
        append=$(instructions '*measuredAppend*' "$cost" append "$n" "$sink")
        lines=$(instructions '*measuredLines*' "$cost" lines "$n" "$sink")
        printf '%-8s %6s %14s %14s %7s\n' "$sink" "$n" "$append" "$lines" "$(ratio "$append" "$lines")"
    done
done

cmp -s <("$bin/bench/demo_literal") <("$bin/demo/string_demo") ||
    { echo "demo_literal does not print what string_demo prints" >&2; exit 1; }
demo=$(instructions '' "$bin/demo/string_demo")
literal=$(instructions '' "$bin/bench/demo_literal")
printf '\nstring_demo %s, demo_literal %s, ratio %s\n' "$demo" "$literal" "$(ratio "$demo" "$literal")"
