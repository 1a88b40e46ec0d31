# shellcheck shell=bash
# Shared by grade-one and grade-all (sourced, not run). Every name taken from
# a file stays in a quoted variable and reaches a program as one argument;
# nothing read from a file is ever run through a shell.

if ((BASH_VERSINFO[0] < 5 || (BASH_VERSINFO[0] == 5 && BASH_VERSINFO[1] < 1))); then
  echo "${PROGRAM:-grading}: needs bash 5.1 or later" >&2
  exit 2
fi
export LC_ALL=C  # a-z/A-Z case folding only, bytes compared as bytes

# Where the programs are, found from these scripts' own place: installed,
# the scripts sit in PREFIX/lib/grading/tools with the programs in
# PREFIX/lib/grading/bin; in a checkout they sit in tools/ and the programs
# in the default build tree, build/bin and build/tools.
SCRIPT_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
if [ -f "${SCRIPT_DIR%/*}/bin/checker" ]; then
  GRADING_TREE=${SCRIPT_DIR%/*}
  BUILD_HINT=''
else
  GRADING_TREE=${SCRIPT_DIR%/*}/build
  BUILD_HINT=' (build first: cmake --preset release && cmake --build --preset release)'
fi
BIN_DIR=$GRADING_TREE/bin
TOOLS_DIR=$GRADING_TREE/tools

die() {
  echo "$PROGRAM: $*" >&2
  exit 2
}

# An absolute path for an existing directory, in the variable abs.
absolute_dir() {
  [ -d "$1" ] || die "no directory $1"
  abs=$(cd -- "$1" && pwd)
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

# Reads the task names of CONTESTDIR/verseny.dat into the array TASKS, after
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
  TASKS=()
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
    at=$((at + 4 + c))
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

# The file name under which the checker of TASK is installed: the task name,
# unless its last four characters begin with "." (the checker would take
# them for an extension and drop them), then the task name and ".exe".
checker_file() {
  local name=$1
  if [ "${#name}" -ge 4 ] && [ "${name: -4:1}" = . ]; then
    echo "$name.exe"
  else
    echo "$name"
  fi
}

# Installs the program CHECKER into CONTESTDIR under the checker file name of
# every task in TASKS (load_tasks first). Refuses (exit 2) when a target is a
# directory or a copy fails.
install_checker() {
  local checker=$1 contest=$2 task target tmp
  need_program "$checker"
  for task in "${TASKS[@]}"; do
    target=$(checker_file "$task")
    [ ! -d "$contest/$target" ] || die "$contest/$target is a directory; not installed"
    # A copy renamed into place: a checker running from the old file goes on.
    tmp=$(mktemp "$contest/.install.XXXXXX")
    if ! { cp -- "$checker" "$tmp" && chmod 755 -- "$tmp" && mv -f -- "$tmp" "$contest/$target"; }; then
      rm -f -- "$tmp"
      die "could not install $contest/$target"
    fi
  done
}
