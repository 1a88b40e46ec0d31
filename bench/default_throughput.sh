#!/usr/bin/env bash
# Makes large contestant outputs for a task of the default check, the
# reference output the same bytes, and prints the check's throughput beside
# that of `cmp` (both files) and `wc -w` (the output) on the same files, with
# the check's peak resident memory.
#
#   bench/default_throughput.sh [MiB per output, default 1024] [default_check, default build/bin/default_check]
#
# Shapes:
#   dense    lines of short number tokens "12345 678"
#   lf       the same, the output's lines ending in LF alone (cmp: no figure)
#   numbers  the same with float_tolerance 1e-6: every token read as a number
#   token    one token of MiB bytes
#   blanks   MiB of blanks and line ends between two tokens
set -euo pipefail
cd "$(dirname "$0")/.."
mib=${1:-1024}
check=$(realpath "${2:-build/bin/default_check}")
bytes=$((mib * 1024 * 1024))

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/entry"
cp "$check" "$work/GYOK"
printf '1\r\nGYOK\r\n1\r\n1\r\n1\r\n1\r\n' >"$work/verseny.dat"
printf '\r\n' >"$work/GYOK.be1"
printf 'MZ' >"$work/entry/GYOK.exe"
head -c 8 /dev/zero >"$work/entry/GYOK.st1"
expected=$(printf '  1\r\n 1.1 HELYES\r\n0 \r\n' | od -An -tx1)

now() { date +%s%N; }
rate() { awk -v b="$1" -v ns="$2" 'BEGIN { printf "%7.1f MB/s %6.2fs", b / 1e6 / (ns / 1e9), ns / 1e9 }'; }

make_output() {
  local out=$work/entry/GYOK.ki1
  case $1 in
    dense | numbers | lf)
      { yes $'12345 678\r' || true; } | head -c "$bytes" >"$out"
      printf '\r\n' >>"$out" ;;
    token)
      { head -c "$bytes" /dev/zero | tr '\0' 'x'; printf '\r\n'; } >"$out" ;;
    blanks)
      { printf '1'; { yes $'      \r' || true; } | head -c "$bytes"; printf '2\r\n'; } >"$out" ;;
  esac
  if [ "$1" = numbers ]; then
    printf 'tasks:\n  GYOK:\n    check: default\n    validator_flags: float_tolerance 1e-6\n' \
      >"$work/grading.yaml"
  else
    rm -f "$work/grading.yaml"
  fi
  cp "$out" "$work/GYOK.ki1"
  if [ "$1" = lf ]; then
    tr -d '\r' <"$work/GYOK.ki1" >"$out"
  fi
}

# Best of three runs, so that a stray stall does not decide the ratio.
best() {
  local ns=0 t0 t1
  for _ in 1 2 3; do
    t0=$(now)
    "$@" >/dev/null
    t1=$(now)
    ((ns == 0 || t1 - t0 < ns)) && ns=$((t1 - t0))
  done
  echo "$ns"
}

run_check() {
  rm -f "$work/entry/GYOK.grd"
  (cd "$work/entry" && /usr/bin/time -f '%M' -o "$work/rss" "$work/GYOK")
}

printf '%-8s %6s  %-22s %-22s %-22s %10s  %s\n' shape MiB default_check cmp 'wc -w' 'peak RSS' grade
for shape in dense lf numbers token blanks; do
  make_output "$shape"
  file=$work/entry/GYOK.ki1
  size=$(stat -c %s "$file")
  cat "$file" "$work/GYOK.ki1" >/dev/null # into the page cache

  ck_ns=$(best run_check)
  wc_ns=$(best wc -w "$file")
  if [ "$shape" = lf ]; then
    cmp_rate=$(printf '%-22s' '(files differ)')
  else
    cmp_rate=$(rate "$size" "$(best cmp "$work/GYOK.ki1" "$file")")
  fi
  grade=$(od -An -tx1 "$work/entry/GYOK.grd")
  [ "$grade" = "$expected" ] && verdict=ok || verdict=UNEXPECTED

  printf '%-8s %6d  %s  %s  %s  %6d KiB  %s\n' "$shape" $((size / 1048576)) \
    "$(rate "$size" "$ck_ns")" "$cmp_rate" "$(rate "$size" "$wc_ns")" \
    "$(cat "$work/rss")" "$verdict"
  rm -f "$file" "$work/GYOK.ki1"
done
