#!/usr/bin/env bash
# What building a contestant's program costs in the runner's box beside
# calling the compiler directly: COUNT contestants, each with the same small
# C++ solution (tests/compile/sources/hello.cpp), built with `grading
# compile` (the compiler in a box of its own, the record, the copy out) and
# with a plain g++ call of the same command, one at a time and JOBS at once.
#
#   bench/compile_cost.sh [COUNT, default 24] [JOBS, default the cores]
#
# Needs root (the box's users and control groups) and bubblewrap. Prints the
# wall time per contestant, in milliseconds, for each of the four; the
# direct and the boxed rounds are interleaved, the best of three kept.
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-24}
jobs=${2:-$(nproc)}
grading=tools/drivers/grading
[ -x build/tools/compiler ] || { echo "compile_cost: build first (cmake --build --preset release)" >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "compile_cost: needs root for the compiler's box" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/contest"
printf '1\r\nBENCH\r\n1\r\n1\r\n1\r\n1\r\n' >"$work/contest/verseny.dat"
dirs=()
for ((i = 1; i <= count; i++)); do
  d=$work/c$i
  mkdir -p "$d"
  cp tests/compile/sources/hello.cpp "$d/BENCH.cpp"
  dirs+=("$d")
done

now() { date +%s%N; }
clean() { rm -f "$work"/c*/BENCH.exe "$work"/c*/BENCH.compile; }
# The command of the installed table, as the compiler runs it in the box.
direct_one() { /usr/bin/g++ -std=c++20 -O2 -o "$1/BENCH.exe" "$1/BENCH.cpp"; }
export -f direct_one
# ROUND KIND JOBS: nanoseconds per contestant.
round() {
  local t0 t1
  clean
  t0=$(now)
  case $1 in
    direct) printf '%s\0' "${dirs[@]}" | xargs -0 -P "$2" -I{} bash -c 'direct_one "$1"' _ {} ;;
    box) "$grading" compile -j "$2" "$work/contest" "${dirs[@]}" >/dev/null 2>"$work/err" ||
      { cat "$work/err" >&2; exit 1; } ;;
  esac
  t1=$(now)
  [ "$(find "$work" -name BENCH.exe | wc -l)" -eq "$count" ] || { echo "compile_cost: not every program was built" >&2; exit 1; }
  echo $(((t1 - t0) / count))
}
best() { sort -n | head -1 | awk '{ printf "%8.1f", $1 / 1e6 }'; }

round direct 1 >/dev/null # the compiler's files into the page cache
printf '%-10s %10s %10s %10s\n' jobs 'direct ms' 'boxed ms' 'added ms'
for j in 1 "$jobs"; do
  : >"$work/direct" && : >"$work/box"
  for _ in 1 2 3; do
    round direct "$j" >>"$work/direct"
    round box "$j" >>"$work/box"
  done
  d=$(best <"$work/direct")
  b=$(best <"$work/box")
  printf '%-10s %10s %10s %10.1f\n' "-j $j" "$d" "$b" "$(awk -v a="$b" -v b="$d" 'BEGIN { print a - b }')"
done
echo "($count contestants, one small C++ source each; wall time per contestant, best of 3 rounds)"
