// Start-up of `checker`: own directory and name, the task's entry, the
// presence of the contestant's program.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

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

// Whether SplitOwnPath drops the end of this file name: its last four
// characters begin with ".".
bool HasExtension(std::span<const uint8_t> name);

// The file name to install the checker of `taskName` under, so that it takes
// its own name for the task: the name itself, or the name and ".exe" when the
// name's own last four characters would be dropped.
std::string CheckerFileName(std::string_view taskName);

// Runs once, first. Ends the program with exit code 1 when verseny.dat
// cannot be opened, and through FinishRun when the contestant's program is
// missing; otherwise returns with the task's state set.
void LoadTask(HarnessState& h);

// LoadTask's two halves, for a check that reads its own settings between
// them: the task's entry from verseny.dat (exit code 1 without it), then
// the contestant's program (FinishRun without it).
void FindTask(HarnessState& h);
void CheckProgramFile(HarnessState& h);

}  // namespace harness
