#!/usr/bin/env bash
# What one test case costs the runner before and after the program's own
# work: the same task of 15 test cases run directly (--no-sandbox) and in
# the sandbox, rounds interleaved, with programs that do almost nothing.
#
#   bench/runner_startup.sh [ROUNDS, default 20] [runner, default build/tools/runner]
#
# Programs: a copy of /usr/bin/true (a binary), and /bin/sh and /usr/bin/perl
# scripts (the example's contestants are Perl scripts). Prints the median and
# the fastest round per test case, in milliseconds.
set -euo pipefail
# shellcheck source=bench-contest.sh
. "$(dirname "$0")/bench-contest.sh"
cd "$(dirname "$0")/.."
rounds=${1:-20}
runner=$(realpath "${2:-build/tools/runner}")
tests=15

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
contest=$work/contest
make_bench_contest "$work" "$tests"

programs=(binary sh perl)
for p in "${programs[@]}"; do
  mkdir -p "$work/$p"
  case $p in
    binary) cp /usr/bin/true "$work/$p/BENCH.exe" ;;
    sh) printf '#!/bin/sh\necho 1\n' >"$work/$p/BENCH.exe" ;;
    perl) printf '#!/usr/bin/perl\nprint "1\\n";\n' >"$work/$p/BENCH.exe" ;;
  esac
  chmod 755 "$work/$p/BENCH.exe"
done

now() { date +%s%N; }
# One round: the runner on all test cases; prints nanoseconds per test case.
round() {
  local dir=$1 t0 t1
  shift
  t0=$(now)
  if ! "$runner" "$@" "$contest" BENCH "$dir" >/dev/null 2>"$work/stderr"; then
    echo "runner_startup: the runner failed:" >&2
    cat "$work/stderr" >&2
    exit 1
  fi
  t1=$(now)
  echo $(((t1 - t0) / tests))
}
# median and fastest of the numbers on standard input, in ms
stats() { sort -n | awk '{ v[NR] = $1 } END { printf "%8.2f %8.2f\n", v[int((NR + 1) / 2)] / 1e6, v[1] / 1e6 }'; }

printf '%-7s %-17s %-17s %8s\n' program 'direct ms' 'sandboxed ms' 'added'
printf '%-7s %8s %8s %8s %8s %8s\n' '' median fastest median fastest median
for p in "${programs[@]}"; do
  : >"$work/direct" && : >"$work/sandboxed"
  round "$work/$p" --no-sandbox >/dev/null # warm the page cache
  for ((r = 0; r < rounds; r++)); do
    round "$work/$p" --no-sandbox >>"$work/direct"
    round "$work/$p" >>"$work/sandboxed"
  done
  read -r dmed dmin < <(stats <"$work/direct")
  read -r smed smin < <(stats <"$work/sandboxed")
  printf '%-7s %8.2f %8.2f %8.2f %8.2f %8.2f\n' "$p" "$dmed" "$dmin" "$smed" "$smin" \
    "$(awk -v a="$smed" -v b="$dmed" 'BEGIN { print a - b }')"
done
echo "($rounds rounds of $tests test cases each; 'added' = sandboxed - direct, medians)"
