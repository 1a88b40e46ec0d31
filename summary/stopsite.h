// Run-time stop locations of this program: module number and step number, so
// the stop line names the step however the code moves.
#pragma once

#include <cstdint>

#include "textio/read.h"
#include "textio/runstop.h"
#include "textio/stopsites.h"
#include "textio/textfile.h"

namespace summary {

// The steps of this program, numbered in the register of stop sites.
using textio::stops::LoadStep;
using textio::stops::ReportStep;
using textio::stops::ScreenSite;
using textio::stops::Site;

// A line skip as a step of its own, stopping at `step` on a read error.
inline void SkipLineStep(textio::TextFile& f, LoadStep step) {
  textio::SkipLine(f);
  textio::CheckStep(Site(step));
}

}  // namespace summary
