# shellcheck shell=bash
# The runner benchmarks' contest (sourced, not run).

# make_bench_contest DIR TESTS: one task BENCH of TESTS (at most 15) test
# cases, each a small valid input, in DIR/contest.
make_bench_contest() {
  local contest=$1/contest tests=$2 t suffixes=123456789abcdef
  mkdir -p "$contest"
  {
    printf '1\r\nBENCH\r\n1\r\n%d\r\n1\r\n' "$tests"
    for ((t = 1; t <= tests; t++)); do printf '1 '; done
    printf '\r\n'
  } >"$contest/verseny.dat"
  for ((t = 0; t < tests; t++)); do printf '1 1\r\n1 1 1\r\n' >"$contest/BENCH.be${suffixes:t:1}"; done
}
