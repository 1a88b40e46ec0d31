// Running one contestant's program on one test case inside a box: bwrap with
// every namespace of its own, started as the box's own unprivileged user,
// the process tree in a control group of its own, CPU time as the measure.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runner/boxconfig.h"
#include "runner/cgroups.h"
#include "runner/programrun.h"

namespace tools {

// A box number held by this process (an flock on LOCKDIR/box-N.lock, the
// lock directory of the BoxConfig) until it ends: no two runners share a
// box user.
class BoxLease {
 public:
  BoxLease() = default;
  ~BoxLease();
  BoxLease(const BoxLease&) = delete;
  BoxLease& operator=(const BoxLease&) = delete;
  // Takes the lowest free box of `config` whose user has no account on this
  // machine.
  bool Acquire(const BoxConfig& config, std::string& error);
  int number() const { return number_; }
  uid_t uid() const { return uid_; }

 private:
  int fd_ = -1;
  int number_ = -1;
  uid_t uid_ = 0;
};

// The fewest descriptors per process a box can have: bwrap runs under the
// same limit, holding the box's own (0 to 11) and opening some of its own
// (13 was the fewest that worked).
constexpr int64_t kMinOpenFiles = 16;

struct BoxLimits {
  int64_t cpuNanos = 0;      // CPU time of the tree at which it is killed (limit + grace)
  int64_t wallNanos = 0;     // wall-clock guard
  int64_t memoryBytes = 0;   // the tree's memory
  int64_t processes = 0;     // processes and threads of the tree
  int64_t scratchBytes = 0;  // the working directory's size
  int64_t openFiles = 0;     // descriptors per process
  int64_t outputBytes = 0;   // standard output, as written
  // The largest file a process of the box may write (RLIMIT_FSIZE); 0: the
  // larger of the output and the scratch limits, + 1.
  int64_t fileBytes = 0;
};

// A command run in the box instead of a contestant's program (a compiler):
// `program` of the BoxSetup is then its input file, bound read-only at
// /src/NAME, opened without following a link; the command's standard error
// goes with its standard output; output past the limit is dropped without
// stopping it; and once it has exited with 0, boxinit copies the file
// /box/RESULT (never through a link) to the descriptor given to RunInBox.
struct BoxCommand {
  std::vector<std::string> argv;  // argv[0] an absolute path inside the box
  std::string result;             // a name inside /box
  int64_t resultBytes = 0;        // at most this much is copied, + 1 byte
};

struct BoxSetup {
  std::string bwrap;      // the bwrap program
  std::string boxinit;    // the box's first process, on the host
  std::string program;    // the contestant's program, on the host
  std::string name;       // its name inside the box, under /prog
  bool dropUser = false;  // start bwrap as uid/gid (the runner is root)
  uid_t uid = 0;
  // Without a pids control group, RLIMIT_NPROC counts every task of the
  // user: this many are the user's own already (0 for a box user).
  int64_t userTasks = 0;
  CgroupPlan cgroups;
  std::string groupName;  // unique per test case and runner
  BoxLimits limits;
  std::optional<BoxCommand> command;  // none: run the program
};

// Runs the program once: standard input a sealed copy of `inputFd`, standard
// output a pipe drained into `outputFd` (a file only the runner reaches, at
// most the output limit + 1 bytes; rewound and read by the caller
// afterwards), standard error a pipe whose first kStderrKeptBytes
// (runrecord.h) the outcome keeps, counting the rest. Returns once every
// process of the box has ended. kBoxFailed means the box could not be set up
// or watched: the runner's failure, not the program's.
RunOutcome RunInBox(const BoxSetup& setup, int inputFd, int outputFd);

class BoxRun;

// A box made ready ahead of its run: its control groups made, its
// descriptors open and its first process already in the groups, waiting.
// Entering a fresh v1 group makes a process wait for the kernel (a grace
// period, 10 to 30 ms once test cases are apart); a box made ready while
// the test case before it runs does its waiting off the run's path. One
// never run ends its process and removes its groups.
class ReadyBox {
 public:
  ReadyBox(const BoxSetup& setup, int inputFd);
  ~ReadyBox();
  ReadyBox(const ReadyBox&) = delete;
  ReadyBox& operator=(const ReadyBox&) = delete;
  // RunInBox's run, once; `whileRunning` is called as soon as the program
  // has been started (to make the next box ready, say).
  RunOutcome Run(int outputFd, const std::function<void()>& whileRunning = {});

 private:
  std::unique_ptr<BoxRun> run_;
};

// What a command's run (BoxSetup::command) gave besides the outcome.
struct CommandResult {
  std::optional<int64_t> bytes;  // the bytes copied to the result descriptor
  std::optional<int> error;      // errno of a result that could not be copied
  bool outputCut = false;        // its output went past the limit
};

// Runs setup.command in the box; the result file lands in `resultFd`.
RunOutcome RunCommandInBox(const BoxSetup& setup, int inputFd, int outputFd, int resultFd,
                           CommandResult& result);

// The bwrap arguments for a box (fd 3: report pipe, 4: program, 5: boxinit,
// 6: the pipe that lets boxinit start the program).
std::vector<std::string> BwrapArguments(const BoxSetup& setup);

// The tasks (processes and threads) of `uid` now running on this machine.
int64_t TasksOfUser(uid_t uid);

// Why bwrap cannot set up a box for this user, or nullopt when it can: a
// trial run of `true` in a box.
std::optional<std::string> SandboxUnusable(const std::string& bwrap, bool dropUser, uid_t uid);

// SandboxUnusable, tried once per boot: as root, a mark in `markDir` (the
// box configuration's lock directory, root's) naming this boot and the bwrap
// program (its file's identity) says a box could be made, and no trial runs
// while both stay the same. Not root, the trial runs every time.
std::optional<std::string> SandboxUnusableThisBoot(const std::string& bwrap, bool dropUser,
                                                   uid_t uid, const std::string& markDir);

}  // namespace tools
