// The checker's state between fuzz runs, and what a placement check may
// record.
#pragma once

#include <cstdint>

namespace fuzz {

// Closes every file a run of the checker left open, dropping what their
// buffers held, and sets the harness state back to its zero start.
void ResetChecker();

// The records of test case `test` are those of one path of the placement
// check's failure table, and no other place of the run tables was touched.
void CheckPlacementRecords(int16_t test);

}  // namespace fuzz
