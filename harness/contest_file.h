// Reading verseny.dat and finding the task's own entry in it.
#pragma once

#include "harness/harness_state.h"
#include "textio/textfile.h"

namespace harness {

// Reads every entry of the open contest file. Each entry whose name line,
// capitalised, equals TaskName byte for byte becomes the task's: TaskName
// takes the name line as written, the entry and the run's test count are
// set, and the run tables are cleared for its counts. A read error stops the
// program with its run-time error.
void SearchContestFile(HarnessState& h, textio::TextFile& f);

}  // namespace harness
