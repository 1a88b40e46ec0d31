# shellcheck shell=bash
# grade-all's many machines (sourced, not run, after grading-common.sh and
# grading-pool.sh): GNU parallel logs in to each host with ssh, a few
# contestants at a time, and runs grade-one there on the directories the
# machines share at the same paths; each finished job is handed to the
# driver as the local pool hands it.
#
# Run as `bash grading-hosts.sh ssh ARGUMENTS...`, this file is the ssh
# that parallel calls: sshd refuses logins beyond its MaxStartups, and a
# refused login is never a contestant's result, so a login that fails
# (ssh's exit code 255) is tried again after a short pause.

HOSTS=() HOSTS_PER='' HOSTS_PID='' HOSTS_ON_STOP=''
# Logins at once per host when not asked: sshd's MaxStartups (10 by
# default) refuses logins still being set up beyond it, and other users log
# in too.
HOSTS_PER_DEFAULT=4
# Tries of one login, and the pause before the second (doubled before each
# further one, plus up to as much again at random, so that refused logins
# do not come back all at once): 8 to 16 seconds in all.
HOSTS_TRIES=6 HOSTS_PAUSE_MS=250
# The programs' places as grading-common.sh found them: grade-all passes
# --bin and --tools on to the hosts only when they were given.
HOSTS_DEFAULT_BIN=${BIN_DIR:-} HOSTS_DEFAULT_TOOLS=${TOOLS_DIR:-}
HOSTS_SELF=${BASH_SOURCE[0]}

# hosts_add SOURCE HOST...: adds hosts, or refuses (exit 2) a name that ssh
# or parallel could take for something else (SOURCE says where it came
# from).
hosts_add() {
  local from=$1 h
  shift
  for h in "$@"; do
    [[ $h =~ ^[A-Za-z0-9_][A-Za-z0-9._@-]*$ ]] ||
      die "$from: ${h@Q} is not a host name ([USER@]HOST of letters, digits and . _ - only;" \
        "a port or a key of its own goes in ~/.ssh/config, under a Host name)"
    [[ " ${HOSTS[*]} " != *" $h "* ]] || die "$from: the host $h is named twice"
    HOSTS+=("$h")
  done
}

# hosts_list LIST: the hosts of a comma-separated list.
hosts_list() {
  local names=()
  IFS=, read -ra names <<<"$1"
  [ "${#names[@]}" -gt 0 ] || die "--hosts wants a list of hosts, as host1,host2"
  hosts_add --hosts "${names[@]}"
}

# hosts_file FILE: the hosts of FILE, one a line; "#" begins a comment.
hosts_file() {
  local line n=0 words
  [ -r "$1" ] && [ ! -d "$1" ] || die "cannot read the hosts file $1"
  while IFS= read -r line || [ -n "$line" ]; do
    n=$((n + 1))
    line=${line%%#*}
    read -ra words <<<"$line"
    [ "${#words[@]}" -le 1 ] || die "$1:$n: one host a line"
    [ "${#words[@]}" -eq 0 ] || hosts_add "$1:$n" "${words[0]}"
  done <"$1"
  [ "${#HOSTS[@]}" -gt 0 ] || die "the hosts file $1 names no host"
}

# hosts_check JOBS: refuses (exit 2) what does not go with the hosts given,
# and hosts without GNU parallel and ssh.
hosts_check() {
  if [ "${#HOSTS[@]}" -eq 0 ]; then
    [ -z "$HOSTS_PER" ] || die "--per-host goes with --hosts or --hosts-file"
    return 0
  fi
  [ "$1" -eq 1 ] || die "-j counts contestants at a time on this machine;" \
    "with --hosts, --per-host N says how many each host grades at once"
  HOSTS_PER=${HOSTS_PER:-$HOSTS_PER_DEFAULT}
  [[ $HOSTS_PER =~ ^[1-9][0-9]?$ ]] || die "--per-host wants a number from 1 to 99"
  parallel --version 2>/dev/null | grep -q '^GNU parallel' ||
    die "--hosts needs GNU parallel (Debian package parallel)"
  command -v ssh >/dev/null || die "--hosts needs ssh (Debian package openssh-client)"
}

# hosts_grade ON_DONE ON_STOP WORK RUN CONTESTDIR SCREENDIR CONTESTANTDIR...:
# grades contestant I (from 0) on a host with grade-one --validated (and
# --run with RUN 1), its screen output in SCREENDIR/NAME.txt, its lines kept
# in WORK/I.out and WORK/I.err, then calls ON_DONE I RC HOST; ON_STOP after
# an interrupt. All paths absolute.
hosts_grade() {
  local on_done=$1 on_stop=$2 work=$3 run=$4 contest=$5 screen=$6
  shift 6
  local dirs=("$@") list=$work/jobs fifo=$work/joblog fd h d
  local args=() remote=(grading grade-one --validated)
  for h in "${HOSTS[@]}"; do args+=(--sshlogin "$HOSTS_PER/$h"); done
  [ "$run" -eq 0 ] || remote+=(--run)
  [ "$COMPILE" -eq 0 ] || remote+=(--compile ${COMPILE_OPTIONS[@]+"${COMPILE_OPTIONS[@]}"})
  # Every name reaches the host as one of parallel's arguments, which it
  # quotes for the host's shell (ssh joins its arguments into one line).
  [ "$BIN_DIR" = "$HOSTS_DEFAULT_BIN" ] || remote+=(--bin '{4}')
  [ "$TOOLS_DIR" = "$HOSTS_DEFAULT_TOOLS" ] || remote+=(--tools '{5}')
  remote+=(--screen '{1}' -- '{2}' '{3}')
  for d in "${dirs[@]}"; do
    printf '%s\0' "$screen/${d##*/}.txt" "$contest" "$d" "$BIN_DIR" "$TOOLS_DIR"
  done >"$list"

  # parallel's job log, a line as each job ends, read as it comes; the
  # subshell adds parallel's exit code last. A TERM to the subshell ends
  # parallel (which ends its jobs), and the subshell waits for it.
  mkfifo -- "$fifo" || die "cannot make $fifo"
  exec {fd}<>"$fifo"
  (
    exec {fd}<&-
    p='' stop=0 rc=0
    trap 'stop=1; [ -z "$p" ] || kill -TERM "$p" 2>/dev/null || true' TERM
    GRADING_HOSTS_SSH=${PARALLEL_SSH:-} GRADING_HOSTS_WORK=$work \
      parallel --ssh "bash ${HOSTS_SELF@Q} ssh" "${args[@]}" -0 -N 5 -a "$list" \
      --joblog "$fifo" --results "$work/r{#}" "${remote[@]}" \
      </dev/null >/dev/null 2>"$work/parallel.err" &
    p=$!
    [ "$stop" -eq 0 ] || kill -TERM "$p" 2>/dev/null || true
    # A wait that the trap cuts short is waited again.
    while :; do
      rc=0
      wait "$p" || rc=$?
      [ "$rc" -gt 128 ] && [ -d "/proc/$p" ] || break
    done
    printf 'end\t%s\n' "$rc"
  ) >&"$fd" &
  HOSTS_PID=$! HOSTS_ON_STOP=$on_stop
  trap hosts_interrupted INT TERM HUP

  local seq host rc signal i end=''
  local -A finished=()
  while IFS=$'\t' read -r -u "$fd" seq host _ _ _ _ rc signal _; do
    [ "$seq" != end ] || { end=$host; break; }
    # The job log's heading.
    [[ $seq =~ ^[1-9][0-9]*$ && $rc =~ ^[0-9]+$ ]] || continue
    i=$((seq - 1))
    [ "$signal" = 0 ] || rc=$((128 + signal))
    mv -f -- "$work/r$seq" "$work/$i.out"
    mv -f -- "$work/r$seq.err" "$work/$i.err"
    host=${host#*/}
    d=${dirs[i]}
    case $rc in
      127) echo "$PROGRAM: is grading installed on $host, on the PATH of its ssh sessions?" >>"$work/$i.err" ;;
      # Not let in, grade-one removed no earlier run's results, which would
      # pass for this run's in the standings.
      255) (cd -- "$d" && remove_stale_results) && rm -f -- "$screen/${d##*/}.txt" || true ;;
    esac
    finished[$i]=1
    POOL_FINISHED=$((POOL_FINISHED + 1))
    "$on_done" "$i" "$rc" "$host"
  done
  wait
  HOSTS_PID=''
  exec {fd}<&-

  # parallel's own words (its warnings, or why it stopped), then those it
  # never graded.
  pool_clear_progress
  [ ! -s "$work/parallel.err" ] || cat -- "$work/parallel.err" >&2
  for i in "${!dirs[@]}"; do
    [ -z "${finished[$i]:-}" ] || continue
    echo "$PROGRAM: GNU parallel ended (exit code ${end:-unknown}) before grading it" >"$work/$i.err"
    : >"$work/$i.out"
    POOL_FINISHED=$((POOL_FINISHED + 1))
    "$on_done" "$i" 1 ''
  done
}

# On INT, TERM or HUP (until the driver exits): parallel ends every job it
# started (a signal to each job's process group; on the host, parallel's
# wrapper ends the job when its login goes) and the driver exits 130.
hosts_interrupted() {
  trap '' INT TERM HUP
  [ -z "$HOSTS_PID" ] || kill -TERM "$HOSTS_PID" 2>/dev/null || true
  wait 2>/dev/null || true
  pool_clear_progress
  "$HOSTS_ON_STOP"
  exit 130
}

# The ssh that parallel calls: ssh (or the command of PARALLEL_SSH, which
# is shell text as parallel takes it) with the arguments as given, tried
# again while the login fails. Each try's lines are kept, and only the last
# one's shown, so that a login refused and then let in shows nothing.
hosts_ssh() {
  local keep=${GRADING_HOSTS_WORK:-${TMPDIR:-/tmp}}/ssh.$BASHPID try rc pause seconds line last=''
  for ((try = 1; ; try++)); do
    rc=0
    if [ -n "${GRADING_HOSTS_SSH:-}" ]; then
      sh -c "$GRADING_HOSTS_SSH"' "$@"' ssh "$@" >"$keep.out" 2>"$keep.err" || rc=$?
    else
      ssh "$@" >"$keep.out" 2>"$keep.err" || rc=$?
    fi
    [ "$rc" -eq 255 ] && [ "$try" -lt "$HOSTS_TRIES" ] || break
    pause=$((HOSTS_PAUSE_MS << (try - 1)))
    pause=$((pause + RANDOM % pause))
    printf -v seconds '%d.%03d' $((pause / 1000)) $((pause % 1000))
    sleep "$seconds"
  done
  cat -- "$keep.out"
  if [ "$rc" -eq 255 ]; then
    # ssh ends its own messages with CR LF.
    while IFS= read -r line; do
      line=${line%$'\r'}
      [ -z "$line" ] || last=$line
    done <"$keep.err"
    echo "grade-all: could not log in ($try tries): ${last:-ssh ended with exit code 255}" >&2
  else
    cat -- "$keep.err" >&2
  fi
  rm -f -- "$keep.out" "$keep.err"
  return "$rc"
}

if [ "${BASH_SOURCE[0]}" = "$0" ] && [ "${1:-}" = ssh ]; then
  shift
  hosts_ssh "$@"
  exit
fi
