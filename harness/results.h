// Recording results, walking the test cases and writing the grade file.
#pragma once

#include <cstdint>

#include "harness/harness_state.h"
#include "textio/lenstring.h"

namespace harness {

// ResultTable[criterion, CurrentTest] := value. A criterion outside 1..5 or
// a CurrentTest outside 1..20 stops the program with 201.
void SetResult(HarnessState& h, int16_t criterion, int16_t value);
// MessageTable[criterion, CurrentTest] := the first 80 bytes of text; the
// same range tests as SetResult.
void SetMessage(HarnessState& h, int16_t criterion, const textio::String255& text);

// Closes the previous test case's files, advances CurrentTest and prepares
// it; true when the task's check may run.
bool NextTest(HarnessState& h);
// Closes the current test case's four files; every close error is dropped.
void CloseTestFiles(HarnessState& h);
// Writes TaskName + ".grd" in the current directory from the run tables.
void WriteGradeFile(HarnessState& h);
// Closes the last test case's files, writes the grade file, ends with 0.
[[noreturn]] void FinishRun(HarnessState& h);

}  // namespace harness
