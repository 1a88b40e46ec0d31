// The program-wide pending file error. While it is not 0 every read and
// write of a TextFile does nothing; opens, closes and ReadRecord still run
// and a failure of theirs replaces it. Only TakeIoError clears it.
#pragma once

#include <cstdint>

namespace textio {

// The error now pending, 0 when none.
uint16_t PendingIoError();
// Returns the pending error and clears it.
uint16_t TakeIoError();
// Records a failure: sets the pending error to `error` (0 is ignored).
void SetIoError(uint16_t error);

}  // namespace textio
