// The main program of the placement task's `checker`: start-up, one pass per
// test case with the placement check, the grade file.
#include "checks/placement/placement_check.h"
#include "harness/harness_state.h"
#include "harness/run_loop.h"
#include "harness/startup.h"
#include "textio/runstop.h"

namespace {

// The whole state of the run, zero at start; static, since the text-file
// buffers and the item table are too large for the stack.
harness::HarnessState state;
placement::PlacementState placementState;

}  // namespace

int main(int argc, char** argv) {
  textio::StartProgram(argc, argv);
  placement::PlacementCheck check(placementState);
  harness::LoadTask(state);
  harness::RunTests(state, check);
}
