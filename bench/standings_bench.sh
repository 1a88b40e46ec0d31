#!/usr/bin/env bash
# The standings of a large open contest: makes contestants of five tasks of
# 12 test cases and 2 criteria each, with grade files in the checker's layout
# (results, messages of both code pages, times) and each one's EREDMENY.TXT
# written by summary itself, and a few odd ones (names to escape, a missing
# and a cut grade file, a message of no known check, run records), then, for
# each count of contestants (default 10,000 and 100,000, the first that many,
# and the odd ones), times standings writing all five formats, the
# directories given in a --contestants list (no command line holds 100,000).
# Prints the time, peak memory and file sizes, and the time per contestant,
# which stays flat when the work grows linearly.
#
#   bench/standings_bench.sh [COUNT[,COUNT...]] [BIN_DIR] [TOOLS_DIR] [OLD_TOOLS_DIR]
#
# With OLD_TOOLS_DIR (an earlier build's tools, standings among them) its
# standings runs too, timed alike, and every output of the two must be the
# same bytes (cmp): the bench fails otherwise.
# BENCH_CPUS names the cores it may use, as taskset -c takes them (default
# all of them).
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
old=
if [ -n "${4:-}" ]; then old=$(realpath "$4"); fi
cpus=${BENCH_CPUS:-0-$(($(nproc) - 1))}

work=$(mktemp -d -t standings-bench.XXXXXX)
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

# The odd ones, each a copy of the first with one thing changed, so that the
# old and the new standings are compared on every kind of cell and note.
odd() {
  local d=$work/entries/$1
  cp -r "$work/entries/c00001" "$d"
  printf '%s\0' "$d" >>"$work/odd"
}
: >"$work/odd"
odd $'<b>&"\'odd'
odd $'bytes-\xb5\xe1'
odd missing && rm "$work/entries/missing/MASODIK.grd" "$work/entries/missing/EREDMENY.TXT"
odd cut && head -c 200 "$work/entries/c00001/ELSO.grd" >"$work/entries/cut/ELSO.grd"
rm "$work/entries/cut/EREDMENY.TXT"
odd unknown
sed -i 's/ 2\.2 .*/ 2.2 HIBA: \x8a\x9a <\&> "m"\r/' "$work/entries/unknown/HARMADIK.grd"
(cd "$work/entries/unknown" && "$bin/summary" ../../contest >/dev/null)
odd runs
for t in 1 2 3 4 5 6 7 8 9 10 11 12; do
  s=$(echo "OK RE SG TO ML OL XX OK OK RE OK TO" | cut -d' ' -f"$t")
  printf '{"test": %d, "suffix": "%d", "status": "%s", "exitcode": 0, "signal": null, "cpu_s": 0.%03d, "wall_s": 0.5, "max_rss_kib": 2048, "output_bytes": 12, "ticks": %d, "run_flag": 0, "sandbox": true, "message": "<%d> & \\"q\\""}\n' \
    "$t" "$((t % 10))" "$s" "$t" "$t" "$t"
done >"$work/entries/runs/OTODIK.run"

# run TOOLS_DIR OUT_DIR [FORMAT...]: exit code 0, or 1 when a report
# disagrees (none here).
run() {
  local dir=$1 out=$2
  shift 2
  local all=(--text "$out/standings.txt" --csv "$out/standings.csv"
    --csv-detail "$out/standings-detail.csv" --json "$out/standings.json"
    --html "$out/standings.html")
  [ $# -gt 0 ] || set -- "${all[@]}"
  taskset -c "$cpus" /usr/bin/time -f '%e %M' -o "$work/time" "$dir/standings" "$@" \
    --contestants "$work/list" -0 "$work/contest" 2>"$work/err" || {
    cat "$work/err" >&2
    exit 1
  }
}
# best TOOLS_DIR OUT_DIR: the best of three, after one run that fills the
# page cache, in $best and $peak.
best() {
  run "$1" "$2"
  best=
  for _ in 1 2 3; do
    run "$1" "$2"
    read -r seconds kib <"$work/time"
    if [ -z "$best" ] || awk -v a="$seconds" -v b="$best" 'BEGIN { exit !(a < b) }'; then
      best=$seconds peak=$kib
    fi
  done
}
per() { awk -v s="$1" -v k="$2" 'BEGIN { printf "%.0f", s * 1e6 / k }'; }
mkdir "$work/old"
for k in "${counts[@]}"; do
  { head -z -n "$k" "$work/all"; cat "$work/odd"; } >"$work/list"
  best "$tools" "$work/out"
  run "$tools" "$work/out" --text "$work/out/standings.txt"
  read -r text_seconds text_kib <"$work/time"
  ranked=$(awk 'NR > 1 && $1 != "-" && NF > 2' "$work/out/standings.txt" | grep -c '^ *[0-9]' || true)
  echo "standings, $k contestants (and $(tr -cd '\0' <"$work/odd" | wc -c) odd ones) x 5 tasks" \
    "(12 test cases x 2 criteria), on cores $cpus:"
  echo "  all five formats: $best s ($(per "$best" "$k") us a contestant)," \
    "peak memory $((peak / 1024)) MiB, $ranked ranked"
  echo "  the text table alone: $text_seconds s, peak memory $((text_kib / 1024)) MiB"
  for f in "$work"/out/*; do
    printf '  %-22s %8d KiB\n' "$(basename "$f")" "$(($(stat -c %s "$f") / 1024))"
  done
  [ -n "$old" ] || continue
  new_best=$best new_peak=$peak
  best "$old" "$work/old"
  echo "  the old standings: $best s ($(per "$best" "$k") us a contestant), peak memory" \
    "$((peak / 1024)) MiB; the new one is $(awk -v a="$best" -v b="$new_best" 'BEGIN { printf "%.1f", a / b }')" \
    "times as fast, in $((new_peak / 1024)) MiB"
  for f in "$work"/out/*; do
    cmp "$f" "$work/old/$(basename "$f")" || {
      echo "standings_bench: the new $(basename "$f") differs from the old one's" >&2
      exit 1
    }
  done
  echo "  every output the same bytes as the old standings' (cmp)"
done
