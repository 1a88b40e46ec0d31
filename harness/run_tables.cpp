/*
 * Turns criterion and test numbers, which count from 1, into references to places in the run
 * tables. The two index functions do the range tests for all three tables, so a new accessor
 * should go through them too.
 */
#include "harness/run_tables.h"

#include <cstddef>

namespace harness {
namespace {

std::size_t CriterionIndex(int32_t criterion, textio::StopSite site) {
  // RunStop does not return, so the subtraction below sees a criterion of at least 1 and cannot
  // wrap; criterion 5 gives index 4.
  if (criterion < 1 || criterion > kCriterionPlaces) textio::RunStop(textio::kErrorRange, site);
  return static_cast<std::size_t>(criterion - 1);
}

std::size_t TestIndex(int32_t test, textio::StopSite site) {
  if (test < 1 || test > kTestPlaces) textio::RunStop(textio::kErrorRange, site);
  return static_cast<std::size_t>(test - 1);
}

}  // namespace

int16_t& ResultPlace(HarnessState& h, int32_t criterion, int32_t test, textio::StopSite site) {
  std::size_t c = CriterionIndex(criterion, site);
  return h.results[c][TestIndex(test, site)];
}

textio::String80& MessagePlace(HarnessState& h, int32_t criterion, int32_t test,
                               textio::StopSite site) {
  std::size_t c = CriterionIndex(criterion, site);
  return h.messages[c][TestIndex(test, site)];
}

int32_t& TimePlace(HarnessState& h, int32_t test, textio::StopSite site) {
  return h.times[TestIndex(test, site)];
}

}  // namespace harness
