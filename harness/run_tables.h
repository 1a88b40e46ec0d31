// The places of the run tables. Every index is range-tested: one outside
// its table stops the program with 201 at the step given, so nothing outside
// a table is ever touched.
#pragma once

#include <cstdint>

#include "harness/harness_state.h"
#include "textio/errors.h"
#include "textio/lenstring.h"
#include "textio/runstop.h"

namespace harness {

int16_t& ResultPlace(HarnessState& h, int32_t criterion, int32_t test, textio::StopSite site);
textio::String80& MessagePlace(HarnessState& h, int32_t criterion, int32_t test,
                               textio::StopSite site);
int32_t& TimePlace(HarnessState& h, int32_t test, textio::StopSite site);

}  // namespace harness
