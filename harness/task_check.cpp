/*
 * Forwards a check's findings to the harness functions of the same names.
 */
#include "harness/task_check.h"

#include "harness/results.h"

namespace harness {

void TestCase::SetResult(int16_t criterion, int16_t value) const {
  // The qualifier is needed: inside the class the bare name finds the member, which takes two
  // arguments.
  harness::SetResult(h_, criterion, value);
}

void TestCase::SetMessage(int16_t criterion, const textio::String255& text) const {
  harness::SetMessage(h_, criterion, text);
}

}  // namespace harness
