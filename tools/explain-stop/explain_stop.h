// Why a program of the system ended the way it did, in one line for the
// jury: the stop line at the end of its screen output, told in words from
// the register of stop sites and the table of error numbers, with what to
// check.
#pragma once

#include <string>
#include <string_view>

namespace tools {

enum class Program { kChecker, kSummary };

struct EndContext {
  Program program = Program::kChecker;
  std::string task;           // the checker's task, as verseny.dat names it
  std::string contestDir;     // absolute
  std::string contestantDir;  // absolute; where the program ran
};

// One line, without a line end: which program, what its end means, the step
// it stopped at and what to check. `exitCode` is as a shell reports it (128
// + n for a program ended by signal n); `screen` is the end of what the
// program wrote to its screen, whose stop line is trusted only when its
// number is the exit code.
std::string ExplainEnd(const EndContext& context, int exitCode, std::string_view screen);

}  // namespace tools
