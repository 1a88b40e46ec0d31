#!/usr/bin/env bash
# What the runner's box costs per test case beyond the program's own CPU
# time, beside the program run directly and in a bare bwrap with the same
# namespaces, all in one run, interleaved; and a whole contest graded with
# grade-all --run at -j1 against its programs' own CPU time.
#
#   bench/runner_cost.sh [ROUNDS, default 5] [GAP_MS, default 200] [CHECKOUT, default .]
#
# CHECKOUT: a built checkout whose runner and drivers to time (another
# version's, to compare). BENCH_RUNNER_OPTIONS: options for the runner's
# own rows (--cgroups=v2, say, for a v2 hierarchy alone).
#
# Programs: one that computes for 0.2 s of CPU time (a running program) and
# /usr/bin/true (a no-op), each on a task of 10 test cases, GAP_MS apart (a
# contest's test cases are rarely back to back: the checker, the other
# contestants). Per test case it prints the median wall time and what it
# adds to the direct run. Needs root (the runner's box users and control
# groups) and bubblewrap.
set -euo pipefail
# shellcheck source=bench-contest.sh
. "$(dirname "$0")/bench-contest.sh"
cd "$(dirname "$0")/.."
rounds=${1:-5}
gap_ms=${2:-200}

checkout=$(realpath "${3:-.}")
read -ra runner_options <<<"${BENCH_RUNNER_OPTIONS:-}"
tools=$checkout/build/tools
runner=$tools/runner
tests=10
[ "$(id -u)" -eq 0 ] || {
  echo "runner_cost: needs root for the runner's box" >&2
  exit 2
}
[ -x "$runner" ] || {
  echo "runner_cost: no $runner (build first)" >&2
  exit 2
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
contest=$work/contest
make_bench_contest "$work" "$tests"

# A program that computes until its own CPU clock shows 0.2 s.
cat >"$work/spin.c" <<'EOF'
#include <stdio.h>
#include <time.h>
int main(void) {
  struct timespec t;
  do clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  while (t.tv_sec == 0 && t.tv_nsec < 200000000);
  puts("1");
  return 0;
}
EOF
for p in running noop; do mkdir -p "$work/$p"; done
cc -O2 -o "$work/running/BENCH.exe" "$work/spin.c"
cp /usr/bin/true "$work/noop/BENCH.exe"
chmod 755 "$work"/*/BENCH.exe

now() { date +%s%N; }
sleep_gap() { sleep "$(awk -v g="$gap_ms" 'BEGIN { printf "%.3f", g / 1000 }')"; }
# Nanoseconds of each test case, one a line: the program started directly,
# in a bare bwrap of the box's namespaces, or by the runner (one call for
# the task, the gap left before each test case by its --stamp).
direct() {
  local t t0
  for ((t = 0; t < tests; t++)); do
    sleep_gap
    t0=$(now)
    "$1/BENCH.exe" <"$contest/BENCH.be1" >/dev/null
    echo $(($(now) - t0))
  done
}
links=()
for l in /bin /lib /lib64; do
  if [ -L "$l" ]; then links+=(--symlink "$(readlink "$l")" "$l"); elif [ -d "$l" ]; then links+=(--ro-bind "$l" "$l"); fi
done
bare() {
  local t t0
  for ((t = 0; t < tests; t++)); do
    sleep_gap
    t0=$(now)
    bwrap --unshare-all --unshare-user --disable-userns --die-with-parent --new-session \
      --ro-bind /usr /usr "${links[@]}" --proc /proc --dev /dev --tmpfs /box \
      --ro-bind "$1/BENCH.exe" /prog/BENCH.exe --chdir /box \
      /prog/BENCH.exe <"$contest/BENCH.be1" >/dev/null
    echo $(($(now) - t0))
  done
}
# The runner's own per test case: its whole call less the gaps, over the test cases.
boxed() {
  local t0 t1
  printf '#!/bin/sh\nsleep %s\n' "$(awk -v g="$gap_ms" 'BEGIN { printf "%.3f", g / 1000 }')" >"$work/gap"
  chmod 755 "$work/gap"
  t0=$(now)
  "$runner" "${runner_options[@]}" --stamp "$work/gap" "$contest" BENCH "$1" >/dev/null 2>"$work/stderr" || {
    cat "$work/stderr" >&2
    exit 1
  }
  t1=$(now)
  # The gap itself, as the same sleep costs when timed alone.
  local g0 g1
  g0=$(now)
  for ((t = 0; t < tests; t++)); do "$work/gap" - 1; done
  g1=$(now)
  echo $(((t1 - t0 - (g1 - g0)) / tests))
}
median() { sort -n | awk '{ v[NR] = $1 } END { printf "%.2f", v[int((NR + 1) / 2)] / 1e6 }'; }

printf '%-8s %10s %10s %10s %12s %12s\n' program 'direct ms' 'bwrap ms' 'runner ms' 'bwrap adds' 'runner adds'
for p in running noop; do
  : >"$work/d" && : >"$work/b" && : >"$work/r"
  for ((r = 0; r < rounds; r++)); do
    direct "$work/$p" >>"$work/d"
    bare "$work/$p" >>"$work/b"
    boxed "$work/$p" >>"$work/r"
  done
  d=$(median <"$work/d") b=$(median <"$work/b") x=$(median <"$work/r")
  printf '%-8s %10s %10s %10s %12.2f %12.2f\n' "$p" "$d" "$b" "$x" \
    "$(awk -v a="$b" -v c="$d" 'BEGIN { print a - c }')" "$(awk -v a="$x" -v c="$d" 'BEGIN { print a - c }')"
done
echo "($rounds rounds of $tests test cases, ${gap_ms} ms apart; medians per test case)"

# A whole contest: the example's contestants, each program made one that
# computes 0.2 s a test case, graded with grade-all --run -j1.
mkdir -p "$work/example"
cp -R examples/contest "$work/example/"
# With the jury's program its settings name, built beside bin.
cp "$checkout/build/examples/jury"/* "$work/example/contest/"
ncont=0
for dir in examples/contestants/*/; do
  name=$(basename "$dir")
  mkdir -p "$work/example/entries/$name"
  for exe in "$dir"*.exe; do cp "$work/running/BENCH.exe" "$work/example/entries/$name/$(basename "$exe")"; done
  ncont=$((ncont + 1))
done
t0=$(now)
"$checkout/tools/drivers/grade-all" -j 1 --run --screen "$work/screen" --tools "$tools" --bin "$checkout/build/bin" \
  --install "$checkout/build/bin/checker" "$work/example/contest" \
  "$work/example/entries/"*/ >/dev/null 2>"$work/stderr" || {
  cat "$work/stderr" >&2
  exit 1
}
t1=$(now)
cpu=$(cat "$work/example/entries/"*/*.run | awk -F'"cpu_s": ' '{ split($2, a, ","); s += a[1] } END { print s }')
awk -v w="$(((t1 - t0) / 1000000))" -v c="$cpu" -v n="$ncont" 'BEGIN {
  printf "contest (%d contestants, grade-all --run -j1): %.2f s wall, %.2f s of the programs'"'"' CPU: %.2f x\n", n, w / 1000, c, w / 1000 / c }'
