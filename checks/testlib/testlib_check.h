// The testlib check: the jury's checker program, run once per test case as
// `PROGRAM input output answer`, judges criterion 1 by its exit code.
#pragma once

#include "harness/task_check.h"
#include "settings/task_settings.h"

namespace testlib {

// The exit codes of the testlib convention.
inline constexpr int kAccepted = 0;
inline constexpr int kWrongAnswerExit = 1;
inline constexpr int kPresentationExit = 2;
inline constexpr int kFailExit = 3;  // the checker's own failure: a jury fault
inline constexpr int kPointsExit = 7;
inline constexpr int kUnexpectedEofExit = 8;

class TestlibCheck {
 public:
  explicit TestlibCheck(const settings::TaskSettings& task) : task_(task) {}
  void Check(const harness::TestCase& test);

 private:
  const settings::TaskSettings& task_;
};

}  // namespace testlib
