#!/usr/bin/env bash
# Regrades the example's archive copied many times (50 copies of the six
# contestants: 300) with regrade at -j N and -j 1, and beside it a plain
# serial loop over the programs that does the same work by hand: copy each
# directory, run each task's checker and summary in the copy, cmp every file
# with the stored one.
#
#   bench/regrade_archive.sh [copies, default 50] [jobs, default nproc] [BIN_DIR] [TOOLS_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
copies=${1:-50}
jobs=${2:-$(nproc)}
bin=$(realpath "${3:-build/bin}")
tools=$(realpath "${4:-build/tools}")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
archive=$work/archive
mkdir -p "$archive/entries" "$archive/screen"
# The contest with the jury's program its settings name, built beside bin.
cp -R examples/contest "$archive/contest"
cp "${bin%/*}/examples/jury"/* "$archive/contest/"
for ((i = 0; i < copies; i++)); do
  for d in examples/contestants/*/; do
    name=$(basename "$d")
    cp -R "$d" "$archive/entries/$name$i"
    cp examples/expected/"$name"/*.grd examples/expected/"$name"/EREDMENY.TXT \
      "$archive/entries/$name$i/"
    cp "examples/expected/$name/screen.txt" "$archive/screen/$name$i.txt"
  done
done
n=$(find "$archive/entries" -mindepth 1 -maxdepth 1 | wc -l)
mapfile -t tasks < <(tr -d '\r' <"$archive/contest/verseny.dat" | awk 'NR == 1 { n = $1; at = 2 }
  NR == at && n > 0 { print; name = NR } NR == name + 3 { at = NR + $1 + 1; n-- }')

now() { date +%s%N; }
secs() { awk -v ns="$1" 'BEGIN { printf "%6.2f s", ns / 1e9 }'; }

# By hand: the programs alone, one contestant after another.
by_hand() {
  local loop=$work/loop d name t f
  rm -rf "$loop"
  mkdir -p "$loop/entries" "$loop/screen"
  cp -R "$archive/contest" "$loop/contest"
  tools/drivers/grade-all --bin "$bin" --tools "$tools" --install "$bin/checker" "$loop/contest" 2>/dev/null
  for d in "$archive"/entries/*/; do
    name=$(basename "$d")
    cp -R "$d" "$loop/entries/$name"
    (
      cd "$loop/entries/$name"
      rm -f ./*.grd EREDMENY.TXT
      for t in "${tasks[@]}"; do "$loop/contest/$t" || true; done
      "$bin/summary" "$loop/contest" || true
    ) >"$loop/screen/$name.txt"
    for f in "$d"*.grd "$d"EREDMENY.TXT; do
      cmp -s "$f" "$loop/entries/$name/${f##*/}" || echo "by hand: $name ${f##*/} differs" >&2
    done
    cmp -s "$archive/screen/$name.txt" "$loop/screen/$name.txt" ||
      echo "by hand: $name screen differs" >&2
  done
}

# Best of three each, so a stray stall does not decide.
best() {
  local best=0 t0 t1
  for _ in 1 2 3; do
    t0=$(now)
    "$@" >/dev/null
    t1=$(now)
    ((best == 0 || t1 - t0 < best)) && best=$((t1 - t0))
  done
  echo "$best"
}
regrade() {
  tools/drivers/regrade --bin "$bin" --tools "$tools" --screens "$archive/screen" "$@" \
    "$archive/contest" "$archive"/entries/*/
}
loop=$(best by_hand)
serial=$(best regrade -j 1)
parallel=$(best regrade -j "$jobs")

echo "$n contestants of ${#tasks[@]} tasks (best of three runs):"
echo "  plain serial loop over the programs  $(secs "$loop")"
echo "  regrade -j 1                         $(secs "$serial")"
echo "  regrade -j $jobs$(printf '%*s' $((26 - ${#jobs})) '')$(secs "$parallel")"
