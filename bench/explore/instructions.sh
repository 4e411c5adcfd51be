#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Counts with valgrind's callgrind, which repeats exactly on a busy machine,
# the instructions string_explore executes on each script of this folder
# against the same script compiled (explore_NAME, built by CMakeLists.txt):
# each whole process from start to exit, its standard output on /dev/null.
# Each explorer's `--raw` output is first compared byte for byte with its
# program's; the script fails if one differs, or if the explorer refuses a
# script or a view.
#   append_N        an N-character String appended to an (N-1)-character one,
#                   N = 8192, 16384, 32768: --raw, annotated, --lifelines
#   loop            a String made and destroyed in each of 100000 iterations:
#                   --raw, annotated, --json
#   scalar_loop     int arithmetic on 300000 iterations, no String
#   reference_call  150000 calls taking a String by const reference
#   value_call      150000 calls taking a String by value
#   pair_copy       a struct of two Strings copied 100000 times
#   recursion       fib(20), a String made in each of its 21891 calls
#   class_copy      a class of two private Strings copied 100000 times
#   member_call     150000 calls of a member function taking a String by
#                   const reference
#                   (these seven: --raw and annotated)
# Each ratio is printed with the bound the explorer is held to, where it has
# one, and whether it holds; a bound that does not hold is reported, not
# failed, as this is a measurement. Then, for the append, the instructions each
# added trace line costs, which stay the same if the cost grows linearly with
# the trace. string_demo against its floor is in ../instructions.sh.
# Run it from the source folder after `cmake --build --preset bench`; it builds nothing.
set -euo pipefail

bin=${1:-build/bench}
explorer=$bin/explore/string_explore
scripts=$bin/bench/explore
here=$(dirname "$0")
whole_programs=(scalar_loop reference_call value_call pair_copy recursion class_copy member_call)
for built in "$explorer" "$scripts/explore_append_32768" "$scripts/explore_loop" \
    "${whole_programs[@]/#/$scripts/explore_}"; do
    [[ -x $built ]] || { echo "$built is not built: cmake --build --preset bench first" >&2; exit 1; }
done

# Instructions executed by the whole process of the command, which must succeed.
instructions() {
    local report collected status=0
    report=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null) ||
        status=$?
    ((status == 0)) || { echo "$* exits with status $status" >&2; exit 1; }
    collected=$(sed -n 's/.*Collected : //p' <<<"$report")
    [[ -n $collected ]] || { echo "callgrind counted nothing for $*" >&2; exit 1; }
    echo "$collected"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

# Fails unless the explorer's --raw output of SCRIPT is the output of PROGRAM.
check_same_output() {
    local program=$1 script=$2
    cmp -s <("$program") <("$explorer" --raw "$script") ||
        { echo "string_explore --raw $script does not print what $program prints" >&2; exit 1; }
}

format='%-15s %11s %-11s %12s %13s %7s %6s %6s\n'
held=0 bounded=0
declare -A count

# Measures NAME (its program and its script) in each view of VIEW:BOUND, a
# bound of - for none, and prints a row for each, keeping the counts.
measure() {
    local name=$1 program=$2 script=$3
    shift 3
    check_same_output "$program" "$script"
    count[lines,$name]=$("$program" | wc -l)
    count[compiled,$name]=$(instructions "$program")
    local entry view bound explored value holds
    local -a arguments
    for entry in "$@"; do
        view=${entry%:*} bound=${entry##*:}
        if [[ $view == annotated ]]; then arguments=("$script"); else arguments=("$view" "$script"); fi
        explored=$(instructions "$explorer" "${arguments[@]}")
        count[$view,$name]=$explored
        value=$(ratio "$explored" "${count[compiled,$name]}")
        holds=
        if [[ $bound != - ]]; then
            bounded=$((bounded + 1))
            if awk -v r="$value" -v b="$bound" 'BEGIN { exit !(r <= b) }'; then
                holds=yes held=$((held + 1))
            else
                holds=no
            fi
        fi
        # shellcheck disable=SC2059
        printf "$format" "$name" "${count[lines,$name]}" "$view" "${count[compiled,$name]}" \
            "$explored" "$value" "$bound" "$holds"
    done
}

# shellcheck disable=SC2059
printf "$format" script lines view compiled explorer ratio bound holds
sizes=(8192 16384 32768)
# The bounds are the largest append's; the smaller ones show how the cost grows.
for n in "${sizes[@]:0:2}"; do
    measure "append_$n" "$scripts/explore_append_$n" "$scripts/append_$n.script" \
        --raw:- annotated:- --lifelines:-
done
measure append_32768 "$scripts/explore_append_32768" "$scripts/append_32768.script" \
    --raw:0.7 annotated:1.5 --lifelines:2
measure loop "$scripts/explore_loop" "$scripts/loop.script" --raw:1.1 annotated:1.5 --json:10
measure scalar_loop "$scripts/explore_scalar_loop" "$here/scalar_loop.script" --raw:12 annotated:-
measure reference_call "$scripts/explore_reference_call" "$here/reference_call.script" \
    --raw:20 annotated:-
measure value_call "$scripts/explore_value_call" "$here/value_call.script" \
    --raw:1.5 annotated:-
measure pair_copy "$scripts/explore_pair_copy" "$here/pair_copy.script" --raw:1.5 annotated:-
measure recursion "$scripts/explore_recursion" "$here/recursion.script" --raw:2.5 annotated:-
measure class_copy "$scripts/explore_class_copy" "$here/class_copy.script" --raw:1.5 annotated:-
measure member_call "$scripts/explore_member_call" "$here/member_call.script" \
    --raw:20 annotated:-
printf '\n%d of the %d ratios with a bound hold it\n' "$held" "$bounded"

# Linear growth: the same number of instructions for each trace line added.
printf '\ninstructions per added trace line of the append\n%-14s %9s %9s %9s %9s\n' N compiled \
    raw annotated lifelines
for i in 1 2; do
    from=append_${sizes[i - 1]} to=append_${sizes[i]}
    lines=$((count[lines,$to] - count[lines,$from]))
    printf '%-14s' "${sizes[i - 1]} to ${sizes[i]}"
    for what in compiled --raw annotated --lifelines; do
        printf ' %9s' "$(ratio $((count[$what,$to] - count[$what,$from])) "$lines")"
    done
    printf '\n'
done
