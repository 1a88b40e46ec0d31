/*
 * Readies one box for use and reports the first thing that prevents it. PrepareBox finds the two
 * programs, settles the uid, tries the sandbox, and then looks up control groups and prints which
 * limits are weaker. As root the uid comes from a box lease; otherwise it is the caller's own, and
 * no control groups are asked for. The lease belongs to the caller, also when a later check fails.
 */
#include "runner/boxprepare.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace tools {

namespace {

// The limits a machine without one control group or another keeps less
// strictly, said once.
void SayWeakerLimits(const std::string& tool, const CgroupPlan& c, bool root) {
  const std::string t = tool + ": ";
  if (!root)
    std::cerr << t << "not root: the box runs as your own user, not a box user of its own\n";
  if (!c.memory())
    std::cerr << t
              << "no memory control group: memory is limited per process (address "
                 "space), not for the whole tree, and a program over it ends as RE or SG, not ML\n";
  if (!c.pids())
    std::cerr << t
              << (root ? "no pids control group: processes are limited by the box "
                         "user's process count (RLIMIT_NPROC)\n"
                       : "no pids control group: processes are limited by your user's "
                         "process count (RLIMIT_NPROC), those you run already plus the limit, "
                         "so only roughly\n");
  if (!c.cpu())
    std::cerr << t
              << "no CPU accounting control group: CPU time is limited per process "
                 "in whole seconds, and counted once the program has ended, for every process of "
                 "its box\n";
}

}  // namespace

// A file nobody else can reach: unnamed, in the temporary directory.
int PrivateFile() {
  const char* tmp = std::getenv("TMPDIR");
  const std::string dir = tmp && tmp[0] == '/' ? tmp : "/tmp";
  // O_TMPFILE makes a file that never has a name, but not every file system supports it; the
  // fallback creates a named file and unlinks it at once, and the open descriptor keeps it alive.
  int fd = open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  std::string pattern = dir + "/grading-output-XXXXXX";
  fd = mkstemp(pattern.data());
  if (fd < 0) return -1;
  unlink(pattern.c_str());
  fcntl(fd, F_SETFD, FD_CLOEXEC);
  return fd;
}

// A path given by the caller is returned unchecked.
std::string FindBwrap(const std::string& given) {
  if (!given.empty()) return given;
  if (access("/usr/bin/bwrap", X_OK) == 0) return "/usr/bin/bwrap";
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  std::size_t at = 0;
  // The bound is <= so that the last entry is handled like the others; an empty PATH gives one
  // empty entry. Empty and relative entries are skipped, so the result does not depend on the
  // current directory.
  while (at <= dirs.size()) {
    std::size_t colon = dirs.find(':', at);
    if (colon == std::string::npos) colon = dirs.size();
    const std::string dir = dirs.substr(at, colon - at);
    if (!dir.empty() && dir[0] == '/' && access((dir + "/bwrap").c_str(), X_OK) == 0)
      return dir + "/bwrap";
    at = colon + 1;
  }
  // Returned although the check above failed, so the result is never empty.
  return "/usr/bin/bwrap";
}

std::string FindBoxinit() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "";
  return (self.parent_path() / "boxinit").string();
}

std::optional<BoxUnready> PrepareBox(const std::string& tool, const std::string& bwrap,
                                     const BoxConfig& config, CgroupChoice choice, BoxLease& lease,
                                     BoxSetup& box) {
  const bool root = geteuid() == 0;
  box.bwrap = FindBwrap(bwrap);
  box.boxinit = FindBoxinit();
  box.dropUser = root;
  std::string error;
  // Taken before the sandbox is tried, because that trial needs the uid the lease provides.
  if (root && !lease.Acquire(config, error)) return BoxUnready{true, error};
  box.uid = root ? lease.uid() : geteuid();
  // Holds the first reason found; once it is set, the later checks are skipped.
  std::optional<std::string> why;
  if (box.boxinit.empty() || access(box.boxinit.c_str(), R_OK) != 0)
    why = "boxinit is missing beside the " + tool + " (" + box.boxinit + ")";
  struct stat null {};
  if (!why && (stat("/dev/null", &null) != 0 || !S_ISCHR(null.st_mode)))
    why = "/dev/null is not a character device on this machine (the box binds it)";
  if (!why) why = SandboxUnusableThisBoot(box.bwrap, box.dropUser, box.uid, config.lockDir);
  if (why) return BoxUnready{false, *why};
  box.cgroups = FindCgroups(root ? choice : CgroupChoice::kNone);
  if (!root) box.userTasks = TasksOfUser(box.uid);
  RemoveStaleGroups(box.cgroups);
  SayWeakerLimits(tool, box.cgroups, root);
  return std::nullopt;
}

}  // namespace tools
