// Loading every task's grade file: the earned points, the messages and the
// running times.
#pragma once

#include "tables.h"

namespace summary {

// Reads the grade file of each task in turn, each closed before the next is
// opened. A grade file that cannot be opened ends the program with exit code
// 0 after its one screen line; any other failure is a run-time stop.
void LoadGrades(SummaryState& s);

}  // namespace summary
