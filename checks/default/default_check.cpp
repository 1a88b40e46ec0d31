/*
 * Turns the comparison of one test case's two outputs into harness records: a message for each
 * criterion, a result for each one met, and at most one screen line for a jury fault.
 */
#include "checks/default/default_check.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>

#include "checks/default/compare.h"
#include "checks/default/messages.h"
#include "harness/harness_state.h"
#include "textio/runstop.h"
#include "textio/stopsites.h"
#include "textio/write.h"

namespace defaultcheck {

void DefaultCheck::Check(const harness::TestCase& test) {
  // Start-up has stopped a task of more than kCriterionPlaces criteria.
  const auto count =
      static_cast<std::size_t>(std::clamp<int16_t>(criteria_, 0, harness::kCriterionPlaces));
  std::array<Verdict, harness::kCriterionPlaces> verdicts{};
  CompareOutputs(test.ReferenceOutput(), test.ContestantOutput(), flags_,
                 std::span(verdicts.data(), count));
  bool juryFault = false;
  for (std::size_t i = 0; i < count; ++i) {
    // Criteria count from 1: verdicts[0] belongs to criterion 1. An unmet one gets its message but
    // no SetResult call.
    const auto criterion = static_cast<int16_t>(i + 1);
    if (verdicts[i].met) test.SetResult(criterion, 1);
    test.SetMessage(criterion, verdicts[i].message);
    juryFault = juryFault || verdicts[i].juryFault;
  }
  if (juryFault) {
    // Shown after the loop, so several faulty criteria still give one line.
    textio::WriteString(textio::Output(), kFewLinesLine);
    textio::WriteLineEnd(textio::Output());
    textio::CheckStep(Site(textio::stops::DefaultStep::kScreenLine));
  }
}

}  // namespace defaultcheck
