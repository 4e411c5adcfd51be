#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Counts with valgrind's callgrind, which repeats exactly on a busy machine,
# the instructions string_explore executes on a script appending an
# N-character String to an (N-1)-character one, against the same script
# compiled as the body of main: each whole process from start to exit, its
# standard output on /dev/null. For `--raw`, the annotated view and
# `--lifelines`, at N = 8192, 16384 and 32768, with the ratios to the compiled
# program, and the
# instructions each added trace line costs, which stay the same if the cost
# grows linearly with the trace; then the same for a loop of 100000
# iterations that makes and destroys a String in each (loop.script), where
# the interpreter's own cost per step shows.
# Run it from the source folder after `cmake --build --preset bench`; it builds nothing.
set -euo pipefail

bin=${1:-build/bench}
explorer=$bin/explore/string_explore
scripts=$bin/bench/explore
for built in "$explorer" "$scripts/explore_append_32768" "$scripts/explore_loop"; do
    [[ -x $built ]] || { echo "$built is not built: cmake --build --preset bench first" >&2; exit 1; }
done

# Instructions executed by the whole process of the command.
instructions() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
        sed -n 's/.*Collected : //p'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

sizes=(8192 16384 32768)
declare -A count
printf '%6s %8s %12s %12s %6s %12s %6s %12s %6s\n' N lines compiled raw ratio annotated ratio \
    lifelines ratio
for n in "${sizes[@]}"; do
    program=$scripts/explore_append_$n
    script=$scripts/append_$n.script
    cmp -s <("$program") <("$explorer" --raw "$script") ||
        { echo "string_explore --raw $script does not print what $program prints" >&2; exit 1; }
    count[lines,$n]=$("$program" | wc -l)
    count[compiled,$n]=$(instructions "$program")
    count[raw,$n]=$(instructions "$explorer" --raw "$script")
    count[annotated,$n]=$(instructions "$explorer" "$script")
    count[lifelines,$n]=$(instructions "$explorer" --lifelines "$script")
    printf '%6s %8s %12s %12s %6s %12s %6s %12s %6s\n' "$n" "${count[lines,$n]}" \
        "${count[compiled,$n]}" \
        "${count[raw,$n]}" "$(ratio "${count[raw,$n]}" "${count[compiled,$n]}")" \
        "${count[annotated,$n]}" "$(ratio "${count[annotated,$n]}" "${count[compiled,$n]}")" \
        "${count[lifelines,$n]}" "$(ratio "${count[lifelines,$n]}" "${count[compiled,$n]}")"
done

# Linear growth: the same number of instructions for each trace line added.
printf '\ninstructions per added trace line\n%-14s %9s %9s %9s %9s\n' N compiled raw annotated \
    lifelines
for i in 1 2; do
    from=${sizes[i - 1]} to=${sizes[i]}
    lines=$((count[lines,$to] - count[lines,$from]))
    printf '%-14s' "$from to $to"
    for what in compiled raw annotated lifelines; do
        printf ' %9s' "$(ratio $((count[$what,$to] - count[$what,$from])) "$lines")"
    done
    printf '\n'
done

# The interpreter's own cost: a loop of 100000 iterations.
program=$scripts/explore_loop
script=$scripts/loop.script
cmp -s <("$program") <("$explorer" --raw "$script") ||
    { echo "string_explore --raw $script does not print what $program prints" >&2; exit 1; }
compiled=$(instructions "$program")
raw=$(instructions "$explorer" --raw "$script")
annotated=$(instructions "$explorer" "$script")
printf '\n%-28s %12s %12s %6s %12s %6s\n' script compiled raw ratio annotated ratio
printf '%-28s %12s %12s %6s %12s %6s\n' "loop of 100000 (loop.script)" "$compiled" "$raw" \
    "$(ratio "$raw" "$compiled")" "$annotated" "$(ratio "$annotated" "$compiled")"
