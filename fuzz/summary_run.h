// Running summary's steps in one process.
#pragma once

#include <string>

#include "tables.h"

namespace fuzz {

// The directories of one fuzz process: verseny.dat in `contest`, the grade
// files and the report in `grades`, where the runs take place.
struct SummaryDirs {
  std::string contest;
  std::string grades;
};
SummaryDirs MakeSummaryDirs(const char* tag);

// The state of a run; ResetSummary drops its files and sets it to zero.
summary::SummaryState& SummaryRun();
void ResetSummary();

// Runs summary's steps in the grade directory, from loading the contest to
// the end of the report; returns the exit code. `loaded` is called after the
// contest has loaded.
int RunSummary(const SummaryDirs& dirs, void (*loaded)(const summary::SummaryState&));

// A run that ended with 0 either took the missing-grade-file path, with its
// one line and no report, or wrote a report that opens with the screen's
// score table (in the other code page for its one accented text).
void CheckSummaryEnd(const SummaryDirs& dirs, int exitCode);

}  // namespace fuzz
