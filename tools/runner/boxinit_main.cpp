// boxinit: the first process inside a runner's box (pid 1 of its pid
// namespace). It starts the contestant's program, reaps whatever the program
// leaves behind, and reports the program's own wait status to the runner:
// bwrap alone folds a death by signal N into exit code 128 + N.
//
//   boxinit REPORTFD GOFD PROGRAM [ADDRESSSPACE]
//   boxinit --command REPORTFD GOFD RESULTFD RESULT MAXBYTES ADDRESSSPACE|- -- ARGV...
//
// The second form runs a command (a compiler) with its arguments, its
// standard error joined to its standard output, and once it has exited with
// 0 and every process of the box has ended copies the file /box/RESULT
// (never through a link; at most MAXBYTES + 1 bytes) to RESULTFD: "result
// N" (the bytes copied) or "result_error E" comes before "status".
//
// ADDRESSSPACE, where no memory control group limits the box, is the
// program's RLIMIT_AS in bytes: set for the program alone, not for bwrap or
// this process.
// Report lines on REPORTFD: "ready 0" once the box is set up; the program is
// started only when a byte arrives on GOFD, so that the runner can read the
// CPU time the setup took first. Then "started 0" once the program runs, and
// "cpu_us N" (CPU time of the processes reaped) with "status N" (its raw wait
// status), "exec E" (errno of a failed exec) or
// "setup E" (errno of a failure of the box itself, never the program's).
// Once the program has ended, boxinit kills and reaps every process left in
// the namespace before it reports, so that their CPU time is counted too.
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Report(int fd, const char* what, int value) {
  char line[64];
  const int n = std::snprintf(line, sizeof line, "%s %d\n", what, value);
  if (n <= 0) return;
  ssize_t ignored = write(fd, line, static_cast<std::size_t>(n));
  (void)ignored;
}

void ReportLong(int fd, const char* what, long long value) {
  char line[64];
  const int n = std::snprintf(line, sizeof line, "%s %lld\n", what, value);
  if (n <= 0) return;
  ssize_t ignored = write(fd, line, static_cast<std::size_t>(n));
  (void)ignored;
}

// Kills every other process of the namespace (boxinit is its pid 1) and
// reaps them all: each orphan comes to pid 1, and what a dying parent never
// waited for comes with it. Waits 2 s at most in all, however many there
// are, so that a process the kernel holds cannot keep the report back; the
// runner ends what is left.
void EndTheRest() {
  kill(-1, SIGKILL);
  for (int waits = 0; waits < 2000;) {
    const pid_t r = waitpid(-1, nullptr, WNOHANG);
    if (r < 0 && errno == ECHILD) return;
    if (r <= 0) {
      const timespec ms{0, 1'000'000};
      nanosleep(&ms, nullptr);
      ++waits;
    }
  }
}

// A command's result, /box/NAME, onto `to`: only a regular file, opened
// without following a link, at most `max` + 1 bytes.
void CopyResult(int report, int to, const char* name, long long max) {
  std::string path = std::string("/box/") + name;
  const int from = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat st {};
  if (from < 0 || fstat(from, &st) != 0 || !S_ISREG(st.st_mode)) {
    Report(report, "result_error", from < 0 ? errno : EINVAL);
    if (from >= 0) close(from);
    return;
  }
  long long copied = 0;
  char chunk[64 * 1024];
  while (copied <= max) {
    const ssize_t n = read(from, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      Report(report, "result_error", errno);
      close(from);
      return;
    }
    if (n == 0) break;
    const std::size_t keep = static_cast<std::size_t>(std::min<long long>(n, max + 1 - copied));
    for (std::size_t at = 0; at < keep;) {
      const ssize_t w = write(to, chunk + at, keep - at);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        Report(report, "result_error", w < 0 ? errno : ENOSPC);
        close(from);
        return;
      }
      at += static_cast<std::size_t>(w);
    }
    copied += static_cast<long long>(keep);
  }
  close(from);
  ReportLong(report, "result", copied);
}

// Every descriptor from `first` up is closed; the program gets only 0, 1, 2.
void CloseFrom(int first) { syscall(SYS_close_range, first, ~0U, 0); }

int Descriptor(const char* text) {
  char* end = nullptr;
  const long fd = std::strtol(text, &end, 10);
  return *end == '\0' && fd >= 3 && fd <= 1000 ? static_cast<int>(fd) : -1;
}

}  // namespace

int main(int argc, char** argv) {
  // The command form: its fields, then the same start as a program's.
  const bool command =
      argc >= 10 && std::strcmp(argv[1], "--command") == 0 && std::strcmp(argv[8], "--") == 0;
  int resultFd = -1;
  const char* resultName = nullptr;
  long long resultMax = 0;
  char** programArgs = nullptr;
  if (command) {
    resultFd = Descriptor(argv[4]);
    resultName = argv[5];
    char* end = nullptr;
    resultMax = std::strtoll(argv[6], &end, 10);
    if (resultFd < 0 || *end != '\0' || resultMax < 0 || std::strchr(resultName, '/')) return 2;
    programArgs = argv + 9;
    // The rest reads as the program form: REPORTFD GOFD PROGRAM [ADDRESSSPACE].
    char* shifted[] = {argv[0], argv[2], argv[3], argv[9], argv[7], nullptr};
    argc = std::strcmp(argv[7], "-") == 0 ? 4 : 5;
    for (int i = 0; i <= 5; ++i) argv[i] = shifted[i];
  }
  if (argc != 4 && argc != 5) {
    std::fputs(
        "usage: boxinit REPORTFD GOFD PROGRAM [ADDRESSSPACE]\n"
        "       boxinit --command REPORTFD GOFD RESULTFD RESULT MAXBYTES ADDRESSSPACE|- -- "
        "ARGV...\n"
        "(started by the runner or the compiler inside its box)\n",
        stderr);
    return 2;
  }
  rlim_t addressSpace = RLIM_INFINITY;
  if (argc == 5) {
    char* end = nullptr;
    addressSpace = std::strtoull(argv[4], &end, 10);
    if (*end != '\0') return 2;
  }
  const int report = Descriptor(argv[1]);
  const int go = Descriptor(argv[2]);
  if (report < 0 || go < 0) return 2;
  // Not dumpable: the program, same uid, cannot ptrace this process and
  // forge its report.
  prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);

  Report(report, "ready", 0);
  char byte = 0;
  ssize_t got = 0;
  do {
    got = read(go, &byte, 1);
  } while (got < 0 && errno == EINTR);
  if (got != 1) return 1;
  close(go);

  // The child reports a failure as {step, errno}: kSetup before the exec
  // (the box's fault, not the program's), kExec for the exec itself.
  constexpr int kSetup = 0;
  constexpr int kExec = 1;
  int execPipe[2];
  if (pipe2(execPipe, O_CLOEXEC) != 0) {
    Report(report, "setup", errno);
    return 1;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    Report(report, "setup", errno);
    return 1;
  }
  if (pid == 0) {
    int failFd = execPipe[1];
    auto fail = [&failFd](int step) {
      const int failure[2] = {step, errno};
      ssize_t ignored = write(failFd, failure, sizeof failure);
      (void)ignored;
      _exit(127);
    };
    // Standard error stays the runner's pipe, which keeps its start for the
    // jury; a command's messages are its log, standard error joining standard
    // output.
    if (command && dup2(1, 2) < 0) fail(kSetup);
    // Keep only the pipe that reports a failed exec (closed at exec).
    if (execPipe[1] != 3 && dup3(execPipe[1], 3, O_CLOEXEC) < 0) fail(kSetup);
    failFd = 3;
    CloseFrom(4);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (addressSpace != RLIM_INFINITY) {
      const rlimit limit{addressSpace, addressSpace};
      if (setrlimit(RLIMIT_AS, &limit) != 0) fail(kSetup);
    }
    char* programArgv[] = {argv[3], nullptr};
    execv(argv[3], command ? programArgs : programArgv);
    fail(kExec);
  }
  close(execPipe[1]);
  int failure[2] = {0, 0};
  do {
    got = read(execPipe[0], failure, sizeof failure);
  } while (got < 0 && errno == EINTR);
  close(execPipe[0]);
  if (got == static_cast<ssize_t>(sizeof failure)) {
    waitpid(pid, nullptr, 0);
    Report(report, failure[0] == kExec ? "exec" : "setup", failure[1]);
    return 0;
  }
  Report(report, "started", 0);
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(-1, &status, 0);
    if (done == pid) {
      EndTheRest();
      // The CPU time of every process of the box, bwrap's setup and this
      // process not among them: the measure where no control group counts.
      rusage children{};
      getrusage(RUSAGE_CHILDREN, &children);
      const long long micros =
          (static_cast<long long>(children.ru_utime.tv_sec) + children.ru_stime.tv_sec) *
              1'000'000 +
          children.ru_utime.tv_usec + children.ru_stime.tv_usec;
      ReportLong(report, "cpu_us", micros);
      if (command && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        CopyResult(report, resultFd, resultName, resultMax);
      Report(report, "status", status);
      return 0;
    }
    if (done < 0 && errno != EINTR) {
      Report(report, "setup", errno);
      return 1;
    }
  }
}
