// Shared pieces of the fault-injection tests: a contest with one task and a
// contestant who solves it, and a way to run as an unprivileged user.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "blackbox.h"
#include "fixture.h"

namespace faults {

// Permissions bind only an unprivileged user: as root, the programs run as
// nobody; otherwise as the current user, who is bound already.
std::optional<unsigned> Unprivileged();

// Lets the unprivileged user reach and use every file below `dir`.
void OpenUp(const std::filesystem::path& dir);

// The options of a fault case's run: as the unprivileged user when asked,
// with the given open-file limit.
blackbox::RunOptions FaultRunOptions(bool unprivileged, std::optional<unsigned> maxOpenFiles);

// A contest directory with the checker installed as PELDA and a contestant's
// directory `entry` below it that solves both test cases of PELDA (T = 2,
// C = 2): its grade file is kSolvedGrade.
struct Contest {
  blackbox::TempDir dir;
  std::filesystem::path program;
  std::filesystem::path entry;
  Contest();
  blackbox::RunResult Check(blackbox::RunOptions options = {}) const;
  blackbox::RunResult Summarize(blackbox::RunOptions options = {}) const;
  std::optional<std::string> Entry(const std::string& name) const;
  // Entry, when it is a regular file: a link or a directory that a case put
  // in its place counts as no file.
  std::optional<std::string> RegularEntry(const std::string& name) const;
};

// One fault case: how it changes the solved contest, how the program runs,
// and what it must leave: screen bytes, exit code and the one file it
// writes (nullopt: none is left as a regular file).
struct FaultCase {
  std::string name;
  std::function<void(Contest&)> setup;
  bool unprivileged = false;  // permission faults: run as an unprivileged user
  std::optional<unsigned> maxOpenFiles;
  std::string out;
  int exitCode = 0;
  std::optional<std::string> left;
};

inline void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

// Applies the case's setup, runs `program` (Check or Summarize) with its run
// options, and checks the exit code, the screen and the file `leftName`.
void RunFaultCase(const FaultCase& c, Contest& contest,
                  blackbox::RunResult (Contest::*program)(blackbox::RunOptions) const,
                  const std::string& leftName);

extern const std::string kSolvedGrade;
extern const std::string kCorrectOutput;

}  // namespace faults
