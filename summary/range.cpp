/*
 * Stops the run before a value is stored where it does not fit; sums are formed in 32 bits first,
 * so 32767 + 1 is tested as 32768 and not as a wrapped number.
 */
#include "range.h"

namespace summary {

void TestRange(int64_t value, int64_t low, int64_t high, textio::StopSite site) {
  if (value < low || value > high) textio::RunStop(textio::kErrorRange, site);
}

int16_t AddInt16(int16_t a, int16_t b, textio::StopSite site) {
  int32_t sum = int32_t{a} + int32_t{b};
  if (sum < INT16_MIN || sum > INT16_MAX) textio::RunStop(textio::kErrorOverflow, site);
  return static_cast<int16_t>(sum);
}

uint16_t AddToTotal(uint16_t total, int16_t value, textio::StopSite site) {
  int32_t sum = int32_t{total} + int32_t{value};
  TestRange(sum, 0, UINT16_MAX, site);
  return static_cast<uint16_t>(sum);
}

}  // namespace summary
