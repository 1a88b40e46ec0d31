// The default check on the harness: each criterion's verdict of the
// comparison (compare.h) recorded for the test case.
#pragma once

#include <cstdint>

#include "harness/task_check.h"
#include "settings/task_settings.h"

namespace defaultcheck {

class DefaultCheck {
 public:
  // `criteria`: the task's criterion count in verseny.dat.
  DefaultCheck(const settings::CompareFlags& flags, int16_t criteria)
      : flags_(flags), criteria_(criteria) {}
  void Check(const harness::TestCase& test);

 private:
  settings::CompareFlags flags_;
  int16_t criteria_;
};

}  // namespace defaultcheck
