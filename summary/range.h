// Range and overflow tests: this program stops where a value leaves the range
// of its variable (201) or a signed 16-bit sum overflows (215).
#pragma once

#include <cstdint>

#include "textio/errors.h"
#include "textio/runstop.h"

namespace summary {

// Stops with 201 at `site` unless low <= value <= high.
void TestRange(int64_t value, int64_t low, int64_t high, textio::StopSite site);

// a + b in signed 16 bits; stops with 215 at `site` when it does not fit.
int16_t AddInt16(int16_t a, int16_t b, textio::StopSite site);

// total + value, an unsigned 16-bit total and a signed 16-bit value, summed
// exactly; stops with 201 at `site` outside 0..65535.
uint16_t AddToTotal(uint16_t total, int16_t value, textio::StopSite site);

}  // namespace summary
