/*
 * Confines the process tree of one run in control groups, working through plain reads and writes
 * of kernel files. FindCgroups matches the mounts with the caller's own groups and returns a plan
 * of parent directories; BoxCgroup::Create makes one directory under each parent the plan fills in
 * and writes the limits there. The child then calls EnterSelf, and the counters are read from the
 * same directories, so they must be read before Remove deletes them. dirs_ drives entering,
 * killing and removing, while the v1 and v2 path members select which file a limit or counter
 * comes from.
 */
#include "runner/cgroups.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>

namespace tools {

namespace {

std::optional<std::string> ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// There is no O_CREAT, so a control file the kernel does not offer makes this fail. The text goes
// out in a single write, as the kernel takes each write to a control file as one request.
bool WriteText(const std::string& path, const std::string& text) {
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const ssize_t n = write(fd, text.data(), text.size());
  // close() may change errno, and Create and EnterSelf build their messages from the errno of the
  // failed write.
  const int saved = errno;
  close(fd);
  errno = saved;
  return n == static_cast<ssize_t>(text.size());
}

// The number after `key` and a blank in a "key value" file (cpu.stat,
// memory.events, memory.oom_control).
std::optional<int64_t> KeyedValue(const std::string& path, const std::string& key) {
  std::optional<std::string> text = ReadText(path);
  if (!text) return std::nullopt;
  std::istringstream lines(*text);
  std::string k;
  int64_t v = 0;
  // Reading stops at the first pair whose value is not a number, so a key after such a line is not
  // found.
  while (lines >> k >> v)
    if (k == key) return v;
  return std::nullopt;
}

std::optional<int64_t> PlainValue(const std::string& path) {
  std::optional<std::string> text = ReadText(path);
  if (!text) return std::nullopt;
  std::istringstream in(*text);
  int64_t v = 0;
  if (!(in >> v)) return std::nullopt;
  return v;
}

std::vector<std::string> Split(const std::string& s, char by) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(s);
  while (std::getline(in, part, by)) parts.push_back(part);
  return parts;
}

struct Mount {
  std::string root;   // the group the mount shows as its top
  std::string point;  // where it is mounted
  std::string type;
  std::vector<std::string> options;
};

std::vector<Mount> CgroupMounts() {
  std::vector<Mount> mounts;
  std::ifstream in("/proc/self/mountinfo");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream f(line);
    std::string id, parent, dev, root, point, opts, field;
    f >> id >> parent >> dev >> root >> point >> opts;
    // mountinfo has a varying number of optional fields here, ended by a lone "-"; the type,
    // source and super options can only be located after it.
    while (f >> field && field != "-") {
    }
    std::string type, source, super;
    f >> type >> source >> super;
    if (type == "cgroup" || type == "cgroup2")
      mounts.push_back({root, point, type, Split(super, ',')});
  }
  return mounts;
}

// The caller's group per hierarchy: controller list ("" for v2) -> path.
std::vector<std::pair<std::string, std::string>> OwnGroups() {
  std::vector<std::pair<std::string, std::string>> groups;
  std::ifstream in("/proc/self/cgroup");
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t a = line.find(':');
    // Only the first two colons separate fields, so a path may contain colons: "4:memory:/a/job"
    // gives "memory" and "/a/job", and "0::/a" gives "" and "/a".
    const std::size_t b = a == std::string::npos ? a : line.find(':', a + 1);
    if (b == std::string::npos) continue;
    groups.emplace_back(line.substr(a + 1, b - a - 1), line.substr(b + 1));
  }
  return groups;
}

bool HasWord(const std::vector<std::string>& words, const std::string& w) {
  for (const std::string& x : words)
    if (x == w) return true;
  return false;
}

// A group can be made (and removed) in `dir`.
bool CanMakeGroups(const std::string& dir) {
  // The pid in the name lets OwnerOf recognise a probe left behind, should the runner die between
  // mkdir and rmdir.
  const std::string probe = dir + "/grading-probe-" + std::to_string(getpid());
  if (mkdir(probe.c_str(), 0755) != 0) return false;
  rmdir(probe.c_str());
  return true;
}

std::string V1Parent(const std::vector<Mount>& mounts,
                     const std::vector<std::pair<std::string, std::string>>& own,
                     const std::string& controller) {
  for (const Mount& m : mounts) {
    // A v1 mount names its controllers among its super options, such as "rw,cpu,cpuacct". Whole
    // words are compared, so "cpu" does not match "cpuacct".
    if (m.type != "cgroup" || !HasWord(m.options, controller)) continue;
    for (const auto& [controllers, path] : own) {
      if (!HasWord(Split(controllers, ','), controller)) continue;
      std::string rel = path;
      // The mount may show only a subtree, while the group path counts from the hierarchy's top.
      // With root "/a" and path "/a/job", rel becomes "/job"; with path "/a" it becomes empty,
      // which means the mount point itself.
      if (m.root != "/") {
        if (!rel.starts_with(m.root)) continue;
        rel = rel.substr(m.root.size());
      }
      std::string dir = m.point + (rel == "/" ? "" : rel);
      if (CanMakeGroups(dir)) return dir;
    }
  }
  return "";
}

// Takes 0 to 999 ms only: the whole time goes into tv_nsec, which must stay below one second. A
// signal may end the sleep early, which the polling callers tolerate.
void SleepMillis(int ms) {
  timespec ts{0, static_cast<long>(ms) * 1'000'000};
  nanosleep(&ts, nullptr);
}

// An unreadable cgroup.procs gives the same empty list as a group without members, so KillAll
// counts a directory that has gone as empty.
std::vector<pid_t> Members(const std::string& dir) {
  std::vector<pid_t> pids;
  std::optional<std::string> text = ReadText(dir + "/cgroup.procs");
  if (!text) return pids;
  std::istringstream in(*text);
  long p = 0;
  while (in >> p) pids.push_back(static_cast<pid_t>(p));
  return pids;
}

bool Listed(const std::string& dir, pid_t pid) {
  for (pid_t p : Members(dir))
    if (p == pid) return true;
  return false;
}

// SIGKILL to every member, through a pidfd taken while the pid is still
// listed: a pid freed and reused outside the group meanwhile is not hit.
void KillMembers(const std::string& dir) {
  // A process forked after this list was read is missed; WaitEmpty makes up for it by calling
  // KillAll again until no members are listed.
  for (pid_t pid : Members(dir)) {
    const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) continue;
    if (Listed(dir, pid)) syscall(SYS_pidfd_send_signal, fd, SIGKILL, nullptr, 0);
    close(fd);
  }
}

// The runner's pid in a group name of ours, or 0.
pid_t OwnerOf(const std::string& name) {
  std::size_t at = 0;
  if (name.starts_with("grading-probe-")) {
    at = std::string("grading-probe-").size();
  } else if (name.starts_with("grading-box")) {
    at = name.find('-', std::string("grading-box").size());
    if (at == std::string::npos) return 0;
    ++at;
  } else {
    return 0;
  }
  long pid = 0;
  for (; at < name.size() && name[at] >= '0' && name[at] <= '9'; ++at) {
    pid = pid * 10 + (name[at] - '0');
    // Stopping here keeps the value within pid_t, however many digits the name has.
    if (pid > 1'000'000'000) return 0;
  }
  return static_cast<pid_t>(pid);
}

}  // namespace

void RemoveStaleGroups(const CgroupPlan& plan) {
  for (const std::string& parent : {plan.v2Parent, plan.v1Memory, plan.v1Pids, plan.v1Cpu}) {
    if (parent.empty()) continue;
    DIR* dir = opendir(parent.c_str());
    if (!dir) continue;
    // Names are collected first and removed after closedir, so the directory does not change while
    // it is being read.
    std::vector<std::string> stale;
    while (dirent* e = readdir(dir)) {
      const pid_t owner = OwnerOf(e->d_name);
      // Signal 0 only asks whether the pid exists. EPERM means a live process of another user, so
      // ESRCH alone counts as gone.
      if (owner > 0 && kill(owner, 0) != 0 && errno == ESRCH) stale.push_back(e->d_name);
    }
    closedir(dir);
    // A live runner's group is empty only for a moment after it is made; a
    // minute old and empty, it is no live runner's, whatever pid namespace
    // that runner is in (rmdir fails on a group that has members).
    const time_t minuteAgo = time(nullptr) - 60;
    for (const std::string& name : stale) {
      const std::string path = parent + "/" + name;
      struct stat st {};
      if (stat(path.c_str(), &st) == 0 && st.st_mtime < minuteAgo) rmdir(path.c_str());
    }
  }
}

CgroupPlan FindCgroups(CgroupChoice choice) {
  CgroupPlan plan;
  if (choice == CgroupChoice::kNone) return plan;
  const std::vector<Mount> mounts = CgroupMounts();
  const auto own = OwnGroups();
  if (choice != CgroupChoice::kV1) {
    for (const Mount& m : mounts) {
      if (m.type != "cgroup2" || m.root != "/") continue;
      // A failed probe ends the v2 search with v2Parent empty, which leaves the v1 lookups below
      // to fill the plan under kAuto.
      if (!CanMakeGroups(m.point)) break;
      plan.v2Parent = m.point;
      const std::string available = ReadText(m.point + "/cgroup.controllers").value_or("");
      // Each controller is requested in its own write, because the kernel refuses a combined
      // request whole if one part fails. The results are ignored here; what counts is the list
      // read back next.
      for (const char* c : {"memory", "pids"}) {
        if (available.find(c) == std::string::npos) continue;
        WriteText(m.point + "/cgroup.subtree_control", std::string("+") + c);
      }
      const std::vector<std::string> enabled =
          Split(ReadText(m.point + "/cgroup.subtree_control").value_or(""), ' ');
      for (std::string c : enabled) {
        // The file ends in a newline, so splitting "memory pids\n" at blanks leaves "pids\n" as
        // the last word, which would not compare equal.
        if (!c.empty() && c.back() == '\n') c.pop_back();
        if (c == "memory") plan.v2Memory = true;
        if (c == "pids") plan.v2Pids = true;
      }
      break;
    }
  }
  if (choice != CgroupChoice::kV2) {
    // v1 only fills the gaps: a controller already enabled in v2 is not looked up again, and
    // cpuacct is needed only without a v2 group, whose cpu.stat already counts CPU time.
    if (!plan.v2Memory) plan.v1Memory = V1Parent(mounts, own, "memory");
    if (!plan.v2Pids) plan.v1Pids = V1Parent(mounts, own, "pids");
    if (plan.v2Parent.empty()) plan.v1Cpu = V1Parent(mounts, own, "cpuacct");
  }
  return plan;
}

BoxCgroup::~BoxCgroup() { Remove(); }

bool BoxCgroup::Create(const CgroupPlan& plan, const std::string& name, const CgroupLimits& limits,
                       std::string& error) {
  auto make = [&](const std::string& parent, std::string& into) {
    // An empty parent means the plan has no such hierarchy; that is a success with nothing made,
    // and `into` stays empty.
    if (parent.empty()) return true;
    const std::string dir = parent + "/" + name;
    if (mkdir(dir.c_str(), 0755) != 0) {
      error = "cannot make the control group " + dir + ": " + std::strerror(errno);
      return false;
    }
    // Recorded right after mkdir, so that Remove also clears a half-made set. A directory that
    // already existed makes mkdir fail and is not recorded, so it is left alone.
    dirs_.push_back(dir);
    into = dir;
    return true;
  };
  auto set = [&](const std::string& file, int64_t value, bool needed) {
    if (WriteText(file, std::to_string(value)) || !needed) return true;
    error = "cannot set " + file + ": " + std::strerror(errno);
    return false;
  };
  v2Memory_ = plan.v2Memory;
  v2Pids_ = plan.v2Pids;
  bool ok = make(plan.v2Parent, v2_) && make(plan.v1Memory, v1Memory_) &&
            make(plan.v1Pids, v1Pids_) && make(plan.v1Cpu, v1Cpu_);
  if (ok && limits.memoryBytes > 0) {
    // In both branches the memory limit is required and the swap limit optional, as swap
    // accounting may be absent. For v1 the order matters: the kernel refuses a memsw limit below
    // the memory limit, which is still unlimited before the first write.
    if (v2Memory_) {
      ok = set(v2_ + "/memory.max", limits.memoryBytes, true) &&
           set(v2_ + "/memory.swap.max", 0, false);
    } else if (!v1Memory_.empty()) {
      // No swap either, where swap is accounted: the limit would only slow
      // the program down instead of ending it.
      ok = set(v1Memory_ + "/memory.limit_in_bytes", limits.memoryBytes, true) &&
           set(v1Memory_ + "/memory.memsw.limit_in_bytes", limits.memoryBytes, false);
    }
  }
  if (ok && limits.pids > 0) {
    if (v2Pids_) {
      ok = set(v2_ + "/pids.max", limits.pids, true);
    } else if (!v1Pids_.empty()) {
      ok = set(v1Pids_ + "/pids.max", limits.pids, true);
    }
  }
  if (!ok) Remove();
  return ok;
}

// The caller owns the descriptor and must close it. A failed open also gives -1, with errno set.
int BoxCgroup::OpenV2() const {
  return v2_.empty() ? -1 : open(v2_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Directories are entered in turn, so after a failure the process may already be in some of them.
bool BoxCgroup::EnterSelf(std::string& error, bool v2Too) const {
  const std::string pid = std::to_string(getpid());
  for (const std::string& dir : dirs_) {
    if (!v2Too && dir == v2_) continue;
    if (!WriteText(dir + "/cgroup.procs", pid)) {
      error = "cannot enter the control group " + dir + ": " + std::strerror(errno);
      return false;
    }
  }
  return true;
}

std::optional<int64_t> BoxCgroup::CpuNanos() const {
  if (!v2_.empty()) {
    std::optional<int64_t> micros = KeyedValue(v2_ + "/cpu.stat", "usage_usec");
    // cpu.stat counts microseconds: 2500 becomes 2,500,000 ns, the unit cpuacct.usage already has.
    if (micros) return *micros * 1000;
  }
  if (!v1Cpu_.empty()) return PlainValue(v1Cpu_ + "/cpuacct.usage");
  return std::nullopt;
}

std::optional<int64_t> BoxCgroup::PeakBytes() const {
  if (v2Memory_) return PlainValue(v2_ + "/memory.peak");
  if (!v1Memory_.empty()) return PlainValue(v1Memory_ + "/memory.max_usage_in_bytes");
  return std::nullopt;
}

bool BoxCgroup::MemoryLimitHit() const {
  std::optional<int64_t> kills;
  if (v2Memory_) {
    kills = KeyedValue(v2_ + "/memory.events", "oom_kill");
  } else if (!v1Memory_.empty()) {
    kills = KeyedValue(v1Memory_ + "/memory.oom_control", "oom_kill");
  }
  // A missing file or key counts as no kill, so false can also mean that the kernel does not
  // report it.
  return kills.value_or(0) > 0;
}

bool BoxCgroup::KillAll() const {
  if (dirs_.empty()) return true;
  // Where the write fails, for example on a kernel without cgroup.kill, members are killed one by
  // one instead. Either way the member lists decide the result, since killed processes may still
  // be listed for a moment.
  if (!v2_.empty() && WriteText(v2_ + "/cgroup.kill", "1")) {
    // cgroup.kill ends every member, also those forking meanwhile.
  } else {
    for (const std::string& dir : dirs_) KillMembers(dir);
  }
  for (const std::string& dir : dirs_)
    if (!Members(dir).empty()) return false;
  return true;
}

bool BoxCgroup::WaitEmpty() const {
  // Members take a moment to go after SIGKILL; a group with members cannot
  // be removed. Two seconds is far more than a killed process needs.
  for (int i = 0; i < 200; ++i) {
    if (KillAll()) return true;
    SleepMillis(10);
  }
  return false;
}

void BoxCgroup::Remove() {
  if (dirs_.empty()) return;
  WaitEmpty();
  for (const std::string& dir : dirs_) {
    // The kernel can report a group busy briefly after its last member has gone, so EBUSY is
    // retried for about a second; any other error ends the attempts at once.
    for (int i = 0; i < 100 && rmdir(dir.c_str()) != 0 && errno == EBUSY; ++i) SleepMillis(10);
  }
  // With dirs_ empty a second call returns at once, so the destructor may follow an explicit
  // Remove or a failed Create.
  dirs_.clear();
  v2_.clear();
  v1Memory_.clear();
  v1Pids_.clear();
  v1Cpu_.clear();
}

}  // namespace tools
