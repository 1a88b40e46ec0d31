// Loading every task's grade file: the earned points, the messages and the
// running times.
#pragma once

#include "tables.h"
#include "textio/lenstring.h"

namespace summary {

// Reads the grade file of each task in turn, each closed before the next is
// opened. A grade file that cannot be opened ends the program with exit code
// 0 after its one screen line; any other failure is a run-time stop.
void LoadGrades(SummaryState& s);

// Reads the grade file of task `task` (1-based, at most the task count) as
// LoadGrades does, in the current directory. Returns 0 when it was read, else
// the error of the failed open, with nothing written and no error pending;
// any other failure is a run-time stop.
uint16_t LoadGradeFile(SummaryState& s, uint32_t task);

// The same, from the file `name` exactly, as found by the caller (see
// DirectoryNames in gradename.h).
uint16_t LoadGradeFileNamed(SummaryState& s, uint32_t task, const textio::String255& name);

// The same, from the grade file's bytes, read by the caller.
uint16_t LoadGradeFileFrom(SummaryState& s, uint32_t task, textio::TextSource& source);

}  // namespace summary
