// How the box works (theory of operation)
//
// RunInBox makes a fresh box for each test case and takes it down again:
// Prepare makes the control group and the descriptors and forks the box's
// first process, which enters the group, sets its limits and waits; Launch
// gives it the word to start bwrap; Watch follows the box until the program
// ends or a limit is hit and then ends every process of it; Account reads
// what was used and says how it ended. A ReadyBox is a box prepared ahead:
// where the box has control groups, the runner prepares test case t + 1's
// as soon as test case t's program has started, so that the kernel's wait
// on entering fresh v1 groups (below) passes while that program runs. One
// that is never launched (the runner interrupted) ends its waiting process
// and removes its groups.
//
// Who runs. As root, the runner takes one box number N for its whole run
// (BoxLease): the lowest N < boxes (BoxConfig, boxconfig.h: the machine's
// box.conf, else 60000, 1000 boxes, /run/grading) whose uid first_uid + N has
// no passwd and no group entry and whose lock_dir/box-N.lock (made 0600, never
// through a symlink; one it cannot open is an error) it can flock at once. The
// lock lasts until the runner exits: runners sharing the lock directory never
// share a box user. StartBox, in the forked child, waits for the launch
// word as the caller (a box waiting counts against no box user's tasks),
// then drops to uid = gid = first_uid + N, no supplementary groups, sets no_new_privs, joins a new
// anonymous session keyring (none of the caller's keys, nothing left for the
// next test case; user keyrings are the box's user namespace's) and execs bwrap
// with an empty environment: bwrap runs unprivileged (a setuid bwrap too, under
// no_new_privs) and the program has that uid and gid, on the host and inside,
// with no capability in any namespace. Not root, the runner takes no box
// number: the box runs as the caller, without control groups.
//
// What is unshared (BwrapArguments): --unshare-all with --unshare-user:
// user, mount, pid, network (a loopback of its own), IPC, UTS (host name
// "box"), cgroup (where the kernel has it); --disable-userns (no user
// namespace inside), --new-session (setsid), --die-with-parent, --as-pid-1
// (boxinit is pid 1), --clearenv (PATH, HOME=/box, LANG=C; bwrap adds PWD).
// The root is read-only: /usr bound read-only; /bin, /sbin, /lib, /lib32,
// /lib64, /libx32 as the host has them (links copied, directories bound
// read-only); a /proc of the box's pid namespace; bwrap's /dev, a tmpfs
// with null, zero, full, random, urandom, tty and a devpts, made read-only,
// and on /dev/shm a tmpfs of --memory bytes (mode 1777); /box,
// a tmpfs of --scratch bytes, the working directory, /tmp a link to it;
// /etc with the host's alternatives links and loader cache and
// configuration (bound read-only where they exist) and a passwd and group
// naming the box user (sealed memfds, 8 and 9, copied);
// /prog with copies of the program (0555, or 0444 when the host file has no
// owner's execute right) and of boxinit (.init). The copies are files of
// the root's tmpfs (--file: no mount each, and bwrap reads mountinfo again
// for every mount), read-only with the root.
//
// Descriptors. StartBox puts the runner's at fixed numbers and closes the
// rest: 0 a sealed memfd copy of the test input, 1 the write end of a pipe
// that the watch drains into the runner's unnamed output file (so the
// program has no host file to preallocate, flag, stat or name; at most
// --max-output + 1 bytes are kept), 2 a pipe for bwrap's messages to the
// runner and then the program's standard error (the first 64 KiB kept, the
// rest counted), 3 boxinit's report pipe, 4 and 5 the program and boxinit (copied
// by bwrap into /prog), 6 the go pipe; 7, failed steps of StartBox, closes
// at bwrap's exec; 8 and 9 the box's passwd and group (copied into /etc);
// 10 bwrap's --info-fd, whose "child-pid" names boxinit on the host; 11 a
// command's result. The launch socket closes before bwrap starts.
// boxinit closes everything above 2 for the program. boxinit says "ready", waits for the runner's
// byte on 6 (the runner first reads the setup's CPU time, and what bwrap said), then starts the
// program with 0, 1, 2 and nothing else. boxinit is not dumpable (the program, same uid, cannot
// ptrace it or read /proc/1/fd) and, as pid 1, gets no signal from inside the box.
//
// CPU and memory, per --cgroups (FindCgroups; always none when not root).
// auto: v2 at the top of the v2 hierarchy where a group can be made there
// (CPU counter, cgroup.kill, and memory and pids where that level has
// them), v1 inside the runner's own groups for memory and pids that v2
// lacks and for cpuacct where there is no v2; v2 or v1: that part alone;
// none: no group. Each test case has a fresh group, grading-box<N>-<pid>-<t>:
// the child is started in its v2 group (clone3, CLONE_INTO_CGROUP, where the
// kernel has it: a running process moved into a fresh group waits for a
// grace period of the kernel's) and enters the v1 groups itself before
// bwrap, so bwrap and boxinit count in it too. No group outlives its test
// case, though entering a v1 one waits too: what a test case charged to it
// (page cache, the kernel's directory entries) would stay charged against
// the next, and memory.force_empty costs as much as the wait or far more.
// The wait is the waiting box's (a ReadyBox), while the test case before
// it runs; only a call's first test case waits on its path.
// - CPU with a CPU counter (v2 cpu.stat, v1 cpuacct.usage): the counter less
//   what it said at "ready", read at each turn of the watch (10 ms apart at
//   most); past limit + grace the box is killed (TO). RLIMIT_CPU per
//   process, limit + grace rounded up to whole seconds, + 1 (soft) and + 2
//   (hard), is a backstop.
// - CPU without: RLIMIT_CPU per process, limit + grace rounded up to whole
//   seconds (soft: SIGXCPU, TO) and + 1 (hard: SIGKILL), is the limit; the
//   runner cannot see the time until the end. Counted: boxinit's
//   RUSAGE_CHILDREN when the program ended by itself (boxinit then kills and
//   reaps every process left in the box first, so children never waited for
//   or still running count too; not bwrap's setup), else the rusage of all
//   the runner reaped (bwrap and boxinit with theirs, the setup in it).
// - Memory with a memory group: v2 memory.max and memory.swap.max 0, v1
//   memory.limit_in_bytes and memory.memsw.limit_in_bytes (each swap limit
//   where it can be set); tmpfs pages the box writes count; ML when the
//   group's oom_kill count is above 0; the peak is memory.peak (none where
//   the kernel lacks it) or memory.max_usage_in_bytes.
// - Memory without: RLIMIT_AS of --memory, set by boxinit for the program
//   (each of its processes on its own); an allocation past it fails (RE or
//   SG, never ML); the peak recorded is the largest ru_maxrss of what the
//   runner reaped: one process's, not the tree's.
// - Processes: pids.max = --processes + 2 (bwrap, boxinit), else
//   RLIMIT_NPROC = the user's own tasks (0 for a box user) + --processes + 2.
// Also per process: RLIMIT_CORE 0, RLIMIT_NOFILE --open-files, RLIMIT_FSIZE
// max(--max-output, --scratch) + 1. The wall-clock guard and the bytes
// of output are watched in the same loop.
//
// The end: the group is killed (cgroup.kill, else each member by pidfd),
// then bwrap (SIGKILL), whose end ends boxinit (--die-with-parent) and, with
// pid 1, the pid namespace; the runner, a subreaper, waits up to 2 s for the
// group to empty, then for boxinit (by the pid bwrap gave: the next test
// case's box may be waiting beside it), reaps what else has ended and
// removes the group.
//
// NOT protected:
// - bugs of the kernel, bwrap or the runner: there is no seccomp filter;
// - reading /usr, and the host's /proc/cpuinfo, meminfo, loadavg, uptime and
//   /proc/sys, which the box's /proc shows;
// - timing and cache side channels, and the load a box puts on the machine
//   within its limits;
// - without a memory group: what /dev/shm holds (up to --memory) counts
//   against nothing, beside the program's own memory; without a CPU counter, a tree of processes
//   each under RLIMIT_CPU may use more in all, up to the wall-clock guard; without pids,
//   RLIMIT_NPROC is per user, and holds only roughly for a caller who is not root;
// - the box users: a uid of the range with no passwd or group entry is taken
//   even if files or processes of it exist; runners that do not share the
//   lock directory (containers, another lock_dir) may use one user at once;
//   the lock directory's owner and mode are not checked;
// - --no-sandbox (programrun.cpp), which protects nothing.
#include "runner/sandbox.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/keyctl.h>
#include <linux/sched.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>

#include "common/atomicfile.h"
#include "common/json.h"
#include "common/runrecord.h"

namespace tools {

namespace {

constexpr int kPollMillis = 10;
// The output pipe's buffer: a program's burst fits while the watch sleeps.
constexpr int kOutputPipeBytes = 1 << 20;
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
constexpr int kPasswdFd = 8;  // the box's /etc/passwd and /etc/group
constexpr int kGroupFd = 9;
constexpr int kInfoFd = 10;    // bwrap's word of boxinit's pid on the host
constexpr int kResultFd = 11;  // a command's result, when there is one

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

// A sealed in-memory file holding `text`, rewound; -1 with `error` set.
int SealedText(const char* name, const std::string& text, std::string& error) {
  const int fd = memfd_create(name, MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
      fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0 ||
      lseek(fd, 0, SEEK_SET) != 0) {
    error = std::string("cannot make the box's /etc/") + name + ": " + std::strerror(errno);
    if (fd >= 0) close(fd);
    return -1;
  }
  return fd;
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
  int input, output, bwrapErr, report, program, init, go, startError, passwd, group, info;
  int result;  // -1: none
  int launch;  // the runner's word to start bwrap: a byte, or its end to give up
};

// The child's side: enters the control group, sets the limits, drops to the
// box user, waits for the byte on `launch` and starts bwrap (the end of
// `launch` instead: it ends). Never returns; reports a failed step through
// the start-error pipe as "step errno".
[[noreturn]] void StartBox(const BoxSetup& s, const BoxCgroup& group, bool bornInV2,
                           const ChildFds& f, const std::vector<std::string>& args) {
  setpgid(0, 0);
  for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGCHLD}) signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  std::string ignoredError;
  int errorFd = f.startError;
  auto fail = [&](int failedStep) { FailStart(errorFd, failedStep); };
  if (!group.EnterSelf(ignoredError, !bornInV2)) fail(1);
  // Every descriptor first above the ones it is moved to, then into place.
  const int from[] = {f.input, f.output,     f.bwrapErr, f.report, f.program, f.init,
                      f.go,    f.startError, f.passwd,   f.group,  f.info,    f.result};
  const int kCount = f.result >= 0 ? kResultFd + 1 : kResultFd;
  int high[kResultFd + 1];
  for (int i = 0; i < kCount; ++i) {
    high[i] = fcntl(from[i], F_DUPFD_CLOEXEC, 100);
    if (high[i] < 0) fail(2);
  }
  const int launchHigh = fcntl(f.launch, F_DUPFD_CLOEXEC, 100);
  if (launchHigh < 0) fail(2);
  errorFd = high[kStartErrorFd];
  for (int i = 0; i < kStartErrorFd; ++i)
    if (dup2(high[i], i) < 0) fail(2);
  if (dup3(high[kStartErrorFd], kStartErrorFd, O_CLOEXEC) < 0) fail(2);
  errorFd = kStartErrorFd;
  for (int i = kStartErrorFd + 1; i < kCount; ++i)
    if (dup2(high[i], i) < 0) fail(2);
  const int launchFd = kCount;
  if (dup3(launchHigh, launchFd, O_CLOEXEC) < 0) fail(2);
  syscall(SYS_close_range, launchFd + 1, ~0U, 0);
  const BoxLimits& l = s.limits;
  SetLimit(RLIMIT_CORE, 0, 0);
  SetLimit(RLIMIT_NOFILE, l.openFiles, l.openFiles);
  // A backstop for the disk: no file of the box grows past the larger of
  // the output and the scratch limits.
  const int64_t fileMax =
      l.fileBytes > 0 ? l.fileBytes : std::max(l.outputBytes, l.scratchBytes) + 1;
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
  // Ready: the box starts on the runner's word. Still as the caller, so
  // that a box waiting here counts nothing against the box user's tasks.
  char word = 0;
  ssize_t got;
  do {
    got = read(launchFd, &word, 1);
  } while (got < 0 && errno == EINTR);
  if (got != 1) _exit(0);
  close(launchFd);
  if (s.dropUser) {
    const gid_t gid = static_cast<gid_t>(s.uid);
    if (setgroups(0, nullptr) != 0 || setresgid(gid, gid, gid) != 0) fail(3);
    if (setresuid(s.uid, s.uid, s.uid) != 0) fail(3);
  }
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) fail(3);
  // A session keyring of the box's own, made as the box user: the caller's,
  // which a process inherits, would give the program the jury's keys, and
  // let one test case leave keys for the next. A kernel without keys has
  // none to give.
  if (syscall(SYS_keyctl, KEYCTL_JOIN_SESSION_KEYRING, nullptr) < 0 && errno != ENOSYS) fail(5);
  std::vector<char*> argv;
  std::vector<std::string> owned = args;
  argv.push_back(const_cast<char*>(s.bwrap.c_str()));
  for (std::string& a : owned) argv.push_back(a.data());
  argv.push_back(nullptr);
  char* noEnvironment[] = {nullptr};
  execve(s.bwrap.c_str(), argv.data(), noEnvironment);
  FailStart(errorFd, 4);
}

// fork(), with the child born in the v2 control group `groupFd` (clone3's
// CLONE_INTO_CGROUP) where the kernel can: moving a running process into a
// fresh group makes it wait for the kernel (a grace period, 15 to 25 ms when
// test cases are apart), while one born there waits for nothing. `born`
// says which; a kernel without it (before 5.7) gets a fork.
pid_t ForkInto(int groupFd, bool& born) {
  born = false;
  if (groupFd >= 0) {
    clone_args args{};
    args.flags = CLONE_INTO_CGROUP;
    args.exit_signal = SIGCHLD;
    args.cgroup = static_cast<__u64>(groupFd);
    const long pid = syscall(SYS_clone3, &args, sizeof args);
    if (pid >= 0) {
      born = true;
      return static_cast<pid_t>(pid);
    }
  }
  return fork();
}

std::string StartErrorText(int step, int error) {
  const char* what = step == 1   ? "cannot enter the box's control group"
                     : step == 2 ? "cannot pass descriptors to the box"
                     : step == 3 ? "cannot drop to the box user"
                     : step == 5 ? "cannot give the box a session keyring of its own"
                                 : "cannot start bwrap";
  return std::string(what) + ": " + std::strerror(error);
}

// Reads what a non-blocking pipe holds now into `into` (up to `max` bytes
// kept; every byte read counted in `total`, when given). False once it has
// reached its end.
bool Drain(int fd, std::string& into, std::size_t max, int64_t* total = nullptr) {
  char chunk[4096];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n > 0) {
      if (total) *total += n;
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
  std::optional<int> status;           // the program's wait status
  std::optional<int> execError;        // errno of its failed exec
  std::optional<int> setupError;       // errno of a failure of boxinit itself
  std::optional<int64_t> cpuMicros;    // of the processes boxinit reaped
  std::optional<int64_t> resultBytes;  // a command's result, copied out
  std::optional<int> resultError;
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
    if (key == "result") {
      r.resultBytes = value;
      continue;
    }
    if (value < INT_MIN || value > INT_MAX) continue;
    if (key == "ready") r.ready = true;
    if (key == "started") r.started = true;
    if (key == "status") r.status = static_cast<int>(value);
    if (key == "exec") r.execError = static_cast<int>(value);
    if (key == "setup") r.setupError = static_cast<int>(value);
    if (key == "result_error") r.resultError = static_cast<int>(value);
  }
}

// The "child-pid" of what bwrap wrote on its info descriptor, a flat JSON
// object.
std::optional<pid_t> ChildPid(const std::string& info) {
  std::string ignored;
  const std::optional<JsonObject> object = ParseFlatObject(info, ignored);
  if (!object) return std::nullopt;
  for (const auto& [key, value] : *object) {
    if (key != "child-pid" || value.kind != JsonValue::Kind::kNumber) continue;
    pid_t pid = 0;
    const char* end = value.text.data() + value.text.size();
    const auto [at, ec] = std::from_chars(value.text.data(), end, pid);
    if (ec == std::errc() && at == end && pid > 1) return pid;
  }
  return std::nullopt;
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

bool BoxLease::Acquire(const BoxConfig& config, std::string& error) {
  const std::string& dir = config.lockDir;
  if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
    error = "cannot make " + dir + ": " + std::strerror(errno);
    return false;
  }
  for (int n = 0; n < config.boxes; ++n) {
    const uid_t uid = config.UidOf(n);
    if (getpwuid(uid) != nullptr || getgrgid(static_cast<gid_t>(uid)) != nullptr) continue;
    const std::string path = dir + "/box-" + std::to_string(n) + ".lock";
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
      error = "cannot open " + path + ": " + std::strerror(errno);
      return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      fd_ = fd;
      number_ = n;
      uid_ = uid;
      return true;
    }
    close(fd);
  }
  error = "all " + std::to_string(config.boxes) + " boxes are in use";
  return false;
}

std::vector<std::string> BwrapArguments(const BoxSetup& s) {
  std::vector<std::string> a;
  auto add = [&a](std::initializer_list<std::string> words) { a.insert(a.end(), words); };
  add({"--unshare-all", "--unshare-user", "--disable-userns", "--die-with-parent"});
  add({"--new-session", "--as-pid-1", "--hostname", "box", "--clearenv"});
  // boxinit's pid on the host: the runner reaps it by that pid when bwrap
  // has gone before it, and nothing else of its children.
  add({"--info-fd", std::to_string(kInfoFd)});
  add({"--setenv", "PATH", "/usr/local/bin:/usr/bin:/bin"});
  add({"--setenv", "HOME", "/box", "--setenv", "LANG", "C"});
  add({"--ro-bind", "/usr", "/usr"});
  for (const char* link : {"/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32"})
    AddLink(a, link);
  add({"--proc", "/proc", "--dev", "/dev"});
  // bwrap's /dev is a tmpfs of no size, the box user's: without a memory
  // control group nothing would bound what /dev or /dev/shm hold, and
  // nothing counts it. /dev/shm gets a tmpfs of the memory limit, /dev
  // itself is made read-only (its devices stay writable).
  add({"--perms", "1777", "--size", std::to_string(s.limits.memoryBytes), "--tmpfs", "/dev/shm"});
  add({"--remount-ro", "/dev"});
  add({"--size", std::to_string(s.limits.scratchBytes), "--tmpfs", "/box"});
  add({"--symlink", "/box", "/tmp", "--dir", "/prog"});
  // A minimal /etc: Debian's alternatives links (awk, for one, is only
  // reached through them), the dynamic loader's cache and configuration,
  // and a passwd and group that name the box user. Nothing else of the
  // host's: no shadow, no keys, no host names.
  add({"--dir", "/etc"});
  for (const char* path :
       {"/etc/alternatives", "/etc/ld.so.cache", "/etc/ld.so.conf", "/etc/ld.so.conf.d"})
    add({"--ro-bind-try", path, path});
  // The box's own files are copies in its root (--file), not bind mounts:
  // each mount costs bwrap a read of the mount table, and the root is made
  // read-only at the end all the same.
  add({"--perms", "0444", "--file", std::to_string(kPasswdFd), "/etc/passwd"});
  add({"--perms", "0444", "--file", std::to_string(kGroupFd), "/etc/group"});
  if (s.command) {
    // A command's input, read-only: a compiler's source.
    add({"--dir", "/src", "--perms", "0444", "--file", std::to_string(kProgramFd),
         "/src/" + s.name});
  } else {
    add({"--perms", "0555", "--file", std::to_string(kProgramFd), "/prog/" + s.name});
  }
  add({"--perms", "0555", "--file", std::to_string(kInitFd), "/prog/.init"});
  add({"--chdir", "/box", "--remount-ro", "/"});
  // Without a memory control group, boxinit limits the program's address space.
  const std::string addressSpace =
      s.cgroups.memory() ? std::string() : std::to_string(s.limits.memoryBytes);
  if (s.command) {
    add({"/prog/.init", "--command", std::to_string(kReportFd), std::to_string(kGoFd),
         std::to_string(kResultFd), s.command->result, std::to_string(s.command->resultBytes),
         addressSpace.empty() ? "-" : addressSpace, "--"});
    a.insert(a.end(), s.command->argv.begin(), s.command->argv.end());
    return a;
  }
  add({"/prog/.init", std::to_string(kReportFd), std::to_string(kGoFd), "/prog/" + s.name});
  if (!addressSpace.empty()) a.push_back(addressSpace);
  return a;
}

// One run of a box, in the steps RunInBox takes: Prepare makes the control
// group and the descriptors and starts the box's first process, which
// enters the group and waits; Launch lets it start bwrap; Watch follows the
// box until the program has ended or a limit is reached, then ends every
// process of the box; Account reads what the box used, removes its control
// group and tells how the run ended. A step that fails leaves the outcome
// kBoxFailed with startError set.
class BoxRun {
 public:
  explicit BoxRun(const BoxSetup& s, int resultFd = -1) : s_(s), resultFd_(resultFd) {
    outcome_.ending = RunEnding::kBoxFailed;
  }
  ~BoxRun();
  BoxRun(const BoxRun&) = delete;
  BoxRun& operator=(const BoxRun&) = delete;

  // False when no box was started: outcome() then says why.
  bool Prepare(int inputFd);
  bool Launch(int outputFd);
  // `whileRunning` is called once, as soon as the program has been started.
  void Watch(const std::function<void()>& whileRunning = {});
  void Account();
  bool prepared() const { return pid_ > 0; }
  const RunOutcome& outcome() const { return outcome_; }
  CommandResult commandResult() const { return {init_.resultBytes, init_.resultError, outputCut_}; }

 private:
  // The runner's side of the descriptors of StartBox's ChildFds, -1 once closed.
  struct Fds {
    int input = -1;
    int program = -1;
    int init = -1;
    int passwd = -1;
    int group = -1;
    int err[2] = {-1, -1};     // bwrap's standard error
    int report[2] = {-1, -1};  // boxinit's report lines
    int start[2] = {-1, -1};   // StartBox's failed step
    int go[2] = {-1, -1};      // the byte that lets boxinit start the program
    int out[2] = {-1, -1};     // the program's standard output
    int info[2] = {-1, -1};    // bwrap's information
    int launch[2] = {-1, -1};  // the byte that lets the first process start bwrap
  };

  bool Fail(const std::string& why) {
    outcome_.startError = why;
    CloseAll();
    return false;
  }
  void CloseAll() {
    for (int* fd :
         {&f_.input, &f_.program, &f_.init, &f_.passwd, &f_.group, &f_.err[0], &f_.err[1],
          &f_.report[0], &f_.report[1], &f_.start[0], &f_.start[1], &f_.go[0], &f_.go[1],
          &f_.out[0], &f_.out[1], &f_.info[0], &f_.info[1], &f_.launch[0], &f_.launch[1]}) {
      if (*fd >= 0) close(*fd);
      *fd = -1;
    }
  }
  // wait4, counting the CPU time and peak memory of what it reaps.
  pid_t Reap(pid_t which, int flags, int* status) {
    rusage ru{};
    int st = 0;
    pid_t got;
    do {
      got = wait4(which, &st, flags, &ru);
    } while (got < 0 && errno == EINTR);
    if (got > 0) {
      if (got == pid_) pidReaped_ = true;
      cpuByWait_ += RusageNanos(ru);
      peakByWait_ = std::max<int64_t>(peakByWait_, int64_t{ru.ru_maxrss} * 1024);
      if (status) *status = st;
    }
    return got;
  }
  void ReadPipes() {
    Drain(f_.report[0], reportText_, 4096);
    DrainErrors();
    ParseReport(reportText_, init_);
  }
  // One pipe is bwrap's standard error and then the program's: what came
  // before boxinit's "ready" (read before the go byte is sent) is bwrap's,
  // the rest the program's.
  void DrainErrors() {
    if (goSent_) {
      Drain(f_.err[0], outcome_.stderrText, static_cast<std::size_t>(kStderrKeptBytes),
            &outcome_.stderrBytes);
    } else {
      Drain(f_.err[0], bwrapText_, kMaxBwrapMessage);
    }
  }
  // Moves what the output pipe holds now into the output file, up to one
  // byte past the limit; marks the run over it once it has more.
  void DrainOutput();
  void EndBox();

  // A copy: the next test case's box is made ready while this one runs.
  const BoxSetup s_;
  int outputFd_ = -1;
  const int resultFd_;  // a command's result; -1 for a program
  bool outputCut_ = false;
  RunOutcome outcome_;
  BoxCgroup group_;
  Fds f_;
  pid_t pid_ = -1;  // bwrap
  bool pidReaped_ = false;
  int64_t start_ = 0;
  int64_t end_ = 0;
  int64_t cpuByWait_ = 0;
  int64_t peakByWait_ = 0;
  // What the watch saw.
  std::string reportText_;
  std::string bwrapText_;
  InitReport init_;
  // The CPU time bwrap took to set the box up, read before the program
  // starts: it is not the program's.
  std::optional<int64_t> setupCpu_;
  bool bwrapEnded_ = false;
  bool goSent_ = false;
  bool cpuOver_ = false;
  bool wallOver_ = false;
  bool outputOver_ = false;
  int64_t outputSeen_ = 0;                  // bytes the program wrote
  std::optional<std::string> outputError_;  // why the output file took no more
  int bwrapStatus_ = 0;
  bool emptied_ = false;
};

BoxRun::~BoxRun() {
  // Prepared and never launched: the end of the launch pipe ends it.
  CloseAll();
  if (pid_ > 0 && !pidReaped_) Reap(pid_, 0, nullptr);
}

bool BoxRun::Prepare(int inputFd) {
  std::string error;
  CgroupLimits cl;
  cl.memoryBytes = s_.limits.memoryBytes;
  cl.pids = s_.limits.processes + kBoxOwnProcesses;
  if (!group_.Create(s_.cgroups, s_.groupName, cl, error)) return Fail(error);
  f_.input = SealedCopy(inputFd, error);
  if (f_.input < 0) return Fail(error);
  // The program runs as the box user, or as the caller where the runner is
  // not root; inside the box, with the same number.
  const std::string uid = std::to_string(s_.dropUser ? s_.uid : getuid());
  const std::string gid = std::to_string(s_.dropUser ? s_.uid : getgid());
  f_.passwd = SealedText("passwd", "box:x:" + uid + ":" + gid + ":box:/box:/bin/sh\n", error);
  if (f_.passwd < 0) return Fail(error);
  f_.group = SealedText("group", "box:x:" + gid + ":\n", error);
  if (f_.group < 0) return Fail(error);
  // The program file keeps its execute right or its lack of one.
  struct stat programStat {};
  // A command's input is a contestant's file: a link planted in its place
  // is not followed, nor is a FIFO waited for.
  f_.program =
      open(s_.program.c_str(), O_RDONLY | O_CLOEXEC | (s_.command ? O_NOFOLLOW | O_NONBLOCK : 0));
  f_.init = open(s_.boxinit.c_str(), O_RDONLY | O_CLOEXEC);
  if (f_.program < 0 || f_.init < 0 || fstat(f_.program, &programStat) != 0)
    return Fail(std::string("cannot open ") + (f_.program < 0 ? s_.program : s_.boxinit) + ": " +
                std::strerror(errno));
  if (s_.command && !S_ISREG(programStat.st_mode))
    return Fail(s_.program + " is not a regular file");
  if (pipe2(f_.err, O_CLOEXEC) != 0 || pipe2(f_.report, O_CLOEXEC) != 0 ||
      pipe2(f_.start, O_CLOEXEC) != 0 || pipe2(f_.go, O_CLOEXEC) != 0 ||
      pipe2(f_.out, O_CLOEXEC) != 0 || pipe2(f_.info, O_CLOEXEC | O_NONBLOCK) != 0 ||
      socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, f_.launch) != 0)
    return Fail(std::string("cannot set up the run: ") + std::strerror(errno));
  // Room for a burst of output while the watch sleeps; the default will do
  // where the machine allows less.
  fcntl(f_.out[0], F_SETPIPE_SZ, kOutputPipeBytes);
  std::vector<std::string> args = BwrapArguments(s_);
  if (!s_.command && !(programStat.st_mode & S_IXUSR)) {
    // A program without the execute right stays without it in the box.
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
      if (args[i] == "--perms" && args[i + 1] == "0555") {
        args[i + 1] = "0444";
        break;
      }
  }

  const int v2 = group_.OpenV2();
  bool bornInV2 = false;
  pid_ = ForkInto(v2, bornInV2);
  if (pid_ < 0) {
    if (v2 >= 0) close(v2);
    return Fail(std::string("cannot start the box: ") + std::strerror(errno));
  }
  if (pid_ == 0)
    StartBox(s_, group_, bornInV2,
             {f_.input, f_.out[1], f_.err[1], f_.report[1], f_.program, f_.init, f_.go[0],
              f_.start[1], f_.passwd, f_.group, f_.info[1], resultFd_, f_.launch[0]},
             args);
  if (v2 >= 0) close(v2);
  for (int* fd : {&f_.err[1], &f_.report[1], &f_.start[1], &f_.go[0], &f_.out[1], &f_.info[1],
                  &f_.launch[0]}) {
    close(*fd);
    *fd = -1;
  }
  return true;
}

bool BoxRun::Launch(int outputFd) {
  outputFd_ = outputFd;
  start_ = NowNanos();
  // A socket, so that a first process that has already failed costs no SIGPIPE.
  const char word = 'l';
  ssize_t sent;
  do {
    sent = send(f_.launch[1], &word, 1, MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  close(f_.launch[1]);
  f_.launch[1] = -1;
  // The start pipe closes at bwrap's exec, or brings the step that failed.
  int report[2] = {0, 0};
  ssize_t got = 0;
  do {
    got = read(f_.start[0], report, sizeof report);
  } while (got < 0 && errno == EINTR);
  if (got == static_cast<ssize_t>(sizeof report)) {
    Reap(pid_, 0, nullptr);
    return Fail(StartErrorText(report[0], report[1]));
  }
  return true;
}

void BoxRun::Watch(const std::function<void()>& whileRunning) {
  for (int fd : {f_.err[0], f_.report[0], f_.out[0]})
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  for (;;) {
    if (stopRequested) break;
    ReadPipes();
    DrainOutput();
    if (init_.status || init_.execError || init_.setupError) {
      end_ = NowNanos();
      break;
    }
    if (init_.ready && !setupCpu_) {
      setupCpu_ = group_.CpuNanos().value_or(0);
      const char go = 'g';
      if (write(f_.go[1], &go, 1) != 1) break;
      goSent_ = true;
      if (whileRunning) whileRunning();
    }
    if (Reap(pid_, WNOHANG, &bwrapStatus_) == pid_) {
      end_ = NowNanos();
      bwrapEnded_ = true;
      // The report may have come with the end.
      ReadPipes();
      break;
    }
    const int64_t now = NowNanos();
    if (now - start_ >= s_.limits.wallNanos) {
      wallOver_ = true;
      end_ = now;
      break;
    }
    if (std::optional<int64_t> cpu = group_.CpuNanos();
        cpu && setupCpu_ && *cpu - *setupCpu_ >= s_.limits.cpuNanos) {
      cpuOver_ = true;
      end_ = now;
      break;
    }
    if (outputOver_) {
      outcome_.outputStopped = true;
      end_ = now;
      break;
    }
    pollfd p[3] = {{f_.report[0], POLLIN, 0}, {f_.err[0], POLLIN, 0}, {f_.out[0], POLLIN, 0}};
    poll(p, 3, kPollMillis);
  }
  // An interrupt, or a box that would not take the start byte, ends the
  // run here too.
  if (end_ == 0) end_ = NowNanos();
  EndBox();
}

// Everything of the box ends now: the control group at once where it can
// (cgroup.kill), and bwrap, whose end takes the box's pid namespace with it.
void BoxRun::EndBox() {
  group_.KillAll();
  if (!bwrapEnded_) {
    kill(pid_, SIGKILL);
    Reap(pid_, 0, &bwrapStatus_);
  }
  emptied_ = group_.WaitEmpty();
  // boxinit, left without its parent, comes to this process (a subreaper)
  // and is reaped here with the CPU time it collected from the program; by
  // its pid, since the next test case's box may be waiting beside it.
  std::string info;
  Drain(f_.info[0], info, 4096);
  if (const std::optional<pid_t> init = ChildPid(info)) {
    const int64_t reapUntil = NowNanos() + 2'000'000'000;
    for (;;) {
      const pid_t r = Reap(*init, WNOHANG, nullptr);
      if (r != 0) break;  // reaped, or not this process's child (bwrap reaped it)
      if (NowNanos() > reapUntil) break;
      SleepMillis(1);
    }
  }
  // Anything else that came here and has ended.
  while (Reap(-1, WNOHANG, nullptr) > 0) {
  }
  // Every writer has ended: what the pipes still hold is the rest.
  DrainOutput();
  DrainErrors();
}

void BoxRun::DrainOutput() {
  char chunk[64 * 1024];
  // A command past its limit is read on and dropped, a bounded amount a
  // turn, so that the watch still sees its limits.
  int dropped = 0;
  for (;;) {
    if (outputCut_ && ++dropped > 64) return;
    const ssize_t n = read(f_.out[0], chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nothing more for now, or no writer left
    // Kept up to one byte past the limit: the store then knows it was over.
    const int64_t room = s_.limits.outputBytes + 1 - outputSeen_;
    const std::size_t keep = room <= 0 ? 0 : static_cast<std::size_t>(std::min<int64_t>(room, n));
    outputSeen_ += n;
    for (std::size_t at = 0; at < keep && !outputError_;) {
      const ssize_t w = write(outputFd_, chunk + at, keep - at);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        outputError_ = w < 0 ? std::strerror(errno) : "the disk took no more bytes";
        break;
      }
      at += static_cast<std::size_t>(w);
    }
    if (outputSeen_ > s_.limits.outputBytes) {
      // A command's output (a compiler's log) is cut, the command goes on.
      if (s_.command) {
        outputCut_ = true;
        continue;
      }
      outputOver_ = true;
    }
    if (outputOver_ || outputError_) return;
  }
}

void BoxRun::Account() {
  RunOutcome& outcome = outcome_;
  const InitReport& init = init_;
  outcome.elapsedNanos = end_ - start_;
  outcome.cpuNanos = s_.cgroups.cpu() ? group_.CpuNanos() : std::nullopt;
  if (outcome.cpuNanos) {
    outcome.cpuNanos = std::max<int64_t>(0, *outcome.cpuNanos - setupCpu_.value_or(0));
  } else if (init.cpuMicros && *init.cpuMicros >= 0) {
    // boxinit's count leaves bwrap's setup out; it is there when the
    // program ended by itself.
    outcome.cpuNanos = *init.cpuMicros * 1000;
  } else {
    outcome.cpuNanos = cpuByWait_;
  }
  outcome.peakBytes =
      s_.cgroups.memory() ? group_.PeakBytes() : std::optional<int64_t>(peakByWait_);
  const bool memoryHit = group_.MemoryLimitHit();
  group_.Remove();
  CloseAll();

  const bool signalled = init.status && WIFSIGNALED(*init.status);
  const int signal = signalled ? WTERMSIG(*init.status) : 0;
  if (stopRequested) {
    outcome.ending = RunEnding::kInterrupted;
  } else if (!emptied_) {
    outcome.startError = "the box's processes did not end when killed";
  } else if (!setupCpu_) {
    // boxinit never said the box was ready: whatever ended it, no program
    // ran, and the box itself failed.
    std::string said = Trimmed(bwrapText_);
    if (said.empty())
      said = wallOver_ ? "it was not set up within the wall-clock guard"
             : WIFEXITED(bwrapStatus_)
                 ? "bwrap exit code " + std::to_string(WEXITSTATUS(bwrapStatus_))
                 : "bwrap killed by signal " + std::to_string(WTERMSIG(bwrapStatus_));
    outcome.startError = "the box could not be set up: " + said;
  } else if (init.setupError) {
    outcome.startError =
        std::string("the box could not start the program: ") + std::strerror(*init.setupError);
  } else if (outputError_) {
    outcome.ending = RunEnding::kStoreFailed;
    outcome.storeError = *outputError_;
  } else if (outputOver_) {
    // Over only in what the last drain found: it had ended by then. (Standard
    // output is a pipe, never bound by RLIMIT_FSIZE: a SIGXFSZ is a file of
    // the box's own, the program's signal.)
    outcome.ending = RunEnding::kOutputLimit;
  } else if (cpuOver_ || wallOver_ || signal == SIGXCPU ||
             (signal == SIGKILL && outcome.cpuNanos.value_or(0) >= s_.limits.cpuNanos)) {
    outcome.ending = RunEnding::kTimedOut;
    outcome.byWallGuard = wallOver_;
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
    std::string said = Trimmed(bwrapText_);
    if (said.empty())
      said = WIFEXITED(bwrapStatus_)
                 ? "bwrap exit code " + std::to_string(WEXITSTATUS(bwrapStatus_))
                 : "bwrap killed by signal " + std::to_string(WTERMSIG(bwrapStatus_));
    outcome.startError = "the box could not be set up: " + said;
  }
}

ReadyBox::ReadyBox(const BoxSetup& s, int inputFd) : run_(std::make_unique<BoxRun>(s)) {
  run_->Prepare(inputFd);
}

ReadyBox::~ReadyBox() = default;

RunOutcome ReadyBox::Run(int outputFd, const std::function<void()>& whileRunning) {
  if (run_->prepared() && run_->Launch(outputFd)) {
    run_->Watch(whileRunning);
    run_->Account();
  }
  return run_->outcome();
}

RunOutcome RunInBox(const BoxSetup& s, int inputFd, int outputFd) {
  return ReadyBox(s, inputFd).Run(outputFd);
}

RunOutcome RunCommandInBox(const BoxSetup& s, int inputFd, int outputFd, int resultFd,
                           CommandResult& result) {
  BoxRun run(s, resultFd);
  if (run.Prepare(inputFd) && run.Launch(outputFd)) {
    run.Watch();
    run.Account();
  }
  result = run.commandResult();
  return run.outcome();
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

namespace {

// What a trial box's success holds for: this boot, and this bwrap file. Empty
// when either cannot be read.
std::string ProbeKey(const std::string& bwrap) {
  char boot[64] = {};
  const int fd = open("/proc/sys/kernel/random/boot_id", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  const ssize_t n = read(fd, boot, sizeof boot - 1);
  close(fd);
  struct stat st {};
  if (n <= 0 || stat(bwrap.c_str(), &st) != 0) return "";
  std::string key = "boot " + Trimmed(std::string(boot, static_cast<std::size_t>(n))) + " bwrap " +
                    bwrap + " " + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) +
                    " " + std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) +
                    "." + std::to_string(st.st_mtim.tv_nsec) + "\n";
  return key;
}

}  // namespace

std::optional<std::string> SandboxUnusableThisBoot(const std::string& bwrap, bool dropUser,
                                                   uid_t uid, const std::string& markDir) {
  if (!dropUser) return SandboxUnusable(bwrap, dropUser, uid);
  const std::string key = ProbeKey(bwrap);
  const std::string mark = markDir + "/probe.ok";
  if (!key.empty()) {
    char held[4096];
    const int fd = open(mark.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0) {
      const ssize_t n = read(fd, held, sizeof held);
      close(fd);
      if (n > 0 && std::string_view(held, static_cast<std::size_t>(n)) == key) return std::nullopt;
    }
  }
  std::optional<std::string> why = SandboxUnusable(bwrap, dropUser, uid);
  std::string ignored;
  if (!why && !key.empty()) WriteFileAtomically(mark, key.data(), key.size(), ignored);
  return why;
}

}  // namespace tools
