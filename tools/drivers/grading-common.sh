# shellcheck shell=bash
# Shared by grade-one and grade-all (sourced, not run). Every name taken from
# a file stays in a quoted variable and reaches a program as one argument;
# nothing read from a file is ever run through a shell.

if ((BASH_VERSINFO[0] < 5 || (BASH_VERSINFO[0] == 5 && BASH_VERSINFO[1] < 1))); then
  echo "${PROGRAM:-grading}: needs bash 5.1 or later" >&2
  exit 2
fi
# Whether the user's terminal reads UTF-8: the locale as the user's shell has
# it (LC_ALL, else LC_CTYPE, else LANG), judged before LC_ALL=C below hides
# it; the front end's judgement passes on to the script it starts.
if [ -z "${GRADING_UTF8_LOCALE:-}" ]; then
  case ${LC_ALL:-${LC_CTYPE:-${LANG:-}}} in
    *[Uu][Tt][Ff]-8* | *[Uu][Tt][Ff]8*) GRADING_UTF8_LOCALE=1 ;;
    *) GRADING_UTF8_LOCALE=0 ;;
  esac
  export GRADING_UTF8_LOCALE
fi
export LC_ALL=C  # a-z/A-Z case folding only, bytes compared as bytes
unset CDPATH     # cd takes a relative name as below the current directory

# Where the programs are, found from these scripts' own place. Installed,
# the scripts sit in PREFIX/lib/grading/tools, the programs in
# PREFIX/lib/grading/bin and the example in PREFIX/share/grading. In a
# checkout the scripts sit in tools/drivers and the programs in the default
# build tree, build/bin and build/tools.
SCRIPT_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck disable=SC2034  # SHARE_DIR is grading-demo's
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

# The command a user types for this script: the front end is the one on PATH.
case $PROGRAM in
  grading) COMMAND=grading ;;
  *) COMMAND="grading ${PROGRAM#grading-}" ;;
esac
# Bad use, in one line that says what is wrong and where the usage is.
bad_use() {
  echo "$COMMAND: $* (see $COMMAND --help)" >&2
  exit 2
}
# The option OPTION, given as the last argument, lacks its value.
no_value() {
  bad_use "$1 needs a value"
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
  # shellcheck disable=SC2034  # the caller's
  abs=$PWD
  cd -- "$here" || die "cannot return to the directory $here"
}

# Why summary could not take DIR as its parameter, in REPLY: "blank" when DIR
# holds a blank or a control byte (summary splits its command line there),
# "long" when it is longer than SUMMARY_DIR_MAX bytes (then its contest
# file's path would not fit the 255 bytes summary keeps; load_tasks takes the
# number from summary's code), else empty.
summary_dir_fault() {
  REPLY=
  if [[ $1 =~ [[:space:][:cntrl:]] ]]; then
    REPLY=blank
  elif [ "${#1}" -gt "$SUMMARY_DIR_MAX" ]; then
    REPLY=long
  fi
}

# Refuses (exit 2) a contest directory summary could not take, saying how to
# get round it. Needs load_tasks first.
check_contest_path() {
  local dir=$1
  summary_dir_fault "$dir"
  case $REPLY in
    blank)
      die "the contest directory ${dir@Q} holds a blank or a control byte, where summary would" \
        "split its parameter; grade through a symbolic link whose path holds none, for" \
        "instance: ln -s ${dir@Q} /tmp/contest, then give /tmp/contest"
      ;;
    long)
      die "the contest directory's path is longer than $SUMMARY_DIR_MAX bytes, which summary cannot take;" \
        "grade through a shorter symbolic link, for instance: ln -s ${dir@Q} /tmp/contest"
      ;;
  esac
}

# The contestant directories of a --contestants list FILE (- for standard
# input; NUL-separated when NUL is 1), read by driver-files, into the array
# CONTESTANT_LIST. With FILE empty, NUL must be 0.
# Refuses (exit 2) a list that cannot be read or names no directory.
read_contestant_list() {
  local file=$1 nul=$2 opts=(--contestants "$1") rc=0
  CONTESTANT_LIST=()
  if [ -z "$file" ]; then
    [ "$nul" -eq 0 ] || die "-0 goes with --contestants FILE"
    return 0
  fi
  [ "$nul" -eq 0 ] || opts+=(-0)
  need_program "$TOOLS_DIR/driver-files"
  mapfile -d '' -t CONTESTANT_LIST < <("$TOOLS_DIR/driver-files" contestants "${opts[@]}")
  wait "$!" || rc=$?
  [ "$rc" -eq 0 ] || die "cannot take the list of contestants $file (above)"
  [ "${#CONTESTANT_LIST[@]}" -gt 0 ] || die "the list $file names no contestant directory"
}

# Decides SCREEN_UTF8: 1 when standard output is a terminal of a UTF-8
# locale and RAW is 0, so that screen_out shows the programs' code-page
# lines in UTF-8; else 0, the bytes as they are. Needs TOOLS_DIR.
SCREEN_UTF8=0
decide_screen_utf8() {
  SCREEN_UTF8=0
  if [ "$1" -eq 0 ] && [ "$GRADING_UTF8_LOCALE" = 1 ] && [ -t 1 ]; then
    need_program "$TOOLS_DIR/standings"
    SCREEN_UTF8=1
  fi
}

# Runs COMMAND..., its standard output decoded to UTF-8 line by line, each
# text in its own code page (standings --screen -), when SCREEN_UTF8 is 1;
# else as it is. Returns COMMAND's exit code.
screen_out() {
  if [ "$SCREEN_UTF8" -eq 0 ]; then
    "$@"
    return
  fi
  local status
  "$@" | "$TOOLS_DIR/standings" --screen - && return 0
  status=("${PIPESTATUS[@]}")
  [ "${status[1]}" -eq 0 ] ||
    echo "$PROGRAM: the screen output could not be shown in UTF-8 (standings: exit code ${status[1]}); --raw shows the bytes" >&2
  return "${status[0]}"
}

need_program() {
  [ -x "$1" ] && [ -f "$1" ] || die "no program $1$BUILD_HINT"
}

# Reads the tasks of CONTESTDIR/verseny.dat and their settings through
# driver-files, which checks both as the validator does and reads them with
# the tools' own readers: the names into TASKS, their test counts into
# TASK_TESTS, the names their checkers are installed under into
# CHECKER_FILES, each one's empty_output setting (answer or missing) into
# TASK_EMPTY_OUTPUT, their kinds of check into TASK_KINDS, the program
# installed under that name into CHECK_PROGRAMS (a program of BIN_DIR by its
# name, or for a program check the jury's program), the jury's program each
# names (or empty) into JURY_PROGRAMS, the runner's memory and output limits
# into TASK_MEMORY and TASK_OUTPUT; the settings file (empty when there is
# none) into SETTINGS_FILE, the languages file it names into LANGUAGES_FILE,
# and the longest contest directory summary takes into SUMMARY_DIR_MAX (each
# task's criterion count, the third field, no driver needs). Refuses (exit 2)
# files that are not sound.
load_tasks() {
  local contest=$1 file=$1/verseny.dat rc=0 fields=() i
  [ -f "$file" ] || die "no verseny.dat in $contest"
  need_program "$TOOLS_DIR/driver-files"
  # NUL-terminated fields, since a name may hold any other byte. The problems,
  # if any, go to standard error.
  mapfile -d '' -t fields < <("$TOOLS_DIR/driver-files" tasks "$contest")
  wait "$!" || rc=$?
  [ "$rc" -eq 0 ] || die "$file or its task settings are not sound (problems above); fix them before grading"
  [[ ${fields[0]:-} =~ ^[0-9]+$ && ${fields[3]:-} =~ ^[0-9]+$ ]] &&
    [ "${#fields[@]}" -eq $((4 + 10 * fields[3])) ] ||
    die "$TOOLS_DIR/driver-files gave no task list for $file"
  SUMMARY_DIR_MAX=${fields[0]}
  # shellcheck disable=SC2034  # regrade's
  SETTINGS_FILE=${fields[1]} LANGUAGES_FILE=${fields[2]}
  TASKS=() TASK_TESTS=() CHECKER_FILES=() TASK_EMPTY_OUTPUT=() TASK_KINDS=() CHECK_PROGRAMS=()
  JURY_PROGRAMS=() TASK_MEMORY=() TASK_OUTPUT=()
  for ((i = 4; i < ${#fields[@]}; i += 10)); do
    TASKS+=("${fields[i]}")
    TASK_TESTS+=("${fields[i + 1]}")
    CHECKER_FILES+=("${fields[i + 3]}")
    TASK_EMPTY_OUTPUT+=("${fields[i + 4]}")
    TASK_KINDS+=("${fields[i + 5]}")
    CHECK_PROGRAMS+=("${fields[i + 6]}")
    JURY_PROGRAMS+=("${fields[i + 7]}")
    TASK_MEMORY+=("${fields[i + 8]}")
    TASK_OUTPUT+=("${fields[i + 9]}")
  done
}

# load_exit_codes TOOL PREFIX NAME...: the exit codes of TOOL from its own
# table (TOOL --exit-codes), as PREFIX_NAME for each NAME, which it must list.
load_exit_codes() {
  local tool=$TOOLS_DIR/$1 prefix=$2 table name code
  shift 2
  table=$("$tool" --exit-codes) || die "$tool lists no exit codes"
  while read -r name code; do
    [[ $name =~ ^[A-Z_]+$ && $code =~ ^[0-9]+$ ]] || die "$tool lists an exit code as \"$name $code\""
    printf -v "${prefix}_$name" '%s' "$code"
  done <<<"$table"
  for name in "$@"; do
    code=${prefix}_$name
    [ -n "${!code:-}" ] || die "$tool lists no exit code $name"
  done
}

# The runner's exit codes, as RUNNER_EXIT_RECORDED, RUNNER_EXIT_NO_PROGRAM,
# RUNNER_EXIT_USAGE, RUNNER_EXIT_NOT_RECORDED, RUNNER_EXIT_NO_BOX and
# RUNNER_EXIT_INTERRUPTED.
load_runner_exit_codes() {
  load_exit_codes runner RUNNER_EXIT RECORDED NO_PROGRAM USAGE NOT_RECORDED NO_BOX INTERRUPTED
}

# With COMPILE 1, grade_contestant first builds the contestant's programs
# from their sources with the compiler, given COMPILE_OPTIONS (its
# --languages and limits). check_compile readies it: the compiler's exit
# codes as COMPILER_EXIT_BUILT, _NOT_BUILT, _USAGE, _FAILED, _NO_BOX and
# _INTERRUPTED, and the language table of CONTESTDIR read once, so that a bad
# one stops the driver before any contestant (exit 2).
COMPILE=0 COMPILE_OPTIONS=()
check_compile() {
  need_program "$TOOLS_DIR/compiler"
  load_exit_codes compiler COMPILER_EXIT BUILT NOT_BUILT USAGE FAILED NO_BOX INTERRUPTED
  "$TOOLS_DIR/compiler" ${COMPILE_OPTIONS[@]+"${COMPILE_OPTIONS[@]}"} --list-languages -- "$1" \
    >/dev/null || die "the compiler cannot take the language table of $1 (above)"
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

# Installs into CONTESTDIR, under the checker file name of every task in
# TASKS (load_tasks first), the program its kind of check wants: CHECKER
# for a placement task, the check program of BIN_DIR beside checker for the
# others, the jury's own program for a program check. Refuses (exit 2) when
# a program is missing, a target is a directory or a copy fails; every
# program is found before anything is installed.
install_checker() {
  local checker=$1 contest=$2 target tmp i sources=()
  for i in "${!TASKS[@]}"; do
    case ${TASK_KINDS[i]} in
      placement) sources[i]=$checker ;;
      program) sources[i]=${CHECK_PROGRAMS[i]} ;;
      *) sources[i]=$BIN_DIR/${CHECK_PROGRAMS[i]} ;;
    esac
    [ -x "${sources[i]}" ] && [ -f "${sources[i]}" ] ||
      die "no program ${sources[i]} for the ${TASK_KINDS[i]} check of ${TASKS[i]}$BUILD_HINT"
  done
  for i in "${!TASKS[@]}"; do
    target=${CHECKER_FILES[i]}
    [ ! -d "$contest/$target" ] || die "$contest/$target is a directory; not installed"
    # A copy renamed into place: a checker running from the old file goes on.
    tmp=$(mktemp "$contest/.install.XXXXXX")
    if ! { cp -- "${sources[i]}" "$tmp" && chmod 755 -- "$tmp" && mv -f -- "$tmp" "$contest/$target"; }; then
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

# Grades the contestant in CONTESTANTDIR: with COMPILE 1 the compiler first,
# with RUN 1 then the runner, then
# the checker of every task, then summary, all in that directory. The
# programs' screen output goes to the file SCREEN, or to standard output
# when SCREEN is empty; the driver's own line, naming the contestant, to
# standard output; what went wrong to standard error, one line each. Needs
# load_tasks and need_checkers first. Returns 1 when a program failed for
# this contestant, else 0. Changes the current directory.
grade_contestant() {
  local contest=$1 contestant=$2 run=$3 screen=$4
  local label=${contestant##*/} failed=0 capture='' rc i task
  cd -- "$contestant" || die "cannot enter $contestant"
  if [ -n "$screen" ]; then
    : >"$screen" || die "cannot write $screen"
    exec 3>>"$screen"
  else
    # Kept in a file as well, so that a stop line can be read back.
    capture=$(mktemp) || die "cannot make a temporary file"
    exec 3>"$capture"
  fi

  if [ "$COMPILE" -eq 1 ]; then
    printf '%s: compile\n' "$label"
    rc=0
    # Its line per task to standard output; a source that did not build is
    # the contestant's: its record says why, the checker finds no program.
    "$TOOLS_DIR/compiler" ${COMPILE_OPTIONS[@]+"${COMPILE_OPTIONS[@]}"} -- "$contest" "$contestant" ||
      rc=$?
    case $rc in
      "$COMPILER_EXIT_BUILT" | "$COMPILER_EXIT_NOT_BUILT") ;;
      "$COMPILER_EXIT_NO_BOX") contestant_failed "the compiler can set up no box here (its message above)" ;;
      "$COMPILER_EXIT_FAILED")
        contestant_failed "the compiler could not build or record every source (its message above;" \
          "XX in $contestant/TASK.compile)"
        ;;
      "$COMPILER_EXIT_INTERRUPTED")
        contestant_failed "interrupted while compiling"
        close_capture
        return 1
        ;;
      *) contestant_failed "the compiler ended with exit code $rc (its message above)" ;;
    esac
  fi
  if [ "$run" -eq 1 ]; then
    for i in "${!TASKS[@]}"; do
      task=${TASKS[i]}
      printf '%s: %s\n' "$label" "$task"
      rc=0
      # Its lines, and stamp's before each test case, to standard output;
      # the task's own limits and empty_output from its settings.
      "$TOOLS_DIR/runner" --stamp "$BIN_DIR/stamp" --empty-output="${TASK_EMPTY_OUTPUT[i]}" \
        --memory "${TASK_MEMORY[i]}" --max-output "${TASK_OUTPUT[i]}" \
        "$contest" "$task" "$contestant" || rc=$?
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
          close_capture
          return 1
          ;;
        *) contestant_failed "the runner ended with exit code $rc for $task (its message above)" ;;
      esac
    done
  else
    printf '%s\n' "$label"
  fi
  # Read anew after a run; else as read_run_reports may have read them first.
  if [ "$run" -eq 1 ] || [ -z "${RUN_REPORTS[$contestant]+read}" ]; then
    read_run_reports "$contestant"
  fi
  printf '%s' "${RUN_REPORTS[$contestant]}" >&2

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
  close_capture
  return "$failed"
}

# The helpers below work on grade_contestant's locals (label, failed,
# screen, capture, contest, contestant), which bash lets the functions it
# calls see.

# The screen file or capture closed, the capture removed.
close_capture() {
  exec 3>&-
  [ -z "$capture" ] || rm -f -- "$capture"
}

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

# The lines that name, for each task of TASKS, the test cases whose run record
# (CONTESTANTDIR/TASK.run) has a status other than OK, for every
# CONTESTANTDIR given, into RUN_REPORTS (by directory). driver-files reads the
# records, once for all the directories, and only when there is one.
declare -A RUN_REPORTS=()
read_run_reports() {
  local dirs=("$@") d task any=0 fields=() i
  for d in "${dirs[@]}"; do
    RUN_REPORTS[$d]=
    for task in "${TASKS[@]}"; do [ ! -f "$d/$task.run" ] || any=1; done
  done
  [ "$any" -eq 1 ] || return 0
  # The directories through a pipe: a command line holds too few of them.
  mapfile -d '' -t fields < <("$TOOLS_DIR/driver-files" run-records \
    --contestants <(printf '%s\0' "${dirs[@]}") -0 "${#TASKS[@]}" "${TASKS[@]}")
  wait "$!" || die "$TOOLS_DIR/driver-files could not read the run records"
  for ((i = 0; i + 1 < ${#fields[@]}; i += 2)); do
    [[ ${fields[i]} =~ ^[0-9]+$ ]] && [ "${fields[i]}" -lt "${#dirs[@]}" ] ||
      die "$TOOLS_DIR/driver-files named no directory given"
    d=${dirs[fields[i]]}
    RUN_REPORTS[$d]+="$PROGRAM: ${d##*/}: ${fields[i + 1]}"$'\n'
  done
}
