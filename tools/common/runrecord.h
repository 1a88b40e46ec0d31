// The run record TASK.run: one JSON object per line, one line per test case,
// for the people and tools that read how each run went.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tools {

// How one test case's run ended, as the record names it.
enum class RunStatus {
  kOk,             // exit code 0
  kRuntimeError,   // RE: a non-zero exit code, or the program could not be started
  kSignalled,      // SG: ended by a signal of its own
  kTimedOut,       // TO: CPU limit or wall-clock guard
  kMemoryLimit,    // ML
  kOutputLimit,    // OL
  kRunnerFailure,  // XX: the runner's own failure, never the program's
};

const char* StatusCode(RunStatus status);

struct RunRecordLine {
  int32_t test = 0;
  char suffix = '?';
  RunStatus status = RunStatus::kRunnerFailure;
  std::optional<int> exitCode;
  std::optional<int> signal;
  std::optional<int64_t> cpuNanos;
  std::optional<int64_t> wallNanos;
  std::optional<int64_t> maxRssKiB;
  int64_t outputBytes = 0;
  std::optional<int32_t> ticks;
  int32_t runFlag = -1;
  bool sandboxed = true;
  std::string message;
};

// One line, ending in LF.
std::string FormatRecordLine(const RunRecordLine& line);

// Seconds with three decimals, from nanoseconds, by integer arithmetic.
std::string SecondsText(int64_t nanos);

}  // namespace tools
