#include "harness/task_check.h"

#include "harness/harness_state.h"

namespace harness {

int16_t CurrentTest() { return Harness().currentTest; }
textio::TextFile& TestInput() { return Harness().testInput; }
textio::TextFile& ReferenceOutput() { return Harness().referenceOutput; }
textio::TextFile& ContestantOutput() { return Harness().contestantOutput; }

}  // namespace harness
