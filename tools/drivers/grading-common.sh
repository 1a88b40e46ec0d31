# shellcheck shell=bash
# Shared by grade-one and grade-all (sourced, not run). Every name taken from
# a file stays in a quoted variable and reaches a program as one argument;
# nothing read from a file is ever run through a shell.

if ((BASH_VERSINFO[0] < 5 || (BASH_VERSINFO[0] == 5 && BASH_VERSINFO[1] < 1))); then
  echo "${PROGRAM:-grading}: needs bash 5.1 or later" >&2
  exit 2
fi
export LC_ALL=C  # a-z/A-Z case folding only, bytes compared as bytes
unset CDPATH     # cd takes a relative name as below the current directory

# Where the programs are, found from these scripts' own place. Installed,
# the scripts sit in PREFIX/lib/grading/tools, the programs in
# PREFIX/lib/grading/bin and the example in PREFIX/share/grading. In a
# checkout the scripts sit in tools/drivers and the programs in the default
# build tree, build/bin and build/tools.
SCRIPT_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
if [ -f "${SCRIPT_DIR%/*}/bin/checker" ]; then
  GRADING_TREE=${SCRIPT_DIR%/*}
  SHARE_DIR=${GRADING_TREE%/lib/grading}/share/grading
  BUILD_HINT=''
else
  GRADING_TREE=${SCRIPT_DIR%/*/*}/build
  SHARE_DIR=${SCRIPT_DIR%/*/*}
  BUILD_HINT=' (build first: cmake --preset release && cmake --build --preset release)'
fi
BIN_DIR=$GRADING_TREE/bin
TOOLS_DIR=$GRADING_TREE/tools

die() {
  echo "$PROGRAM: $*" >&2
  exit 2
}

# An absolute path for an existing directory, in the variable abs: the path
# as given (symbolic links kept), made absolute against the current
# directory. Found by cd and back rather than in a subshell, which would
# cost a process per contestant.
absolute_dir() {
  local here=$PWD to=$1
  [ -d "$to" ] || die "no directory $to"
  [[ $to == /* ]] || to=./$to
  cd -- "$to" || die "cannot enter the directory $1"
  abs=$PWD
  cd -- "$here" || die "cannot return to the directory $here"
}

# summary splits its command line at blanks and control bytes and keeps 255
# bytes of it, and its contest file path ends in "/verseny.dat". Refuses
# (exit 2) a contest directory it could not take, saying how to get round it.
check_contest_path() {
  local dir=$1
  if [[ $dir =~ [[:space:][:cntrl:]] ]]; then
    die "the contest directory ${dir@Q} holds a blank or a control byte, where summary would" \
      "split its parameter; grade through a symbolic link whose path holds none, for" \
      "instance: ln -s ${dir@Q} /tmp/contest, then give /tmp/contest"
  fi
  if [ "${#dir}" -gt 243 ]; then
    die "the contest directory's path is longer than 243 bytes, which summary cannot take;" \
      "grade through a shorter symbolic link, for instance: ln -s ${dir@Q} /tmp/contest"
  fi
}

need_program() {
  [ -x "$1" ] && [ -f "$1" ] || die "no program $1$BUILD_HINT"
}

# Why a task name cannot be a file stem in the contest directory, or nothing.
unsafe_task_name() {
  local name=$1
  if [ -z "$name" ]; then
    echo "an empty task name"
  elif [[ $name == */* ]]; then
    echo "the task name \"$name\" holds a \"/\""
  elif [[ $name == *..* ]]; then
    echo "the task name \"$name\" holds \"..\""
  elif [ "$name" = . ]; then
    echo "the task name \".\" names the directory itself"
  fi
}

# One integer token by the jury files' rules: optional sign, then decimal
# digits or "$" and hexadecimal digits. Result in the variable int; fails on
# anything else.
read_int_token() {
  local t=$1 sign=1
  case $t in
    -*) sign=-1 t=${t:1} ;;
    +*) t=${t:1} ;;
  esac
  if [[ $t =~ ^[0-9]{1,9}$ ]]; then
    int=$((sign * 10#$t))
  elif [[ $t =~ ^\$0*[0-9A-Fa-f]{1,7}$ ]]; then
    int=$((sign * 16#${t:1}))
  else
    return 1
  fi
}

# Reads the task names of CONTESTDIR/verseny.dat into the array TASKS, and
# the names their checkers are installed under into CHECKER_FILES, after
# the validator has found the file sound (so every line ends in CR LF and the
# layout is one value or row per line). Refuses (exit 2) otherwise.
load_tasks() {
  local contest=$1 file=$1/verseny.dat out rc=0
  [ -f "$file" ] || die "no verseny.dat in $contest"
  # Bash drops zero bytes from what it reads, so look for them first.
  if ! tr -d '\000' <"$file" | cmp -s - "$file"; then
    die "$file holds a zero byte; a task name with one cannot be a file name"
  fi
  out=$("$TOOLS_DIR/validator" contest "$file") || rc=$?
  if [ "$rc" -ne 0 ]; then
    printf '%s\n' "$out" >&2
    die "$file is not sound (problems above); fix it before grading"
  fi
  TASKS=() CHECKER_FILES=()
  local line lines=() n i at c why
  while IFS= read -r line; do
    lines+=("${line%$'\r'}")
  done <"$file"
  read -r line <<<"${lines[0]}"
  read_int_token "$line" || die "$file: line 1: unreadable task count"
  n=$int
  at=1
  for ((i = 1; i <= n; i++)); do
    local name=${lines[at]}
    read -r line <<<"${lines[at + 3]:-}"
    read_int_token "$line" || die "$file: line $((at + 4)): unreadable criterion count"
    c=$int
    why=$(unsafe_task_name "$name")
    [ -z "$why" ] || die "$file: line $((at + 1)): $why"
    TASKS+=("$name")
    checker_name "$name"
    CHECKER_FILES+=("$REPLY")
    at=$((at + 4 + c))
  done
}

# The runner's exit codes, from its own table (runner --exit-codes), as
# RUNNER_EXIT_RECORDED, RUNNER_EXIT_NO_PROGRAM, RUNNER_EXIT_USAGE,
# RUNNER_EXIT_NOT_RECORDED, RUNNER_EXIT_NO_BOX and RUNNER_EXIT_INTERRUPTED.
load_runner_exit_codes() {
  local table name code
  table=$("$TOOLS_DIR/runner" --exit-codes) || die "$TOOLS_DIR/runner lists no exit codes"
  while read -r name code; do
    [[ $name =~ ^[A-Z_]+$ && $code =~ ^[0-9]+$ ]] || die "$TOOLS_DIR/runner lists an exit code as \"$name $code\""
    printf -v "RUNNER_EXIT_$name" '%s' "$code"
  done <<<"$table"
  for name in RECORDED NO_PROGRAM USAGE NOT_RECORDED NO_BOX INTERRUPTED; do
    code=RUNNER_EXIT_$name
    [ -n "${!code:-}" ] || die "$TOOLS_DIR/runner lists no exit code $name"
  done
}

# Runs the validator on every task's test inputs and reference outputs.
# Returns 1 when it found problems, after printing them.
validate_task_data() {
  local contest=$1 task out rc bad=0
  for task in "${TASKS[@]}"; do
    rc=0
    out=$("$TOOLS_DIR/validator" task "$contest" "$task") || rc=$?
    if [ "$rc" -ne 0 ]; then
      printf '%s\n' "$out" >&2
      bad=1
    fi
  done
  return "$bad"
}

# The file name under which the checker of TASK is installed, in REPLY: the
# task name, unless its last four characters begin with "." (the checker
# would take them for an extension and drop them), then the task name and
# ".exe".
checker_name() {
  REPLY=$1
  if [ "${#REPLY}" -ge 4 ] && [ "${REPLY: -4:1}" = . ]; then
    REPLY=$REPLY.exe
  fi
}

# The same, printed.
checker_file() {
  checker_name "$1"
  printf '%s\n' "$REPLY"
}

# Installs the program CHECKER into CONTESTDIR under the checker file name of
# every task in TASKS (load_tasks first). Refuses (exit 2) when a target is a
# directory or a copy fails.
install_checker() {
  local checker=$1 contest=$2 target tmp
  need_program "$checker"
  for target in "${CHECKER_FILES[@]}"; do
    [ ! -d "$contest/$target" ] || die "$contest/$target is a directory; not installed"
    # A copy renamed into place: a checker running from the old file goes on.
    tmp=$(mktemp "$contest/.install.XXXXXX")
    if ! { cp -- "$checker" "$tmp" && chmod 755 -- "$tmp" && mv -f -- "$tmp" "$contest/$target"; }; then
      rm -f -- "$tmp"
      die "could not install $contest/$target"
    fi
  done
}

# Refuses (exit 2) when a task of TASKS has no checker installed in
# CONTESTDIR, or, with RUN 1, a name the runner would take for an option.
need_checkers() {
  local contest=$1 run=$2 i checker
  for i in "${!TASKS[@]}"; do
    checker=$contest/${CHECKER_FILES[i]}
    [ -x "$checker" ] && [ -f "$checker" ] ||
      die "no checker installed as $checker (install it: grade-all --install CHECKER CONTESTDIR)"
    if [ "$run" -eq 1 ] && [[ ${TASKS[i]} == -* ]]; then
      die "the task name \"${TASKS[i]}\" begins with \"-\"; the runner would take it for an option"
    fi
  done
}

# A checker or summary that stops with a run-time error leaves an earlier
# run's grade file or report in place, where it would pass for this run's.
# So the old ones go first, whatever the case of their names: every regular
# file of the current directory named TASK.grd or EREDMENY.TXT when a-z and
# A-Z are folded together.
remove_stale_results() {
  local -A stale=([EREDMENY.TXT]=1)
  local task f gone=()
  for task in "${TASKS[@]}"; do stale[${task^^}.GRD]=1; done
  local had_dotglob=0 had_nullglob=0
  shopt -q dotglob && had_dotglob=1
  shopt -q nullglob && had_nullglob=1
  shopt -s dotglob nullglob
  for f in *; do
    [ -n "${stale[${f^^}]:-}" ] && [ -f "$f" ] && gone+=("./$f")
  done
  [ "$had_dotglob" -eq 1 ] || shopt -u dotglob
  [ "$had_nullglob" -eq 1 ] || shopt -u nullglob
  [ "${#gone[@]}" -eq 0 ] || rm -f -- "${gone[@]}"
}

# Grades the contestant in CONTESTANTDIR: with RUN 1 the runner first, then
# the checker of every task, then summary, all in that directory. The
# programs' screen output goes to the file SCREEN, or to standard output
# when SCREEN is empty; the driver's own line, naming the contestant, to
# standard output; what went wrong to standard error, one line each. Needs
# load_tasks and need_checkers first. Returns 1 when a program failed for
# this contestant, else 0. Changes the current directory.
grade_contestant() {
  local contest=$1 contestant=$2 run=$3 screen=$4
  local label=${contestant##*/} failed=0 capture= rc i task
  cd -- "$contestant" || die "cannot enter $contestant"
  if [ -n "$screen" ]; then
    : >"$screen" || die "cannot write $screen"
    exec 3>>"$screen"
  else
    # Kept in a file as well, so that a stop line can be read back.
    capture=$(mktemp) || die "cannot make a temporary file"
    exec 3>"$capture"
  fi

  if [ "$run" -eq 1 ]; then
    for task in "${TASKS[@]}"; do
      printf '%s: %s\n' "$label" "$task"
      rc=0
      # Its lines, and stamp's before each test case, to standard output.
      "$TOOLS_DIR/runner" --stamp "$BIN_DIR/stamp" "$contest" "$task" "$contestant" || rc=$?
      case $rc in
        # No program: the checker records that itself.
        "$RUNNER_EXIT_RECORDED" | "$RUNNER_EXIT_NO_PROGRAM") ;;
        "$RUNNER_EXIT_NO_BOX")
          contestant_failed "the runner can set up no box here for $task (its message above)"
          ;;
        "$RUNNER_EXIT_NOT_RECORDED")
          contestant_failed "the runner could not run or record every test case of $task" \
            "(its message above; XX in $contestant/$task.run)"
          ;;
        "$RUNNER_EXIT_INTERRUPTED")
          contestant_failed "interrupted while running $task"
          exec 3>&-
          [ -z "$capture" ] || rm -f -- "$capture"
          return 1
          ;;
        *) contestant_failed "the runner ended with exit code $rc for $task (its message above)" ;;
      esac
    done
  else
    printf '%s\n' "$label"
  fi
  for task in "${TASKS[@]}"; do report_run_record "$task"; done

  remove_stale_results
  for i in "${!TASKS[@]}"; do
    rc=0
    "$contest/${CHECKER_FILES[i]}" >&3 || rc=$?
    [ "$rc" -eq 0 ] || explain_end checker "$rc" "${TASKS[i]}"
    flush_capture
  done

  rc=0
  "$BIN_DIR/summary" "$contest" >&3 || rc=$?
  [ "$rc" -eq 0 ] || explain_end summary "$rc"
  flush_capture
  if [ "$rc" -eq 0 ] && [ ! -f EREDMENY.TXT ]; then
    contestant_failed "summary wrote no EREDMENY.TXT (a grade file is missing: see its screen output)"
  fi
  exec 3>&-
  [ -z "$capture" ] || rm -f -- "$capture"
  return "$failed"
}

# The helpers below work on grade_contestant's locals (label, failed,
# screen, capture, contest, contestant), which bash lets the functions it
# calls see.

# What went wrong for the contestant, on standard error; marks it failed.
contestant_failed() {
  echo "$PROGRAM: $label: $*" >&2
  failed=1
}

# Why checker (of TASK) or summary ended with exit code RC, in one line
# read from the stop line its screen output ends with; marks the contestant
# failed.
explain_end() {
  local why
  why=$("$TOOLS_DIR/explain-stop" "$1" "$2" "${screen:-$capture}" "$contest" "$contestant" \
    ${3+"$3"}) || why="$1 ended with exit code $2"
  contestant_failed "$why"
}

# Without a screen file, the last program's screen output goes on to
# standard output.
flush_capture() {
  if [ -n "$capture" ]; then
    cat -- "$capture" || true
    : >"$capture"
  fi
}

# Names, on standard error, the test cases of TASK whose line in the run
# record TASK.run (one JSON object a line) has a status other than OK. The
# fields are found by name: a JSON string cannot hold '"status":' unescaped,
# so no message can pass for one.
report_run_record() {
  local task=$1 line bad= test status
  [ -f "$task.run" ] || return 0
  while IFS= read -r line || [ -n "$line" ]; do
    [[ $line =~ \"test\":\ *([0-9]+) ]] || continue
    test=${BASH_REMATCH[1]}
    [[ $line =~ \"status\":\ *\"([A-Z]+)\" ]] || continue
    status=${BASH_REMATCH[1]}
    [ "$status" = OK ] || bad+="${bad:+, }$test $status"
  done <"$task.run"
  [ -z "$bad" ] ||
    echo "$PROGRAM: $label: $task: test cases that did not end well: $bad (see $contestant/$task.run)" >&2
}
