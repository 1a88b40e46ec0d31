#include "runner/programrun.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tools {

volatile std::sig_atomic_t stopRequested = 0;

namespace {

constexpr std::size_t kChunk = 64 * 1024;
// Waiting steps are at most this long, so that the end of a program that
// slipped past the SIGCHLD wake-up is still seen within 10 ms.
constexpr int kPollMillis = 10;
// After the program's end, what its pipe still holds is read for at most
// this long: a process that left the program's group may keep it open.
constexpr int64_t kDrainNanos = 1'000'000'000;

int64_t NowNanos() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

void OnStop(int) { stopRequested = 1; }
void OnChild(int) {}  // only to wake poll()

bool SetCloseOnExec(int fd) { return fcntl(fd, F_SETFD, FD_CLOEXEC) == 0; }

// The child's side: never returns. Reports a failure to start through
// errorFd as "step errno".
[[noreturn]] void StartChild(const std::string& program, const std::string& workDir, int inputFd,
                             int outputFd, int errorFd, int stderrFd) {
  setpgid(0, 0);
  for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGCHLD}) signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  int step = 0;
  if (dup2(inputFd, 0) < 0 || dup2(outputFd, 1) < 0 || dup2(stderrFd, 2) < 0) {
    step = 1;
  } else if (chdir(workDir.c_str()) != 0) {
    step = 2;
  } else {
    std::string argv0 = program;
    char* argv[] = {argv0.data(), nullptr};
    execv(program.c_str(), argv);
    step = 3;
  }
  int report[2] = {step, errno};
  ssize_t ignored = write(errorFd, report, sizeof report);
  (void)ignored;
  _exit(127);
}

std::string StartErrorText(int step, int error) {
  const char* what = step == 1   ? "cannot set up standard input and output"
                     : step == 2 ? "cannot enter the contestant directory"
                                 : "cannot start the program";
  return std::string(what) + ": " + std::strerror(error);
}

struct Store {
  int fd = -1;
  int64_t max = 0;
  bool raw = false;
  LineEndConverter converter;
  int64_t stored = 0;
  bool limitHit = false;
  std::string error;
  std::string buffer;
};

bool WriteAll(int fd, const char* data, std::size_t size, std::string& error) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? std::strerror(errno) : "the disk took no more bytes";
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

void Keep(Store& s, const char* data, std::size_t size) {
  if (s.limitHit || !s.error.empty()) return;
  s.buffer.clear();
  if (s.raw) {
    s.buffer.assign(data, size);
  } else {
    ConvertLineEnds(s.converter, data, size, s.buffer);
  }
  std::size_t take = s.buffer.size();
  const int64_t room = s.max - s.stored;
  if (static_cast<int64_t>(take) > room) {
    take = static_cast<std::size_t>(room);
    s.limitHit = true;
  }
  if (!WriteAll(s.fd, s.buffer.data(), take, s.error)) return;
  s.stored += static_cast<int64_t>(take);
}

// Reads what the pipe holds now. False once it has reached its end.
bool ReadAvailable(int pipeFd, Store& s) {
  char chunk[kChunk];
  for (;;) {
    ssize_t n = read(pipeFd, chunk, sizeof chunk);
    if (n > 0) {
      Keep(s, chunk, static_cast<std::size_t>(n));
      continue;
    }
    if (n == 0) return false;
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK;
  }
}

int WaitMillis(int64_t remainingNanos) {
  int64_t ms = (remainingNanos + 999'999) / 1'000'000;
  return static_cast<int>(std::clamp<int64_t>(ms, 1, kPollMillis));
}

}  // namespace

void ConvertLineEnds(LineEndConverter& c, const char* data, std::size_t size, std::string& out) {
  for (std::size_t i = 0; i < size; ++i) {
    const char b = data[i];
    if (b == '\n' && !c.lastWasCr) out.push_back('\r');
    out.push_back(b);
    c.lastWasCr = b == '\r';
  }
}

void InstallStopHandlers() {
  struct sigaction stop {};
  stop.sa_handler = OnStop;
  sigemptyset(&stop.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &stop, nullptr);
  struct sigaction child {};
  child.sa_handler = OnChild;
  sigemptyset(&child.sa_mask);
  child.sa_flags = SA_NOCLDSTOP;  // no SA_RESTART: poll() returns at the child's end
  sigaction(SIGCHLD, &child, nullptr);
  // A reader of the progress lines that has gone (a driver's pipe) must not
  // end the runner between a test case and its record: the write fails
  // instead. Every child the runner starts sets it back.
  signal(SIGPIPE, SIG_IGN);
}

RunOutcome RunProgram(const std::string& program, const std::string& workDir, int inputFd,
                      int outputFd, int stderrFd, const RunLimits& limits) {
  RunOutcome outcome;
  int outPipe[2] = {-1, -1};
  int errPipe[2] = {-1, -1};
  auto closeAll = [&] {
    for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]})
      if (fd >= 0) close(fd);
  };
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0 || !SetCloseOnExec(outPipe[0]) ||
      !SetCloseOnExec(outPipe[1]) || !SetCloseOnExec(errPipe[0]) || !SetCloseOnExec(errPipe[1])) {
    outcome.startError = std::string("cannot set up the run: ") + std::strerror(errno);
    closeAll();
    return outcome;
  }

  const int64_t start = NowNanos();
  const pid_t pid = fork();
  if (pid < 0) {
    outcome.startError = std::string("cannot start the program: ") + std::strerror(errno);
    closeAll();
    return outcome;
  }
  if (pid == 0) StartChild(program, workDir, inputFd, outPipe[1], errPipe[1], stderrFd);
  setpgid(pid, pid);  // also here, so that the group exists before any kill
  close(outPipe[1]);
  outPipe[1] = -1;
  close(errPipe[1]);
  errPipe[1] = -1;

  // The report pipe closes at a successful exec, or carries why it failed.
  int report[2] = {0, 0};
  ssize_t got = 0;
  do {
    got = read(errPipe[0], report, sizeof report);
  } while (got < 0 && errno == EINTR);
  if (got == static_cast<ssize_t>(sizeof report)) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    outcome.startError = StartErrorText(report[0], report[1]);
    closeAll();
    return outcome;
  }

  fcntl(outPipe[0], F_SETFL, fcntl(outPipe[0], F_GETFL) | O_NONBLOCK);
  Store store;
  store.fd = outputFd;
  store.max = limits.maxOutputBytes;
  store.raw = limits.raw;
  bool pipeOpen = true;
  bool exited = false;
  bool timedOut = false;
  int status = 0;
  int64_t end = 0;
  rusage usage{};
  for (;;) {
    if (stopRequested) break;
    if (wait4(pid, &status, WNOHANG, &usage) == pid) {
      end = NowNanos();
      exited = true;
      break;
    }
    const int64_t remaining = limits.killAfterNanos - (NowNanos() - start);
    if (remaining <= 0) {
      timedOut = true;
      break;
    }
    pollfd p{outPipe[0], POLLIN, 0};
    poll(&p, pipeOpen ? 1 : 0, WaitMillis(remaining));
    if (pipeOpen && (p.revents & (POLLIN | POLLHUP | POLLERR)))
      pipeOpen = ReadAvailable(outPipe[0], store);
    if (store.limitHit || !store.error.empty()) break;
  }

  // The program and whatever it started are ended together.
  kill(-pid, SIGKILL);
  if (!exited) {
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    end = NowNanos();
  }
  const int64_t drainUntil = NowNanos() + kDrainNanos;
  while (pipeOpen && NowNanos() < drainUntil) {
    pollfd p{outPipe[0], POLLIN, 0};
    poll(&p, 1, kPollMillis);
    if (p.revents & (POLLIN | POLLHUP | POLLERR)) pipeOpen = ReadAvailable(outPipe[0], store);
  }
  closeAll();

  outcome.elapsedNanos = end - start;
  // Only what the program and the children it waited for used.
  outcome.cpuNanos = (int64_t{usage.ru_utime.tv_sec} + usage.ru_stime.tv_sec) * 1'000'000'000 +
                     (int64_t{usage.ru_utime.tv_usec} + usage.ru_stime.tv_usec) * 1000;
  outcome.peakBytes = int64_t{usage.ru_maxrss} * 1024;
  outcome.storedBytes = store.stored;
  outcome.storeError = store.error;
  if (stopRequested) {
    outcome.ending = RunEnding::kInterrupted;
  } else if (!store.error.empty()) {
    outcome.ending = RunEnding::kStoreFailed;
  } else if (store.limitHit) {
    outcome.outputStopped = true;
    outcome.ending = RunEnding::kOutputLimit;
  } else if (timedOut) {
    outcome.ending = RunEnding::kTimedOut;
  } else if (WIFSIGNALED(status)) {
    outcome.ending = RunEnding::kSignalled;
    outcome.signal = WTERMSIG(status);
  } else {
    outcome.ending = RunEnding::kExited;
    outcome.exitCode = WEXITSTATUS(status);
  }
  return outcome;
}

}  // namespace tools
