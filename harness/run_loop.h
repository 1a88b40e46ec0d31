// The run loop of `checker`, after start-up.
#pragma once

#include <cstdint>

#include "harness/harness_state.h"
#include "harness/results.h"
#include "harness/task_check.h"

namespace harness {

// Each test case of the run, the task's check where its preparation
// succeeded, then FinishRun. Apart from main so that a fuzz target runs the
// same loop.
template <TaskCheck Check>
[[noreturn]] void RunTests(HarnessState& h, Check& check) {
  const int32_t tests = h.runTestCount;
  const TestCase test(h);
  for (int32_t i = 1; i <= tests; ++i) {
    if (NextTest(h)) check.Check(test);
  }
  FinishRun(h);
}

}  // namespace harness
