// What a task's check sees of the harness, and the one function it defines.
// A check for another task links with the same harness through this header.
#pragma once

#include <cstdint>

#include "harness/results.h"
#include "harness/run_tables.h"
#include "textio/textfile.h"

namespace harness {

// Defined by the task's check. Runs once for each test case whose
// preparation succeeded, with the three text files open at their beginning;
// it records only through SetResult and SetMessage.
void TaskCheck();

// The number of the test case at hand, 1..20.
int16_t CurrentTest();
textio::TextFile& TestInput();
textio::TextFile& ReferenceOutput();
textio::TextFile& ContestantOutput();

}  // namespace harness
