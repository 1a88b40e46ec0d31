// Control groups for the runner's boxes: one group per test case, limiting
// memory and processes of the whole process tree, counting its CPU time and
// ending every process in it. Works on cgroup v2, on v1 controllers, and on
// a mix of both (v1 memory and pids beside a v2 hierarchy without them).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tools {

enum class CgroupChoice { kAuto, kV1, kV2, kNone };

// Where each kind of group is made; empty when this machine (or the choice)
// gives none.
struct CgroupPlan {
  std::string v2Parent;  // a v2 group whose children may be made (cpu.stat, cgroup.kill)
  bool v2Memory = false;
  bool v2Pids = false;
  std::string v1Memory;  // parent directories in the v1 hierarchies
  std::string v1Pids;
  std::string v1Cpu;  // cpuacct
  bool memory() const { return v2Memory || !v1Memory.empty(); }
  bool pids() const { return v2Pids || !v1Pids.empty(); }
  bool cpu() const { return !v2Parent.empty() || !v1Cpu.empty(); }
  bool any() const { return memory() || pids() || cpu(); }
};

// Reads /proc/self/mountinfo and /proc/self/cgroup. v2 groups are made at
// the top of the v2 hierarchy (the only v2 group that may hold processes and
// still have limited children); v1 groups inside the caller's own group, so
// that the caller's own limits still bind. A parent is taken only if a group
// can be made in it.
CgroupPlan FindCgroups(CgroupChoice choice);

// Removes the groups that runners no longer running left behind (a runner
// killed outright cannot remove its own): those named grading-box<N>-<pid>-*
// or grading-probe-<pid> whose pid is gone, a minute old or more. Their
// processes died with the box's pid namespace; only empty directories remain.
void RemoveStaleGroups(const CgroupPlan& plan);

struct CgroupLimits {
  int64_t memoryBytes = 0;  // 0: none
  int64_t pids = 0;         // 0: none
};

// One group (a directory in each hierarchy of the plan).
class BoxCgroup {
 public:
  BoxCgroup() = default;
  ~BoxCgroup();
  BoxCgroup(const BoxCgroup&) = delete;
  BoxCgroup& operator=(const BoxCgroup&) = delete;

  // Makes the group `name` in every parent of the plan and sets the limits.
  // False, with `error` set and nothing left behind, when any step fails.
  bool Create(const CgroupPlan& plan, const std::string& name, const CgroupLimits& limits,
              std::string& error);
  // Moves the calling process into the group (it is called in the child
  // before it starts the box); all but the v2 group with `v2Too` false, for
  // a child that was started in it.
  bool EnterSelf(std::string& error, bool v2Too = true) const;
  // The v2 group's directory, open (close-on-exec) for clone3's
  // CLONE_INTO_CGROUP; -1 when there is none.
  int OpenV2() const;

  std::optional<int64_t> CpuNanos() const;
  std::optional<int64_t> PeakBytes() const;
  // The memory limit ended a process of the group (the kernel's OOM killer).
  bool MemoryLimitHit() const;
  // Kills every process in the group; true when the group is then empty.
  bool KillAll() const;
  // Kills until the group is empty (at most about two seconds); true when it is.
  bool WaitEmpty() const;
  // Kills what is left and removes the group's directories.
  void Remove();

 private:
  std::vector<std::string> dirs_;  // every directory made, for entering and removing
  std::string v2_;
  std::string v1Memory_;
  std::string v1Pids_;
  std::string v1Cpu_;
  bool v2Memory_ = false;
  bool v2Pids_ = false;
};

}  // namespace tools
