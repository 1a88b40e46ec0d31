// Start-up of `checker`: own directory and name, the task's entry, the
// presence of the contestant's program.
#pragma once

#include "harness/harness_state.h"
#include "textio/lenstring.h"

namespace harness {

struct OwnPath {
  textio::String255 programDir;  // up to and including the last "/"; empty without one
  textio::String255 ownName;     // the file name less a four-character extension, capitalised
};

// Splits the program's own path. The last four characters of the file name
// are dropped when they begin with "." ("PELDA.EXE"); a name without such an
// extension stays whole ("pelda").
OwnPath SplitOwnPath(const textio::String255& path);

// Runs once, first. Ends the program with exit code 1 when verseny.dat
// cannot be opened, and through FinishRun when the contestant's program is
// missing; otherwise returns with the task's state set.
void LoadTask(HarnessState& h);

}  // namespace harness
