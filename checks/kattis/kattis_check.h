// The kattis check: the jury's output validator, run once per test case as
// `PROGRAM input answer feedback_dir/ [validator_flags] < output`, judges
// criterion 1 by its exit code.
#pragma once

#include <string_view>

#include "harness/task_check.h"
#include "settings/task_settings.h"

namespace kattis {

// The exit codes of the Kattis convention; any other is a jury fault.
inline constexpr int kAccepted = 42;
inline constexpr int kRejectedExit = 43;
// The validator's message, in its feedback directory.
inline constexpr std::string_view kJudgeMessageFile = "judgemessage.txt";

class KattisCheck {
 public:
  explicit KattisCheck(const settings::TaskSettings& task) : task_(task) {}
  void Check(const harness::TestCase& test);

 private:
  const settings::TaskSettings& task_;
};

}  // namespace kattis
