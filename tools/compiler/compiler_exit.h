// The compiler's exit codes: the one table the compiler, the drivers (through
// `compiler --exit-codes`) and the tests go by.
#pragma once

#include <string_view>

#include "common/usage.h"

namespace tools {

inline constexpr int kCompilerBuilt = 0;           // every source built or up to date
inline constexpr int kCompilerNotBuilt = 1;        // a source did not build (the contestant's)
inline constexpr int kCompilerUsage = kExitUsage;  // bad arguments, table or verseny.dat
inline constexpr int kCompilerFailed = 3;          // the box or a copy failed (XX)
inline constexpr int kCompilerNoBox = 4;           // no box can be set up here
inline constexpr int kCompilerInterrupted = 130;   // SIGINT, SIGTERM or SIGHUP

struct CompilerExitCode {
  std::string_view name;
  int code;
  std::string_view meaning;
};

inline constexpr CompilerExitCode kCompilerExitCodes[] = {
    {"BUILT", kCompilerBuilt, "every source built or up to date"},
    {"NOT_BUILT", kCompilerNotBuilt, "a source did not build"},
    {"USAGE", kCompilerUsage, "bad arguments, language table or verseny.dat"},
    {"FAILED", kCompilerFailed, "the box or a copy failed"},
    {"NO_BOX", kCompilerNoBox, "no box can be set up here"},
    {"INTERRUPTED", kCompilerInterrupted, "interrupted"},
};

}  // namespace tools
