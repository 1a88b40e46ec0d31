#include "checks/external/jury_program.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <system_error>

namespace external {
namespace {

using Clock = std::chrono::steady_clock;

// The process group being run, for the stop signals' handler; 0 when none.
volatile sig_atomic_t runningGroup = 0;

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void OnStopSignal(int sig) {
  const pid_t group = runningGroup;
  if (group > 0) {
    kill(-group, SIGKILL);
    kill(group, SIGKILL);  // before its setsid the group does not exist yet
  }
  // A user break ends the programs with 255 at once, as textio's handler does.
  if (sig == SIGINT) _exit(255);
  // SA_RESETHAND and SA_NODEFER: this ends the process as the signal would have.
  raise(sig);
}

void InstallStopHandlers() {
  for (int sig : kStopSignals) {
    struct sigaction sa {};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = sig == SIGINT ? 0 : static_cast<int>(SA_RESETHAND | SA_NODEFER);
    sigaction(sig, &sa, nullptr);
  }
  // Inherited as ignored, SIGCHLD would reap the child before waitpid sees it.
  signal(SIGCHLD, SIG_DFL);
}

// A descriptor closed when it goes.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { Close(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void Reset(int fd) {
    Close();
    fd_ = fd;
  }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

bool MakePipe(Fd& readEnd, Fd& writeEnd) {
  int p[2];
  if (pipe(p) != 0) return false;
  readEnd.Reset(p[0]);
  writeEnd.Reset(p[1]);
  return fcntl(p[0], F_SETFD, FD_CLOEXEC) == 0 && fcntl(p[1], F_SETFD, FD_CLOEXEC) == 0;
}

rlim_t Bound(int64_t value) { return static_cast<rlim_t>(std::max<int64_t>(value, 0)); }

struct ChildSetup {
  int stdinFd;
  int stdoutFd;
  int stderrFd;
  int statusFd;
  char** argv;
  rlimit cpu;
  rlimit memory;
  rlimit fileSize;
};

// After fork: only async-signal-safe calls. A failure writes its errno to
// the status pipe, which exec would have closed.
[[noreturn]] void StartChild(const ChildSetup& s) {
  const rlimit noCore{0, 0};
  if (setsid() < 0 || dup2(s.stdinFd, 0) < 0 || dup2(s.stdoutFd, 1) < 0 ||
      dup2(s.stderrFd, 2) < 0 || setrlimit(RLIMIT_CPU, &s.cpu) != 0 ||
      setrlimit(RLIMIT_AS, &s.memory) != 0 || setrlimit(RLIMIT_FSIZE, &s.fileSize) != 0 ||
      setrlimit(RLIMIT_CORE, &noCore) != 0) {
    const int e = errno;
    (void)!write(s.statusFd, &e, sizeof e);
    _exit(127);
  }
  // Dispositions and the mask survive exec: the program gets the defaults.
  for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGXCPU, SIGXFSZ, SIGCHLD})
    signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execv(s.argv[0], s.argv);
  const int e = errno;
  (void)!write(s.statusFd, &e, sizeof e);
  _exit(127);
}

int64_t Millis(const timeval& t) {
  return static_cast<int64_t>(t.tv_sec) * 1000 + static_cast<int64_t>(t.tv_usec) / 1000;
}

int64_t ChildrenCpuMillis() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  return Millis(u.ru_utime) + Millis(u.ru_stime);
}

pid_t WaitFor(pid_t pid, int& status, int options) {
  pid_t w;
  do {
    w = waitpid(pid, &status, options);
  } while (w < 0 && errno == EINTR);
  return w;
}

enum class PipeRead { kData, kNothing, kEnd };

// Reads what the pipe has, keeping the first kKeptErrorBytes.
PipeRead ReadSome(int fd, std::string& kept) {
  char buffer[16384];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  if (n < 0) return errno == EINTR || errno == EAGAIN ? PipeRead::kNothing : PipeRead::kEnd;
  if (n == 0) return PipeRead::kEnd;
  const std::size_t room = kKeptErrorBytes - std::min(kKeptErrorBytes, kept.size());
  kept.append(buffer, std::min(room, static_cast<std::size_t>(n)));
  return PipeRead::kData;
}

JuryResult NoSetup() {
  JuryResult r;
  r.end = RunEnd::kNoSetup;
  r.error = errno;
  return r;
}

}  // namespace

JuryResult RunJuryProgram(const JuryRun& run) {
  InstallStopHandlers();

  std::vector<std::string> words;
  words.push_back(run.program);
  words.insert(words.end(), run.args.begin(), run.args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  // Opened here, not in the child: a FIFO in the output's place must not
  // block, and a failure is the run's, not the program's.
  const std::string inName = run.stdinPath.empty() ? "/dev/null" : run.stdinPath;
  Fd in(open(inName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (in.get() < 0) return NoSetup();
  const int flags = fcntl(in.get(), F_GETFL);
  if (flags < 0 || fcntl(in.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return NoSetup();
  Fd null(open("/dev/null", O_WRONLY | O_CLOEXEC));
  if (null.get() < 0) return NoSetup();
  Fd errRead, errWrite, statusRead, statusWrite;
  if (!MakePipe(errRead, errWrite) || !MakePipe(statusRead, statusWrite)) return NoSetup();

  // Whole seconds, rounded up; the hard limit a second later ends a program
  // that ignores SIGXCPU.
  const int64_t cpuSeconds = std::max<int64_t>(1, (run.limits.cpuMillis + 999) / 1000);
  const ChildSetup setup{
      in.get(),
      null.get(),
      errWrite.get(),
      statusWrite.get(),
      argv.data(),
      {Bound(cpuSeconds), Bound(cpuSeconds + 1)},
      {Bound(run.limits.memoryBytes), Bound(run.limits.memoryBytes)},
      {Bound(kMaxFileBytes), Bound(kMaxFileBytes)},
  };

  // The stop signals wait until the handler knows the child.
  sigset_t stops, old;
  sigemptyset(&stops);
  for (int sig : kStopSignals) sigaddset(&stops, sig);
  sigprocmask(SIG_BLOCK, &stops, &old);
  const int64_t cpuBefore = ChildrenCpuMillis();
  const pid_t pid = fork();
  if (pid == 0) StartChild(setup);
  const int forkError = errno;
  if (pid > 0) runningGroup = pid;
  sigprocmask(SIG_SETMASK, &old, nullptr);
  if (pid < 0) {
    errno = forkError;
    return NoSetup();
  }
  errWrite.Close();
  statusWrite.Close();
  in.Close();
  null.Close();

  JuryResult r;
  int status = 0;
  auto endGroup = [&] {
    kill(-pid, SIGKILL);
    runningGroup = 0;
  };

  int childError = 0;
  ssize_t got;
  do {
    got = read(statusRead.get(), &childError, sizeof childError);
  } while (got < 0 && errno == EINTR);
  if (got == static_cast<ssize_t>(sizeof childError)) {
    WaitFor(pid, status, 0);
    endGroup();
    r.end = RunEnd::kNotStarted;
    r.error = childError;
    return r;
  }

  const Clock::time_point deadline =
      Clock::now() + std::chrono::milliseconds(run.limits.wallMillis);
  bool overWall = false;
  // Short waits first: most checkers end within milliseconds.
  int waitMillis = 1;
  for (;;) {
    const pid_t w = WaitFor(pid, status, WNOHANG);
    if (w == pid) break;
    if (w < 0) {
      const int e = errno;
      endGroup();
      errno = e;
      return NoSetup();
    }
    const Clock::time_point now = Clock::now();
    if (now >= deadline) {
      kill(-pid, SIGKILL);
      kill(pid, SIGKILL);
      WaitFor(pid, status, 0);
      overWall = true;
      break;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
    pollfd p{errRead.get(), POLLIN, 0};
    const int timeout = static_cast<int>(std::min<int64_t>(waitMillis, left + 1));
    const int ready = poll(&p, errRead.get() >= 0 ? 1 : 0, timeout);
    if (ready > 0 && ReadSome(errRead.get(), r.errorHead) == PipeRead::kEnd) errRead.Close();
    waitMillis = std::min(waitMillis * 2, 16);
  }
  // What it left running (a background child) ends with it.
  endGroup();
  if (errRead.get() >= 0) {
    // What the pipe holds now; a writer that is still dying is not waited for.
    const int f = fcntl(errRead.get(), F_GETFL);
    if (f >= 0 && fcntl(errRead.get(), F_SETFL, f | O_NONBLOCK) == 0) {
      // Bounded, in case a writer escaped the group.
      for (int i = 0; i < 64 && ReadSome(errRead.get(), r.errorHead) == PipeRead::kData; ++i) {
      }
    }
  }

  r.cpuMillis = ChildrenCpuMillis() - cpuBefore;
  if (overWall) {
    r.end = RunEnd::kWallTime;
  } else if (r.cpuMillis > run.limits.cpuMillis ||
             (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU)) {
    r.end = RunEnd::kCpuTime;
  } else if (WIFSIGNALED(status)) {
    r.end = RunEnd::kSignaled;
    r.signal = WTERMSIG(status);
  } else {
    r.end = RunEnd::kExited;
    r.exitCode = WEXITSTATUS(status);
  }
  return r;
}

std::string_view FirstLine(std::string_view bytes) {
  return bytes.substr(0, bytes.find_first_of("\r\n\x1A"));
}

std::optional<std::string> ReadFileHead(const std::filesystem::path& path, std::size_t max) {
  Fd fd(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) return std::nullopt;
  struct stat st {};
  if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  std::string bytes(max, '\0');
  std::size_t have = 0;
  while (have < max) {
    const ssize_t n = read(fd.get(), bytes.data() + have, max - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  bytes.resize(have);
  return bytes;
}

ScratchDirectory::ScratchDirectory() {
  const char* tmp = getenv("TMPDIR");
  std::string pattern = (tmp != nullptr && *tmp != '\0') ? tmp : "/tmp";
  pattern += "/grading-checker-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    error_ = errno;
    return;
  }
  path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
  if (path_.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace external
