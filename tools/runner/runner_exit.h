// The runner's exit codes: the one table that the runner, its callers (the
// drivers read it through `runner --exit-codes`) and the tests go by. Bad
// use is 2, as for every other tool.
#pragma once

#include <string_view>

#include "common/usage.h"

namespace tools {

inline constexpr int kRunnerRecorded = 0;        // every test case recorded
inline constexpr int kRunnerNoProgram = 1;       // the contestant has no program for the task
inline constexpr int kRunnerUsage = kExitUsage;  // bad arguments, or verseny.dat cannot serve
inline constexpr int kRunnerNotRecorded = 3;     // a test case could not be run or recorded
inline constexpr int kRunnerNoBox = 4;           // no box can be set up here
inline constexpr int kRunnerInterrupted = 130;   // SIGINT, SIGTERM or SIGHUP

struct RunnerExitCode {
  std::string_view name;  // as `runner --exit-codes` prints it
  int code;
  std::string_view meaning;  // as the usage says it
};

inline constexpr RunnerExitCode kRunnerExitCodes[] = {
    {"RECORDED", kRunnerRecorded, "every test case recorded"},
    {"NO_PROGRAM", kRunnerNoProgram, "no program"},
    {"USAGE", kRunnerUsage, "bad arguments or verseny.dat"},
    {"NOT_RECORDED", kRunnerNotRecorded, "a test case could not be run or recorded"},
    {"NO_BOX", kRunnerNoBox, "no box can be set up here"},
    {"INTERRUPTED", kRunnerInterrupted, "interrupted"},
};

}  // namespace tools
