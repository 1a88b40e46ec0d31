# shellcheck shell=bash
# The job pool of grade-all and regrade (sourced, not run, after
# grading-common.sh): a job per contestant, so many at a time, each in a
# process group of its own; the progress line; and, on INT, TERM or HUP,
# every process of every running job ended before the driver exits 130.
# The driver says what each finished job and the interrupt mean to it.

POOL_JOBS=1 POOL_ON_DONE='' POOL_ON_STOP='' POOL_FINISHED=0 POOL_STARTING=''
# On a terminal, ON_TICK is called every POOL_TICK seconds while jobs run, so
# that the live line can show the time going on: a sleep the pool waits for
# as it waits for the jobs.
POOL_ON_TICK='' POOL_TICK=1 POOL_TICKER=''
# Each running job's process id, which is also its process group, to the ID
# and the name it was started with, and when it started (microseconds).
declare -A POOL_RUNNING=() POOL_NAMES=() POOL_STARTED=()
# On a terminal the progress is one line, drawn anew and cut to its width.
POOL_LIVE=0 POOL_WIDTH=80 POOL_DRAWN=0

# pool_init JOBS ON_DONE ON_STOP [ON_TICK]: runs up to JOBS jobs at once.
# ON_DONE ID RC is called as each job ends (RC its exit code); ON_STOP after
# an interrupt, once every job has ended, to say how far the driver came
# (POOL_FINISHED jobs done, ${#POOL_RUNNING[@]} stopped); ON_TICK, if given,
# every POOL_TICK seconds on a terminal while jobs run.
pool_init() {
  POOL_JOBS=$1 POOL_ON_DONE=$2 POOL_ON_STOP=$3 POOL_ON_TICK=${4:-}
  if [ -t 2 ]; then
    POOL_LIVE=1
    # A line longer than the terminal would wrap, and \r would not reach its start.
    POOL_WIDTH=$(tput cols 2>/dev/null </dev/tty || echo 80)
    [[ $POOL_WIDTH =~ ^[0-9]+$ ]] && [ "$POOL_WIDTH" -ge 20 ] || POOL_WIDTH=80
  fi
  trap pool_interrupted INT TERM HUP
}

# pool_run ID NAME COMMAND...: starts COMMAND (a function of the driver may
# be one: it runs in a subshell) once fewer than JOBS run. NAME names the job
# in a message. Job control gives it a process group of its own, so that an
# interrupt reaches whatever it starts; the driver's own commands stay in the
# driver's group, where a Ctrl-C reaches them and the driver alike.
pool_run() {
  local id=$1 name=$2 flags=$-
  shift 2
  while [ "${#POOL_RUNNING[@]}" -ge "$POOL_JOBS" ]; do pool_reap; done
  POOL_STARTING=$id
  set -m
  "$@" &
  [[ $flags == *m* ]] || set +m
  POOL_RUNNING[$!]=$id
  POOL_NAMES[$!]=$name
  # shellcheck disable=SC2034  # the drivers' to read
  POOL_STARTED[$!]=${EPOCHREALTIME/./}
  [ -n "$POOL_TICKER" ] || pool_start_ticker
}

# Waits for the jobs still running.
pool_collect() {
  while [ "${#POOL_RUNNING[@]}" -gt 0 ]; do pool_reap; done
  pool_stop_ticker
}

pool_start_ticker() {
  [ "$POOL_LIVE" -eq 1 ] && [ -n "$POOL_ON_TICK" ] || return 0
  sleep "$POOL_TICK" &
  POOL_TICKER=$!
}

pool_stop_ticker() {
  [ -n "$POOL_TICKER" ] || return 0
  kill "$POOL_TICKER" 2>/dev/null || true
  wait "$POOL_TICKER" 2>/dev/null || true
  POOL_TICKER=''
}

pool_reap() {
  local pid='' rc=0 id
  wait -n -p pid || rc=$?
  [ -n "$pid" ] || die "lost track of the ${#POOL_RUNNING[@]} jobs running (wait: exit code $rc)"
  if [ "$pid" = "$POOL_TICKER" ]; then
    POOL_TICKER=''
    "$POOL_ON_TICK"
    pool_start_ticker
    return 0
  fi
  id=${POOL_RUNNING[$pid]}
  unset "POOL_RUNNING[$pid]" "POOL_NAMES[$pid]" "POOL_STARTED[$pid]"
  POOL_FINISHED=$((POOL_FINISHED + 1))
  "$POOL_ON_DONE" "$id" "$rc"
}

# pool_progress TEXT: on a terminal, TEXT as the live line; else a line.
pool_progress() {
  if [ "$POOL_LIVE" -eq 1 ]; then
    printf '\r\e[K%s' "${1:0:POOL_WIDTH-1}" >&2
    POOL_DRAWN=1
  else
    printf '%s\n' "$1" >&2
  fi
}

# Clears the live line, so that other lines can be written.
pool_clear_progress() {
  [ "$POOL_DRAWN" -eq 0 ] || printf '\r\e[K' >&2
  POOL_DRAWN=0
}

# Ends the live line where it is, so that it stays.
pool_keep_progress() {
  [ "$POOL_DRAWN" -eq 0 ] || printf '\n' >&2
  POOL_DRAWN=0
}

# Fills POOL_ALIVE with the running jobs of which a process lives (a zombie
# left for init to collect runs nothing). Returns 1 when there are none.
POOL_ALIVE=()
pool_alive() {
  local pid f line state pgrp
  POOL_ALIVE=()
  if [ -r /proc/self/stat ]; then
    local -A living=()
    for f in /proc/[0-9]*/stat; do
      read -r line 2>/dev/null <"$f" || continue
      # After the name in parentheses, which may hold anything: the state,
      # the parent and the process group; cut out by expansions alone, as
      # this runs often (a here-string would cost a pipe or a file each).
      line=${line##*) }
      state=${line%% *}
      line=${line#* }
      line=${line#* }
      pgrp=${line%% *}
      [ "$state" = Z ] || living[$pgrp]=1
    done
    for pid in "${!POOL_RUNNING[@]}"; do
      [ -z "${living[$pid]:-}" ] || POOL_ALIVE+=("$pid")
    done
  else
    for pid in "${!POOL_RUNNING[@]}"; do
      ! kill -0 -- "-$pid" 2>/dev/null || POOL_ALIVE+=("$pid")
    done
  fi
  [ "${#POOL_ALIVE[@]}" -gt 0 ]
}

# pool_await MS: until no process of a running job lives, for MS
# milliseconds at most. Returns 1 when some still live (in POOL_ALIVE).
pool_await() {
  local until=$((${EPOCHREALTIME/./} + $1 * 1000))
  while pool_alive; do
    [ "${EPOCHREALTIME/./}" -lt "$until" ] || return 1
    sleep 0.02
  done
}

pool_interrupted() {
  # The ending is not to be cut short by another signal.
  trap '' INT TERM HUP
  local pid started
  pool_stop_ticker
  # A job whose start the signal came between.
  mapfile -t started < <(jobs -p)
  for pid in ${started[@]+"${started[@]}"}; do
    [ -n "${POOL_RUNNING[$pid]+set}" ] || POOL_RUNNING[$pid]=$POOL_STARTING
  done
  # SIGTERM first, since the runner then ends its box and what runs in it,
  # which lie beyond the job's group; SIGINT may be ignored (as in a job of
  # a shell without job control). What is left after a second, SIGKILL.
  for pid in "${!POOL_RUNNING[@]}"; do kill -TERM -- "-$pid" 2>/dev/null || true; done
  if ! pool_await 1000; then
    for pid in "${POOL_ALIVE[@]}"; do kill -KILL -- "-$pid" 2>/dev/null || true; done
  fi
  # Nothing is left writing into the contestants' files when the driver
  # exits: every process of each job's group has ended.
  wait 2>/dev/null || true
  pool_await 5000 || true
  for pid in "${POOL_ALIVE[@]}"; do
    echo "$PROGRAM: a program grading ${POOL_NAMES[$pid]:-a contestant} did not end" >&2
  done
  disown -a # no note of the shell's on each job it ended
  pool_clear_progress
  "$POOL_ON_STOP"
  exit 130
}
