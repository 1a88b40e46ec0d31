#include "harness/harness_state.h"

namespace harness {

HarnessState& Harness() {
  // Static: its text-file buffers are too large for the stack.
  static HarnessState state;
  return state;
}

}  // namespace harness
