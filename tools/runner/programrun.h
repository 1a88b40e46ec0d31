// Running one contestant's program on one test case: standard input from the
// test input, standard output into a file, a wall-clock limit and a bound on
// the output stored. No sandbox: the program runs with the caller's rights
// (the runner's --no-sandbox; the box is in sandbox.h).
#pragma once

#include <csignal>
#include <cstdint>
#include <optional>
#include <string>

namespace tools {

struct RunLimits {
  int64_t killAfterNanos = 0;  // the time limit plus the grace
  int64_t maxOutputBytes = 0;  // bytes stored, after line-end conversion
  bool raw = false;            // store the output as written, LF not turned into CR LF
};

enum class RunEnding {
  kExited,       // exitCode holds its exit code
  kSignalled,    // signal holds the signal that ended it
  kTimedOut,     // killed at the time limit (byWallGuard: at the wall-clock guard)
  kOutputLimit,  // killed when its output passed the output limit
  kMemoryLimit,  // ended by the memory limit of its box
  kNotStarted,   // the program could not be started: startError says why
  kStoreFailed,  // the output could not be written: storeError says why
  kBoxFailed,    // the runner could not set up or watch the run: startError says why
  kInterrupted,  // the runner was asked to stop
};

struct RunOutcome {
  RunEnding ending = RunEnding::kNotStarted;
  int exitCode = 0;
  int signal = 0;
  int64_t elapsedNanos = 0;          // wall time, from just before the start to the end seen
  std::optional<int64_t> cpuNanos;   // user + system time of the whole process tree
  std::optional<int64_t> peakBytes;  // peak memory of the tree
  bool byWallGuard = false;
  // kOutputLimit: whether the program was stopped for it (else it had ended
  // by itself), and whether its output passed the limit only once LF became
  // CR LF.
  bool outputStopped = false;
  bool overOnlyConverted = false;
  int64_t storedBytes = 0;
  // Standard error: the first kStderrKeptBytes (runrecord.h), and how many
  // bytes were written in all.
  std::string stderrText;
  int64_t stderrBytes = 0;
  std::string startError;
  std::string storeError;
};

// Turns each LF that no CR comes before into CR LF, across chunk borders.
struct LineEndConverter {
  bool lastWasCr = false;
};
void ConvertLineEnds(LineEndConverter& c, const char* data, std::size_t size, std::string& out);

// Runs `program` (an absolute path, started without a shell, with no
// arguments) in `workDir`, in a process group of its own, with `inputFd` as
// standard input, its standard output stored to `outputFd` and its standard
// error to `errorFd` (read back by the caller). When the program ends, the
// rest of its process group is killed. Returns once it has ended and its
// output is stored.
RunOutcome RunProgram(const std::string& program, const std::string& workDir, int inputFd,
                      int outputFd, int errorFd, const RunLimits& limits);

// Set by the runner's SIGINT, SIGTERM and SIGHUP handlers; RunProgram then
// kills the program and returns kInterrupted. InstallStopHandlers also
// ignores SIGPIPE.
extern volatile std::sig_atomic_t stopRequested;
void InstallStopHandlers();

}  // namespace tools
