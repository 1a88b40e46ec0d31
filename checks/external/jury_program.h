// Running a jury's own checker program once for a test case: trusted code
// reading an untrusted output, so it runs bounded (CPU time, a wall-clock
// guard, memory), without a terminal, in a process group of its own that is
// killed once it ends, and reads back at most a little of what it writes.
// POSIX and the standard library only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/task_settings.h"

namespace external {

// How much of the program's standard error is kept; the rest is read and
// dropped, so that a chatty program neither blocks nor fills memory.
inline constexpr std::size_t kKeptErrorBytes = 4096;
// The largest file the program may write (RLIMIT_FSIZE): a feedback file or
// a scratch file, not the disk.
inline constexpr int64_t kMaxFileBytes = int64_t{64} << 20;

struct JuryRun {
  std::string program;            // a path, never looked up in PATH
  std::vector<std::string> args;  // argv[1..]; argv[0] is the program
  std::string stdinPath;          // empty: /dev/null
  settings::CheckerLimits limits;
};

enum class RunEnd {
  kExited,      // exitCode holds its exit code
  kSignaled,    // signal holds the signal that ended it
  kCpuTime,     // over limits.cpuMillis
  kWallTime,    // still running after limits.wallMillis: killed
  kNotStarted,  // error holds why the program could not be started
  kNoSetup,     // error holds why the run could not be set up (pipe, fork, stdin)
};

struct JuryResult {
  RunEnd end = RunEnd::kNoSetup;
  int exitCode = 0;
  int signal = 0;
  int error = 0;
  int64_t cpuMillis = 0;
  std::string errorHead;  // the first kKeptErrorBytes of its standard error
};

// Runs the program and waits for it (at most the wall-clock guard), then
// kills whatever of its process group is left. SIGINT, SIGTERM and SIGHUP
// that reach this process meanwhile kill the group first and then end this
// process as they would have.
JuryResult RunJuryProgram(const JuryRun& run);

// The first line of `bytes` as the text files read one: up to the first CR
// or LF, and never past a Ctrl-Z, which ends a text file.
std::string_view FirstLine(std::string_view bytes);

// The first `max` bytes of a regular file; nullopt when it is missing, not a
// regular file, a symbolic link, or cannot be read.
std::optional<std::string> ReadFileHead(const std::filesystem::path& path, std::size_t max);

// A fresh directory under $TMPDIR (else /tmp), removed with all it holds
// when the object goes. path() is empty when it could not be made; error()
// then holds why.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const std::filesystem::path& path() const { return path_; }
  int error() const { return error_; }

 private:
  std::filesystem::path path_;
  int error_ = 0;
};

}  // namespace external
