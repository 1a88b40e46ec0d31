// The checker's state between fuzz runs, and what a placement check may
// record.
#pragma once

#include <cstdint>

#include "checks/placement/placement_check.h"
#include "harness/harness_state.h"

namespace fuzz {

// The state of the checker that every run of a target starts from: the
// harness's and the placement check's, in static storage as in the program.
harness::HarnessState& CheckerState();
placement::PlacementCheck& Check();

// Closes every file a run of the checker left open, dropping what their
// buffers held, and sets the harness state back to its zero start.
void ResetChecker();

// The records of test case `test` are those of one path of the placement
// check's failure table, and no other place of the run tables was touched.
void CheckPlacementRecords(int16_t test);

}  // namespace fuzz
