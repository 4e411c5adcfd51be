#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Measures with /usr/bin/time the CPU time (user and system) and the peak
# memory (maximum resident set) of string_explore in every view on the
# scripts within its limits that cost it the most, each whole process with
# its standard output on /dev/null, and checks them against the bound
# docs/performance.md states: 1 GiB and 15 s of CPU. Prints a table; exits 1
# if a run exceeds the bound.
#   print_bomb, empty_bomb, empty_run, held, all_limits, all_traced, members, long_name,
#   call_tree, long_declaration, long_call: written by bombs.cmake at build time
#   steps, output, trace, calls, struct_array, doubling, array_loop, struct_copy, big_local: the
#   .script files of this folder
# Run it from the source folder after `cmake --build --preset bench`; it builds nothing.
set -euo pipefail

bin=${1:-build/bench}
explorer=$bin/explore/string_explore
built=$bin/bench/explore
here=$(dirname "$0")
[[ -x $explorer ]] || { echo "$explorer is not built: cmake --build --preset bench first" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "/usr/bin/time is needed (Debian: apt-get install time)" >&2; exit 1; }

max_kib=$((1024 * 1024))
max_cpu=15
scripts=("$built/print_bomb.script" "$built/empty_bomb.script" "$built/empty_run.script"
    "$built/held.script" "$built/all_limits.script" "$built/all_traced.script"
    "$built/members.script" "$built/long_name.script" "$built/call_tree.script"
    "$built/long_declaration.script" "$built/long_call.script"
    "$here/steps.script" "$here/output.script" "$here/trace.script" "$here/calls.script"
    "$here/struct_array.script" "$here/doubling.script" "$here/array_loop.script"
    "$here/struct_copy.script" "$here/big_local.script")
for script in "${scripts[@]}"; do
    [[ -f $script ]] || { echo "$script is missing: cmake --build --preset bench first" >&2; exit 1; }
done

measures=$(mktemp)
trap 'rm -f "$measures"' EXIT
over=0
printf '%-16s %-11s %6s %8s %8s %9s\n' script view status cpu_s wall_s peak_MiB
for script in "${scripts[@]}"; do
    name=$(basename "$script" .script)
    for view in annotated --raw --summary --json --lifelines --compare; do
        case $view in
            annotated) arguments=("$script") ;;
            --compare) arguments=(--compare "$script" "$script") ;;
            *) arguments=("$view" "$script") ;;
        esac
        status=0
        /usr/bin/time -o "$measures" -f '%U %S %e %M' "$explorer" "${arguments[@]}" \
            >/dev/null 2>&1 || status=$?
        # The last line: time writes "Command exited with non-zero status" before it.
        read -r user system wall kib < <(tail -n 1 "$measures")
        cpu=$(awk -v u="$user" -v s="$system" 'BEGIN { printf "%.2f", u + s }')
        mib=$(awk -v k="$kib" 'BEGIN { printf "%.0f", k / 1024 }')
        mark=
        if ((kib > max_kib)) || awk -v c="$cpu" -v m="$max_cpu" 'BEGIN { exit !(c > m) }'; then
            mark='  over the bound'
            over=1
        fi
        printf '%-16s %-11s %6s %8s %8s %9s%s\n' "$name" "$view" "$status" "$cpu" "$wall" "$mib" \
            "$mark"
    done
done
if ((over)); then
    echo "some runs exceed ${max_cpu} s of CPU or $((max_kib / 1024)) MiB" >&2
    exit 1
fi
