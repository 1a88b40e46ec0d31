/*
 * Each public function supplies its own table limit to one shared helper, which does the range
 * test.
 */
#include "tables.h"

#include "range.h"

namespace summary {

namespace {

// The test must precede the subtraction, since an unsigned 0 would wrap to 4294967295; task 5 of 5
// gives 4.
std::size_t Index(uint32_t index, uint32_t limit, textio::StopSite site) {
  TestRange(index, 1, limit, site);
  return index - 1;
}

}  // namespace

std::size_t TaskIndex(uint32_t task, textio::StopSite site) {
  return Index(task, kTaskLimit, site);
}

std::size_t TestIndex(uint32_t test, textio::StopSite site) {
  return Index(test, kTestLimit, site);
}

std::size_t CriterionIndex(uint32_t criterion, textio::StopSite site) {
  return Index(criterion, kCriterionLimit, site);
}

}  // namespace summary
