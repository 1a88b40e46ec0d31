#include "runner/sandbox.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>

namespace tools {

namespace {

constexpr int kPollMillis = 10;
// What bwrap itself says on standard error, kept for the message of a box
// that could not be set up.
constexpr std::size_t kMaxBwrapMessage = 2000;
// bwrap and boxinit count against the box's process limit.
constexpr int64_t kBoxOwnProcesses = 2;

// Descriptors as bwrap and boxinit find them.
constexpr int kReportFd = 3;
constexpr int kProgramFd = 4;
constexpr int kInitFd = 5;
constexpr int kGoFd = 6;
constexpr int kStartErrorFd = 7;

int64_t NowNanos() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

int64_t RusageNanos(const rusage& ru) {
  auto nanos = [](const timeval& tv) {
    return int64_t{tv.tv_sec} * 1'000'000'000 + int64_t{tv.tv_usec} * 1000;
  };
  return nanos(ru.ru_utime) + nanos(ru.ru_stime);
}

void SleepMillis(int ms) {
  timespec ts{0, static_cast<long>(ms) * 1'000'000};
  nanosleep(&ts, nullptr);
}

// A sealed in-memory copy of the test input: the program cannot write to it,
// not even by reopening /proc/self/fd/0.
int SealedCopy(int fd, std::string& error) {
  const int copy = memfd_create("input", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (copy < 0) {
    error = std::string("cannot copy the test input: ") + std::strerror(errno);
    return -1;
  }
  char buffer[64 * 1024];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::string("cannot read the test input: ") + std::strerror(errno);
      close(copy);
      return -1;
    }
    if (n == 0) break;
    if (write(copy, buffer, static_cast<std::size_t>(n)) != n) {
      error = std::string("cannot copy the test input: ") + std::strerror(errno);
      close(copy);
      return -1;
    }
  }
  if (fcntl(copy, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0 ||
      lseek(copy, 0, SEEK_SET) != 0) {
    error = std::string("cannot seal the test input: ") + std::strerror(errno);
    close(copy);
    return -1;
  }
  return copy;
}

void AddLink(std::vector<std::string>& args, const char* path) {
  struct stat st {};
  if (lstat(path, &st) != 0) return;
  if (S_ISLNK(st.st_mode)) {
    char target[4096];
    const ssize_t n = readlink(path, target, sizeof target - 1);
    if (n <= 0) return;
    args.insert(args.end(), {"--symlink", std::string(target, static_cast<std::size_t>(n)), path});
  } else if (S_ISDIR(st.st_mode)) {
    args.insert(args.end(), {"--ro-bind", path, path});
  }
}

void SetLimit(int resource, int64_t soft, int64_t hard) {
  rlimit r{static_cast<rlim_t>(soft), static_cast<rlim_t>(hard)};
  setrlimit(resource, &r);
}

[[noreturn]] void FailStart(int fd, int step) {
  int report[2] = {step, errno};
  ssize_t ignored = write(fd, report, sizeof report);
  (void)ignored;
  _exit(127);
}

struct ChildFds {
  int input, output, bwrapErr, report, program, init, go, startError;
};

// The child's side: enters the control group, sets the limits, drops to the
// box user and starts bwrap. Never returns; reports a failed step through
// the start-error pipe as "step errno".
[[noreturn]] void StartBox(const BoxSetup& s, const BoxCgroup& group, const ChildFds& f,
                           const std::vector<std::string>& args) {
  setpgid(0, 0);
  for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGCHLD}) signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  std::string ignoredError;
  int errorFd = f.startError;
  auto fail = [&](int failedStep) { FailStart(errorFd, failedStep); };
  if (!group.EnterSelf(ignoredError)) fail(1);
  // Every descriptor first above the ones it is moved to, then into place.
  const int from[] = {f.input,   f.output, f.bwrapErr, f.report,
                      f.program, f.init,   f.go,       f.startError};
  constexpr int kCount = 8;
  int high[kCount];
  for (int i = 0; i < kCount; ++i) {
    high[i] = fcntl(from[i], F_DUPFD_CLOEXEC, 100);
    if (high[i] < 0) fail(2);
  }
  errorFd = high[kStartErrorFd];
  for (int i = 0; i < kStartErrorFd; ++i)
    if (dup2(high[i], i) < 0) fail(2);
  if (dup3(high[kStartErrorFd], kStartErrorFd, O_CLOEXEC) < 0) fail(2);
  errorFd = kStartErrorFd;
  syscall(SYS_close_range, kStartErrorFd + 1, ~0U, 0);
  const BoxLimits& l = s.limits;
  SetLimit(RLIMIT_CORE, 0, 0);
  SetLimit(RLIMIT_NOFILE, l.openFiles, l.openFiles);
  // A backstop for the disk: no file of the box grows past the larger of
  // the output and the scratch limits.
  const int64_t fileMax = std::max(l.outputBytes, l.scratchBytes) + 1;
  SetLimit(RLIMIT_FSIZE, fileMax, fileMax);
  // Per process, in whole seconds: the runner watches the tree's CPU time
  // itself where a control group counts it, so this only catches what
  // slips by; without one, it is the limit.
  const int64_t cpuSeconds = (l.cpuNanos + 999'999'999) / 1'000'000'000;
  if (s.cgroups.cpu()) {
    SetLimit(RLIMIT_CPU, cpuSeconds + 1, cpuSeconds + 2);
  } else {
    SetLimit(RLIMIT_CPU, cpuSeconds, cpuSeconds + 1);
  }
  // A box user's tasks are the box's; the caller's own user has others too.
  if (!s.cgroups.pids()) {
    const int64_t tasks = s.userTasks + l.processes + kBoxOwnProcesses;
    SetLimit(RLIMIT_NPROC, tasks, tasks);
  }
  if (s.dropUser) {
    const gid_t gid = static_cast<gid_t>(s.uid);
    if (setgroups(0, nullptr) != 0 || setresgid(gid, gid, gid) != 0) fail(3);
    if (setresuid(s.uid, s.uid, s.uid) != 0) fail(3);
  }
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) fail(3);
  std::vector<char*> argv;
  std::vector<std::string> owned = args;
  argv.push_back(const_cast<char*>(s.bwrap.c_str()));
  for (std::string& a : owned) argv.push_back(a.data());
  argv.push_back(nullptr);
  char* noEnvironment[] = {nullptr};
  execve(s.bwrap.c_str(), argv.data(), noEnvironment);
  FailStart(errorFd, 4);
}

std::string StartErrorText(int step, int error) {
  const char* what = step == 1   ? "cannot enter the box's control group"
                     : step == 2 ? "cannot pass descriptors to the box"
                     : step == 3 ? "cannot drop to the box user"
                                 : "cannot start bwrap";
  return std::string(what) + ": " + std::strerror(error);
}

// Reads what a non-blocking pipe holds now into `into` (up to `max` bytes
// kept). False once it has reached its end.
bool Drain(int fd, std::string& into, std::size_t max) {
  char chunk[4096];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n > 0) {
      const std::size_t keep =
          std::min(static_cast<std::size_t>(n), max - std::min(max, into.size()));
      into.append(chunk, keep);
      continue;
    }
    if (n == 0) return false;
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK;
  }
}

struct InitReport {
  bool ready = false;
  bool started = false;
  std::optional<int> status;         // the program's wait status
  std::optional<int> execError;      // errno of its failed exec
  std::optional<int> setupError;     // errno of a failure of boxinit itself
  std::optional<int64_t> cpuMicros;  // of the processes boxinit reaped
};

void ParseReport(const std::string& text, InitReport& r) {
  std::size_t at = 0;
  for (std::size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1) {
    const std::string line = text.substr(at, nl - at);
    const std::size_t blank = line.find(' ');
    if (blank == std::string::npos) continue;
    const std::string key = line.substr(0, blank);
    long long value = 0;
    try {
      value = std::stoll(line.substr(blank + 1));
    } catch (...) {
      continue;
    }
    if (key == "cpu_us") {
      r.cpuMicros = value;
      continue;
    }
    if (value < INT_MIN || value > INT_MAX) continue;
    if (key == "ready") r.ready = true;
    if (key == "started") r.started = true;
    if (key == "status") r.status = static_cast<int>(value);
    if (key == "exec") r.execError = static_cast<int>(value);
    if (key == "setup") r.setupError = static_cast<int>(value);
  }
}

std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  for (char& c : s)
    if (c == '\n') c = ' ';
  return s;
}

}  // namespace

BoxLease::~BoxLease() {
  if (fd_ >= 0) close(fd_);
}

bool BoxLease::Acquire(std::string& error) {
  if (mkdir(kBoxLockDir, 0755) != 0 && errno != EEXIST) {
    error = std::string("cannot make ") + kBoxLockDir + ": " + std::strerror(errno);
    return false;
  }
  for (int n = 0; n < kMaxBoxes; ++n) {
    const uid_t uid = kBoxUidBase + static_cast<uid_t>(n);
    if (getpwuid(uid) != nullptr || getgrgid(static_cast<gid_t>(uid)) != nullptr) continue;
    const std::string path = std::string(kBoxLockDir) + "/box-" + std::to_string(n) + ".lock";
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
      error = "cannot open " + path + ": " + std::strerror(errno);
      return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      fd_ = fd;
      number_ = n;
      return true;
    }
    close(fd);
  }
  error = "all " + std::to_string(kMaxBoxes) + " boxes are in use";
  return false;
}

std::vector<std::string> BwrapArguments(const BoxSetup& s) {
  std::vector<std::string> a;
  auto add = [&a](std::initializer_list<std::string> words) { a.insert(a.end(), words); };
  add({"--unshare-all", "--unshare-user", "--disable-userns", "--die-with-parent"});
  add({"--new-session", "--as-pid-1", "--hostname", "box", "--clearenv"});
  add({"--setenv", "PATH", "/usr/local/bin:/usr/bin:/bin"});
  add({"--setenv", "HOME", "/box", "--setenv", "LANG", "C"});
  add({"--ro-bind", "/usr", "/usr"});
  for (const char* link : {"/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32"})
    AddLink(a, link);
  add({"--proc", "/proc", "--dev", "/dev"});
  add({"--size", std::to_string(s.limits.scratchBytes), "--tmpfs", "/box"});
  add({"--symlink", "/box", "/tmp", "--dir", "/prog"});
  add({"--perms", "0555", "--ro-bind-data", std::to_string(kProgramFd), "/prog/" + s.name});
  add({"--perms", "0555", "--ro-bind-data", std::to_string(kInitFd), "/prog/.init"});
  add({"--chdir", "/box", "--remount-ro", "/"});
  add({"/prog/.init", std::to_string(kReportFd), std::to_string(kGoFd), "/prog/" + s.name});
  // Without a memory control group, boxinit limits the program's address space.
  if (!s.cgroups.memory()) a.push_back(std::to_string(s.limits.memoryBytes));
  return a;
}

RunOutcome RunInBox(const BoxSetup& s, int inputFd, int outputFd) {
  RunOutcome outcome;
  outcome.ending = RunEnding::kBoxFailed;
  std::string error;
  BoxCgroup group;
  CgroupLimits cl;
  cl.memoryBytes = s.limits.memoryBytes;
  cl.pids = s.limits.processes + kBoxOwnProcesses;
  if (!group.Create(s.cgroups, s.groupName, cl, error)) {
    outcome.startError = error;
    return outcome;
  }
  const int input = SealedCopy(inputFd, error);
  if (input < 0) {
    outcome.startError = error;
    return outcome;
  }
  // The program file keeps its execute right or its lack of one.
  struct stat programStat {};
  const int programFd = open(s.program.c_str(), O_RDONLY | O_CLOEXEC);
  const int initFd = open(s.boxinit.c_str(), O_RDONLY | O_CLOEXEC);
  int errPipe[2] = {-1, -1};
  int reportPipe[2] = {-1, -1};
  int startPipe[2] = {-1, -1};
  int goPipe[2] = {-1, -1};
  auto closeAll = [&] {
    for (int fd : {input, programFd, initFd, errPipe[0], errPipe[1], reportPipe[0], reportPipe[1],
                   startPipe[0], startPipe[1], goPipe[0], goPipe[1]})
      if (fd >= 0) close(fd);
  };
  if (programFd < 0 || initFd < 0 || fstat(programFd, &programStat) != 0) {
    outcome.startError = std::string("cannot open ") + (programFd < 0 ? s.program : s.boxinit) +
                         ": " + std::strerror(errno);
    closeAll();
    return outcome;
  }
  if (pipe2(errPipe, O_CLOEXEC) != 0 || pipe2(reportPipe, O_CLOEXEC) != 0 ||
      pipe2(startPipe, O_CLOEXEC) != 0 || pipe2(goPipe, O_CLOEXEC) != 0) {
    outcome.startError = std::string("cannot set up the run: ") + std::strerror(errno);
    closeAll();
    return outcome;
  }
  std::vector<std::string> args = BwrapArguments(s);
  if (!(programStat.st_mode & S_IXUSR)) {
    // A program without the execute right stays without it in the box.
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
      if (args[i] == "--perms" && args[i + 1] == "0555") {
        args[i + 1] = "0444";
        break;
      }
  }

  const int64_t start = NowNanos();
  const pid_t pid = fork();
  if (pid < 0) {
    outcome.startError = std::string("cannot start the box: ") + std::strerror(errno);
    closeAll();
    return outcome;
  }
  if (pid == 0)
    StartBox(
        s, group,
        {input, outputFd, errPipe[1], reportPipe[1], programFd, initFd, goPipe[0], startPipe[1]},
        args);
  for (int* fd : {&errPipe[1], &reportPipe[1], &startPipe[1], &goPipe[0]}) {
    close(*fd);
    *fd = -1;
  }
  int64_t cpuByWait = 0;
  int64_t peakByWait = 0;
  auto reap = [&](pid_t which, int flags, int* status) {
    rusage ru{};
    int st = 0;
    pid_t got;
    do {
      got = wait4(which, &st, flags, &ru);
    } while (got < 0 && errno == EINTR);
    if (got > 0) {
      cpuByWait += RusageNanos(ru);
      peakByWait = std::max<int64_t>(peakByWait, int64_t{ru.ru_maxrss} * 1024);
      if (status) *status = st;
    }
    return got;
  };

  int report[2] = {0, 0};
  ssize_t got = 0;
  do {
    got = read(startPipe[0], report, sizeof report);
  } while (got < 0 && errno == EINTR);
  if (got == static_cast<ssize_t>(sizeof report)) {
    reap(pid, 0, nullptr);
    outcome.startError = StartErrorText(report[0], report[1]);
    closeAll();
    return outcome;
  }

  for (int fd : {errPipe[0], reportPipe[0]}) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  std::string reportText;
  std::string bwrapText;
  InitReport init;
  // The CPU time bwrap took to set the box up, read before the program
  // starts: it is not the program's.
  std::optional<int64_t> setupCpu;
  bool bwrapEnded = false;
  bool cpuOver = false;
  bool wallOver = false;
  bool outputOver = false;
  int bwrapStatus = 0;
  int64_t end = 0;
  for (;;) {
    if (stopRequested) break;
    Drain(reportPipe[0], reportText, 4096);
    Drain(errPipe[0], bwrapText, kMaxBwrapMessage);
    ParseReport(reportText, init);
    if (init.status || init.execError || init.setupError) {
      end = NowNanos();
      break;
    }
    if (init.ready && !setupCpu) {
      setupCpu = group.CpuNanos().value_or(0);
      const char go = 'g';
      if (write(goPipe[1], &go, 1) != 1) break;
    }
    if (reap(pid, WNOHANG, &bwrapStatus) == pid) {
      end = NowNanos();
      bwrapEnded = true;
      // The report may have come with the end.
      Drain(reportPipe[0], reportText, 4096);
      Drain(errPipe[0], bwrapText, kMaxBwrapMessage);
      ParseReport(reportText, init);
      break;
    }
    const int64_t now = NowNanos();
    if (now - start >= s.limits.wallNanos) {
      wallOver = true;
      end = now;
      break;
    }
    if (std::optional<int64_t> cpu = group.CpuNanos();
        cpu && setupCpu && *cpu - *setupCpu >= s.limits.cpuNanos) {
      cpuOver = true;
      end = now;
      break;
    }
    struct stat outStat {};
    if (fstat(outputFd, &outStat) == 0 && outStat.st_size > s.limits.outputBytes) {
      outputOver = true;
      end = now;
      break;
    }
    pollfd p[2] = {{reportPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    poll(p, 2, kPollMillis);
  }

  // Everything of the box ends now: the control group at once where it can
  // (cgroup.kill), and bwrap, whose end takes the box's pid namespace with it.
  group.KillAll();
  if (!bwrapEnded) {
    kill(pid, SIGKILL);
    reap(pid, 0, &bwrapStatus);
  }
  const bool emptied = group.WaitEmpty();
  // boxinit, left without its parent, comes to this process (a subreaper)
  // and is reaped here with the CPU time it collected from the program.
  const int64_t reapUntil = NowNanos() + 2'000'000'000;
  for (;;) {
    const pid_t r = reap(-1, WNOHANG, nullptr);
    if (r < 0) break;  // no child left
    if (r == 0) {
      if (NowNanos() > reapUntil) break;
      SleepMillis(1);
    }
  }
  outcome.elapsedNanos = end - start;
  outcome.cpuNanos = s.cgroups.cpu() ? group.CpuNanos() : std::nullopt;
  if (outcome.cpuNanos) {
    outcome.cpuNanos = std::max<int64_t>(0, *outcome.cpuNanos - setupCpu.value_or(0));
  } else if (init.cpuMicros && *init.cpuMicros >= 0) {
    // boxinit's count leaves bwrap's setup out; it is there when the
    // program ended by itself.
    outcome.cpuNanos = *init.cpuMicros * 1000;
  } else {
    outcome.cpuNanos = cpuByWait;
  }
  outcome.peakBytes = s.cgroups.memory() ? group.PeakBytes() : std::optional<int64_t>(peakByWait);
  const bool memoryHit = group.MemoryLimitHit();
  group.Remove();
  closeAll();

  struct stat outStat {};
  if (fstat(outputFd, &outStat) == 0 && outStat.st_size > s.limits.outputBytes) outputOver = true;
  const bool signalled = init.status && WIFSIGNALED(*init.status);
  const int signal = signalled ? WTERMSIG(*init.status) : 0;
  if (stopRequested) {
    outcome.ending = RunEnding::kInterrupted;
  } else if (!emptied) {
    outcome.startError = "the box's processes did not end when killed";
  } else if (!setupCpu) {
    // boxinit never said the box was ready: whatever ended it, no program
    // ran, and the box itself failed.
    std::string said = Trimmed(bwrapText);
    if (said.empty())
      said = wallOver ? "it was not set up within the wall-clock guard"
             : WIFEXITED(bwrapStatus)
                 ? "bwrap exit code " + std::to_string(WEXITSTATUS(bwrapStatus))
                 : "bwrap killed by signal " + std::to_string(WTERMSIG(bwrapStatus));
    outcome.startError = "the box could not be set up: " + said;
  } else if (init.setupError) {
    outcome.startError = std::string("the box could not start the program: ") +
                         std::strerror(*init.setupError) +
                         " (is the host's /dev/null a character device?)";
  } else if (outputOver || signal == SIGXFSZ) {
    outcome.ending = RunEnding::kOutputLimit;
  } else if (cpuOver || wallOver || signal == SIGXCPU ||
             (signal == SIGKILL && outcome.cpuNanos.value_or(0) >= s.limits.cpuNanos)) {
    outcome.ending = RunEnding::kTimedOut;
    outcome.byWallGuard = wallOver;
  } else if (memoryHit) {
    outcome.ending = RunEnding::kMemoryLimit;
  } else if (init.execError) {
    outcome.ending = RunEnding::kNotStarted;
    outcome.startError = std::string("cannot start the program: ") + std::strerror(*init.execError);
  } else if (signalled) {
    outcome.ending = RunEnding::kSignalled;
    outcome.signal = signal;
  } else if (init.status) {
    outcome.ending = RunEnding::kExited;
    outcome.exitCode = WEXITSTATUS(*init.status);
  } else {
    // bwrap ended without the program's report: the box itself failed.
    std::string said = Trimmed(bwrapText);
    if (said.empty())
      said = WIFEXITED(bwrapStatus)
                 ? "bwrap exit code " + std::to_string(WEXITSTATUS(bwrapStatus))
                 : "bwrap killed by signal " + std::to_string(WTERMSIG(bwrapStatus));
    outcome.startError = "the box could not be set up: " + said;
  }
  return outcome;
}

int64_t TasksOfUser(uid_t uid) {
  int64_t tasks = 0;
  DIR* proc = opendir("/proc");
  if (!proc) return 0;
  while (dirent* e = readdir(proc)) {
    if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
    const std::string dir = std::string("/proc/") + e->d_name;
    struct stat st {};
    if (stat(dir.c_str(), &st) != 0 || st.st_uid != uid) continue;
    DIR* threads = opendir((dir + "/task").c_str());
    if (!threads) continue;
    while (dirent* t = readdir(threads))
      if (t->d_name[0] != '.') ++tasks;
    closedir(threads);
  }
  closedir(proc);
  return tasks;
}

std::optional<std::string> SandboxUnusable(const std::string& bwrap, bool dropUser, uid_t uid) {
  if (access(bwrap.c_str(), X_OK) != 0)
    return bwrap + " cannot be run (" + std::strerror(errno) + "); install bubblewrap";
  int errPipe[2];
  if (pipe2(errPipe, O_CLOEXEC) != 0)
    return std::string("cannot set up a pipe: ") + std::strerror(errno);
  const pid_t pid = fork();
  if (pid < 0) return std::string("cannot fork: ") + std::strerror(errno);
  if (pid == 0) {
    dup2(errPipe[1], 2);
    const int nullFd = open("/dev/null", O_RDWR);
    dup2(nullFd, 0);
    dup2(nullFd, 1);
    if (dropUser) {
      const gid_t gid = static_cast<gid_t>(uid);
      if (setgroups(0, nullptr) != 0 || setresgid(gid, gid, gid) != 0 ||
          setresuid(uid, uid, uid) != 0)
        _exit(126);
    }
    prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
    std::vector<std::string> args = {bwrap,
                                     "--unshare-all",
                                     "--unshare-user",
                                     "--disable-userns",
                                     "--die-with-parent",
                                     "--ro-bind",
                                     "/usr",
                                     "/usr"};
    for (const char* link : {"/bin", "/lib", "/lib64"}) AddLink(args, link);
    args.insert(args.end(),
                {"--proc", "/proc", "--dev", "/dev", "--tmpfs", "/box", "/usr/bin/true"});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    char* noEnvironment[] = {nullptr};
    execve(bwrap.c_str(), argv.data(), noEnvironment);
    _exit(127);
  }
  close(errPipe[1]);
  std::string said;
  char chunk[512];
  for (ssize_t n; (n = read(errPipe[0], chunk, sizeof chunk)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    if (said.size() < kMaxBwrapMessage) said.append(chunk, static_cast<std::size_t>(n));
  }
  close(errPipe[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return std::nullopt;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 126) return "cannot drop to the box user";
  said = Trimmed(said);
  return "bwrap cannot make a box here" + (said.empty() ? std::string() : ": " + said);
}

}  // namespace tools
