// The whole main program of a checker built on the harness, for a check
// written outside this tree (a jury's own, against the installed package):
//
//   struct MyCheck {
//     void Check(const harness::TestCase& test);  // see task_check.h
//   };
//   int main(int argc, char** argv) {
//     MyCheck check;
//     harness::RunChecker(argc, argv, check);
//   }
//
// Installed in the contest directory under the task's name and started with
// no parameters in a contestant's directory, such a program does what the
// placement checker does around its check: finds its task in verseny.dat by
// its own name, tests the contestant's program and every recorded time,
// opens the three files of each test case, and writes TASK.grd.
#pragma once

#include "harness/harness_state.h"
#include "harness/run_loop.h"
#include "harness/startup.h"
#include "harness/task_check.h"
#include "textio/runstop.h"

namespace harness {

// Never returns: ends the program with exit code 0 after the grade file, or
// as the harness ends it (1 without verseny.dat, a run-time stop).
template <TaskCheck Check>
[[noreturn]] void RunChecker(int argc, char** argv, Check& check) {
  // Static: the text-file buffers are too large for the stack.
  static HarnessState state;
  textio::StartProgram(argc, argv);
  LoadTask(state);
  RunTests(state, check);
}

}  // namespace harness
