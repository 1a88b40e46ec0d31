#!/usr/bin/env bash
# The standings of a large open contest: makes contestants of five tasks of
# 12 test cases and 2 criteria each, with grade files in the checker's layout
# (results, messages of both code pages, times) and each one's EREDMENY.TXT
# written by summary itself, then, for each count of contestants (default
# 10,000 and 100,000, the first that many), times standings writing all five
# formats on one core, the directories given in a --contestants list (no
# command line holds 100,000). Prints the time, peak memory and file sizes,
# and the time per contestant, which stays flat when the work grows linearly.
#
#   bench/standings_bench.sh [COUNT[,COUNT...]] [BIN_DIR] [TOOLS_DIR]
#
# BENCH_CPU names the core (default 0): pick an idle one on a shared machine.
set -euo pipefail
cd "$(dirname "$0")/.."
IFS=, read -r -a counts <<<"${1:-10000,100000}"
n=0
for c in "${counts[@]}"; do
  [[ $c =~ ^[1-9][0-9]*$ ]] || { echo "standings_bench: not a count: $c" >&2; exit 2; }
  [ "$c" -le "$n" ] || n=$c
done
bin=$(realpath "${2:-build/bin}")
tools=$(realpath "${3:-build/tools}")

work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
[ -z "${KEEP:-}" ] || echo "standings_bench: the contest stays in $work (KEEP)" >&2
mkdir "$work/contest" "$work/entries" "$work/out"
tasks=(ELSO MASODIK HARMADIK NEGYEDIK OTODIK)
{
  printf '5\r\n'
  for t in "${tasks[@]}"; do
    printf '%s\r\n1\r\n12\r\n2\r\n' "$t"
    printf '1 1 1 1 2 2 2 2 3 3 3 3\r\n2 2 2 2 2 2 3 3 3 3 4 4\r\n'
  done
} >"$work/contest/verseny.dat"

echo "making $n contestants ..." >&2
for ((c = 1; c <= n; c++)); do printf '%s/entries/c%05d\0' "$work" "$c"; done >"$work/all"
xargs -0 mkdir <"$work/all"
# Results 0 or 1 by a fixed pseudo-random sequence; the messages are the
# checker's own, in 1250 and 852.
awk -v n="$n" -v dir="$work/entries" -v tasks="${tasks[*]}" 'BEGIN {
  split(tasks, name, " ")
  ok = "HELYES"; late = "HIBA: Id\365limit t\372ll\351p\351s"; bad = "HIBA: Hib\240s \201ltet\202s"
  seed = 12345
  for (c = 1; c <= n; c++) {
    d = sprintf("%s/c%05d", dir, c)
    for (t = 1; t <= 5; t++) {
      f = d "/" name[t] ".grd"
      for (k = 1; k <= 2; k++) {
        line = ""
        for (j = 1; j <= 12; j++) {
          seed = (seed * 1103515245 + 12345) % 2147483648
          r[k, j] = int(seed / 65536) % 3 > 0
          line = line sprintf("%3d", r[k, j])
        }
        printf "%s\r\n", line > f
      }
      for (j = 1; j <= 12; j++)
        for (k = 1; k <= 2; k++)
          printf "%2d.%1d %s\r\n", j, k, r[k, j] ? ok : (k == 1 ? late : bad) > f
      for (j = 1; j <= 12; j++) printf "%d ", (c + j) % 40 > f
      printf "\r\n" > f
      close(f)
    }
  }
}'
echo "writing each report with summary ..." >&2
xargs -0 -P "$(nproc)" -n 50 <"$work/all" sh -c 'for d; do (cd "$d" && "$0" ../../contest >/dev/null); done' \
    "$bin/summary"

run() {
  taskset -c "${BENCH_CPU:-0}" /usr/bin/time -f '%e %M' -o "$work/time" "$tools/standings" "$@" \
    --contestants "$work/list" -0 "$work/contest" 2>"$work/err"
}
all=(--text "$work/out/standings.txt" --csv "$work/out/standings.csv"
  --csv-detail "$work/out/standings-detail.csv" --json "$work/out/standings.json"
  --html "$work/out/standings.html")
for k in "${counts[@]}"; do
  head -z -n "$k" "$work/all" >"$work/list"
  # Best of three, after one run that fills the page cache.
  run "${all[@]}"
  best=
  for _ in 1 2 3; do
    run "${all[@]}"
    read -r seconds kib <"$work/time"
    if [ -z "$best" ] || awk -v a="$seconds" -v b="$best" 'BEGIN { exit !(a < b) }'; then
      best=$seconds peak=$kib
    fi
  done
  if [ -s "$work/err" ]; then cat "$work/err" >&2; fi
  run --text "$work/out/standings.txt"
  read -r text_seconds text_kib <"$work/time"
  ranked=$(awk 'NR > 1 && $1 != "-" && NF > 2' "$work/out/standings.txt" | grep -c '^ *[0-9]' || true)
  echo "standings, $k contestants x 5 tasks (12 test cases x 2 criteria), one core:"
  echo "  all five formats: $best s ($(awk -v s="$best" -v k="$k" 'BEGIN { printf "%.0f", s * 1e6 / k }') us a contestant)," \
    "peak memory $((peak / 1024)) MiB, $ranked ranked"
  echo "  the text table alone: $text_seconds s, peak memory $((text_kib / 1024)) MiB"
  for f in "$work"/out/*; do
    printf '  %-22s %8d KiB\n' "$(basename "$f")" "$(($(stat -c %s "$f") / 1024))"
  done
done
