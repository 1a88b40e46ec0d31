// The pending file error, the program's (a tool's threads have one each).
// While it is not 0 every read and write of a TextFile does nothing; opens,
// closes and ReadRecord still run and a failure of theirs replaces it. Only
// TakeIoError clears it.
#pragma once

#include <cstdint>

namespace textio {

namespace detail {
// Inline so that every read and write tests it without a call. One per
// thread: a tool may read files in several threads at once.
inline constinit thread_local uint16_t pendingIoError = 0;
}  // namespace detail

// The error now pending, 0 when none.
inline uint16_t PendingIoError() { return detail::pendingIoError; }

// Returns the pending error and clears it.
inline uint16_t TakeIoError() {
  uint16_t e = detail::pendingIoError;
  detail::pendingIoError = 0;
  return e;
}

// Records a failure: sets the pending error to `error` (0 is ignored).
inline void SetIoError(uint16_t error) {
  if (error != 0) detail::pendingIoError = error;
}

}  // namespace textio
