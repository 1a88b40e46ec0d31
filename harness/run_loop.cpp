// The main program of `checker`: start-up, one pass per test case, the
// grade file.
#include <cstdint>

#include "harness/harness_state.h"
#include "harness/results.h"
#include "harness/startup.h"
#include "harness/task_check.h"
#include "textio/runstop.h"

int main(int argc, char** argv) {
  textio::StartProgram(argc, argv);
  harness::LoadTask();
  const int32_t tests = harness::Harness().runTestCount;
  for (int32_t i = 1; i <= tests; ++i) {
    if (harness::NextTest()) harness::TaskCheck();
  }
  harness::FinishRun();
}
