#!/bin/sh
# SPDX-License-Identifier: MIT
# Lists the names declared directly in namespace std (with its inline
# namespaces) after including <traced_string/String.h>, <iostream>, <ostream>,
# <string> and <utility> (the headers a script may include),
# sorted, one a line, without names that begin with an underscore, as seen by
# the compiler $CXX (g++ or clang++; default g++).
# Usage: standard_names.sh INCLUDE_FLAGS... > names.txt
#   e.g. standard_names.sh -I. -Ibuild/default/include -DTRACED_STRING_STATIC_DEFINE
# Candidates: clang's AST (-ast-dump=json) of the includes, and clang's AST
# of $CXX's preprocessed output of them (so that declarations only $CXX's
# predefined macros enable are seen); then each candidate is kept only if
# "using std::NAME;" compiles with $CXX.
set -eu
CXX=${CXX:-g++}
case "$CXX" in *clang*) limit=-ferror-limit=0 ;; *) limit=-fmax-errors=0 ;; esac
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf "#include <traced_string/String.h>\n#include <iostream>\n#include <ostream>\n#include <string>\n#include <utility>\n" > "$work/in.cpp"
clang++ -std=c++17 "$@" -fsyntax-only -Xclang -ast-dump=json "$work/in.cpp" \
    | python3 "$here/standard_names.py" > "$work/a.txt"
"$CXX" -std=c++17 "$@" -E "$work/in.cpp" > "$work/in.ii"
{ clang++ -std=c++17 -x c++ -fsyntax-only -Xclang -ast-dump=json "$work/in.ii" 2>/dev/null || true; } \
    | python3 "$here/standard_names.py" > "$work/b.txt"
sort -u "$work/a.txt" "$work/b.txt" > "$work/candidates.txt"
{ cat "$work/in.cpp"; echo 'namespace probe {'; sed 's/.*/using std::&;/' "$work/candidates.txt"; echo '}'; } > "$work/probe.cpp"
# Line 7 of probe.cpp holds the first candidate.
"$CXX" -std=c++17 "$@" -fsyntax-only $limit "$work/probe.cpp" 2>&1 >/dev/null \
    | sed -n 's/^[^:]*probe\.cpp:\([0-9][0-9]*\):[0-9]*: error:.*/\1/p' | sort -un > "$work/bad.txt" || true
awk -v bad="$(tr '\n' ' ' < "$work/bad.txt")" \
    'BEGIN { n = split(bad, lines, " "); for (i = 1; i <= n; i++) drop[lines[i] - 6] = 1 }
     !(NR in drop)' "$work/candidates.txt"
