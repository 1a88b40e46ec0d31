// Loading verseny.dat: every task's entry, its points and the maxima.
#pragma once

#include "tables.h"

namespace summary {

// Reads verseny.dat from the directory of parameter 1 into `s`, testing every
// value, index and sum as it is read; any failure is a run-time stop.
void LoadContest(SummaryState& s);

// The same from `s.contestDir`, which ends in "/": for tools that load a
// contest without the program's parameters.
void LoadContestFile(SummaryState& s);

}  // namespace summary
