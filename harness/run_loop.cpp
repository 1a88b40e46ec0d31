/*
 * Takes each test case in turn, runs the task's check where NextTest returns true, then calls
 * FinishRun.
 */
#include "harness/run_loop.h"

#include <cstdint>

#include "harness/harness_state.h"
#include "harness/results.h"
#include "harness/task_check.h"

namespace harness {

void RunTests() {
  const int32_t tests = Harness().runTestCount;
  for (int32_t i = 1; i <= tests; ++i) {
    if (NextTest()) TaskCheck();
  }
  FinishRun();
}

}  // namespace harness
