#!/usr/bin/env bash
# What the driver costs per contestant beside the programs it runs: grades
# copies of the example's contestants once with grade-all -j 1 and once with
# the bare program calls alone (each task's checker, then summary, in the
# contestant's directory), and prints both per contestant.
#
#   bench/driver_cost.sh [copies of the six contestants, default 20] [BIN_DIR] [TOOLS_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
copies=${1:-20}
bin=$(realpath "${2:-build/bin}")
tools=$(realpath "${3:-build/tools}")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The contest with the jury's program its settings name, built beside bin.
cp -R examples/contest "$work/contest"
cp "${bin%/*}/examples/jury"/* "$work/contest/"
mkdir "$work/entries"
for ((i = 0; i < copies; i++)); do
  for d in examples/contestants/*/; do
    cp -R "$d" "$work/entries/$(basename "$d")$i"
  done
done
n=$(find "$work/entries" -mindepth 1 -maxdepth 1 | wc -l)
mapfile -t tasks < <(tr -d '\r' <"$work/contest/verseny.dat" | awk 'NR == 1 { n = $1; at = 2 }
  NR == at && n > 0 { print; name = NR } NR == name + 3 { at = NR + $1 + 1; n-- }')
# Each task's kind of check under its name, as grade-all --install puts it.
tools/drivers/grade-all --bin "$bin" --tools "$tools" --install "$bin/checker" "$work/contest" 2>/dev/null

now() { date +%s%N; }
ms() { awk -v ns="$1" -v n="$n" 'BEGIN { printf "%6.1f ms", ns / 1e6 / n }'; }

# Best of five each, so a stray stall (or another job on the machine) does
# not decide.
programs=0 driver=0
for _ in 1 2 3 4 5; do
  t0=$(now)
  for d in "$work"/entries/*/; do
    (
      cd "$d"
      for t in "${tasks[@]}"; do "$work/contest/$t" >/dev/null || true; done
      "$bin/summary" "$work/contest" >/dev/null || true
    )
  done
  t1=$(now)
  ((programs == 0 || t1 - t0 < programs)) && programs=$((t1 - t0))

  t0=$(now)
  tools/drivers/grade-all --bin "$bin" --tools "$tools" --screen "$work/screen" \
    "$work/contest" "$work"/entries/*/ >/dev/null 2>"$work/stderr" || true
  t1=$(now)
  ((driver == 0 || t1 - t0 < driver)) && driver=$((t1 - t0))
done

echo "$n contestants of ${#tasks[@]} tasks, per contestant (best of five runs):"
echo "  programs alone   $(ms "$programs")"
echo "  grade-all -j 1   $(ms "$driver")"
echo "  driver's own     $(ms $((driver - programs)))" \
  "($(awk -v a="$driver" -v b="$programs" 'BEGIN { printf "%.2f", (a - b) / b }') x the programs)"
