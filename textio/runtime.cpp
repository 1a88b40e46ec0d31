#include "runtime.h"

namespace textio {

namespace {
// Constant-initialized, so reaching it needs no guard: every read and write
// asks for the pending error.
constinit RuntimeState state;
}  // namespace

RuntimeState& Runtime() { return state; }

}  // namespace textio
