/*
 * Reads, sets and clears the error code held in the Runtime() state; setting 0 changes nothing.
 */
#include "ioerror.h"

#include "runtime.h"

namespace textio {

uint16_t PendingIoError() { return Runtime().pendingIoError; }

uint16_t TakeIoError() {
  uint16_t e = Runtime().pendingIoError;
  Runtime().pendingIoError = 0;
  return e;
}

void SetIoError(uint16_t error) {
  if (error != 0) Runtime().pendingIoError = error;
}

}  // namespace textio
