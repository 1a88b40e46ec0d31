// Reading verseny.dat and finding the task's own entry in it.
#pragma once

#include "harness/harness_state.h"
#include "textio/lenstring.h"
#include "textio/textfile.h"

namespace harness {

// The task-name match: a name line is the task's entry when, capitalised
// (a-z only), it equals the task's name byte for byte. The task's name starts
// as the checker's own name capitalised and becomes each matched name line as
// written, so a later entry matches only when it capitalises to that.
inline bool IsTaskEntry(const textio::String255& nameLine, const textio::String255& taskName) {
  return textio::UpCase(nameLine) == taskName;
}

// Reads every entry of the open contest file. Each entry whose name line,
// capitalised, equals TaskName byte for byte becomes the task's: TaskName
// takes the name line as written, the entry and the run's test count are
// set, and the run tables are cleared for its counts. A read error stops the
// program with its run-time error.
void SearchContestFile(HarnessState& h, textio::TextFile& f);

}  // namespace harness
