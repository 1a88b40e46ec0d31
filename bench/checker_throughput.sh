#!/usr/bin/env bash
# Makes hostile contestant outputs of the placement task and prints the
# checker's throughput beside that of `wc -l` on the same file, with the
# checker's peak resident memory.
#
#   bench/checker_throughput.sh [MiB per output, default 1024] [checker, default build/bin/checker]
#
# Shapes:
#   dense   millions of placement lines "1 1" of a zero-length item
#   line    a first line of MiB bytes that the line skip passes over
#   blanks  MiB of blanks and line ends before the placement count
set -euo pipefail
cd "$(dirname "$0")/.."
mib=${1:-1024}
checker=$(realpath "${2:-build/bin/checker}")
bytes=$((mib * 1024 * 1024))

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/entry"
cp "$checker" "$work/PELDA"
printf '1\r\nPELDA\r\n1\r\n1\r\n2\r\n1\r\n1\r\n' >"$work/verseny.dat"
# One item that covers no position, so every placement of it is accepted.
printf '1 1\r\n0 0 0\r\n' >"$work/PELDA.be1"
printf '0\r\n' >"$work/PELDA.ki1"
printf 'MZ' >"$work/entry/PELDA.exe"
head -c 8 /dev/zero >"$work/entry/PELDA.st1"
expected=$(printf '  1\r\n  1\r\n 1.1 HELYES\r\n 1.2 HELYES\r\n0 \r\n' | od -An -tx1)

now() { date +%s%N; }
rate() { awk -v b="$1" -v ns="$2" 'BEGIN { printf "%7.1f MB/s %6.2fs", b / 1e6 / (ns / 1e9), ns / 1e9 }'; }

make_output() {
  local out=$work/entry/PELDA.ki1
  case $1 in
    dense)
      local lines=$((bytes / 5))
      { printf '0\r\n%d\r\n' "$lines"; { yes $'1 1\r' || true; } | head -n "$lines"; } >"$out" ;;
    line)
      { printf '0 '; head -c "$bytes" /dev/zero | tr '\0' 'x'; printf '\r\n0\r\n'; } >"$out" ;;
    blanks)
      { printf '0\r\n'; { yes $'      \r' || true; } | head -c "$bytes"; printf '0\r\n'; } >"$out" ;;
  esac
}

printf '%-7s %6s  %-22s %-22s %6s %10s  %s\n' shape MiB checker 'wc -l' ratio 'peak RSS' grade
for shape in dense line blanks; do
  make_output "$shape"
  file=$work/entry/PELDA.ki1
  size=$(stat -c %s "$file")
  wc -l "$file" >/dev/null # into the page cache

  # Best of three runs each, so a stray stall does not decide the ratio.
  wc_ns=0 ck_ns=0
  for _ in 1 2 3; do
    t0=$(now)
    wc -l "$file" >/dev/null
    t1=$(now)
    ((wc_ns == 0 || t1 - t0 < wc_ns)) && wc_ns=$((t1 - t0))

    rm -f "$work/entry/PELDA.grd"
    t0=$(now)
    (cd "$work/entry" && /usr/bin/time -f '%M' -o "$work/rss" "$work/PELDA" >/dev/null)
    t1=$(now)
    ((ck_ns == 0 || t1 - t0 < ck_ns)) && ck_ns=$((t1 - t0))
  done
  grade=$(od -An -tx1 "$work/entry/PELDA.grd")
  [ "$grade" = "$expected" ] && verdict=ok || verdict=UNEXPECTED

  printf '%-7s %6d  %s  %s  %6.3f %6d KiB  %s\n' "$shape" $((size / 1048576)) \
    "$(rate "$size" "$ck_ns")" "$(rate "$size" "$wc_ns")" \
    "$(awk -v a="$wc_ns" -v b="$ck_ns" 'BEGIN { printf "%.3f", a / b }')" \
    "$(cat "$work/rss")" "$verdict"
  rm -f "$file"
done
