#include "harness/contest_file.h"

#include <cstdint>

#include "harness/run_tables.h"
#include "textio/ioerror.h"
#include "textio/read.h"
#include "textio/runstop.h"
#include "textio/stopsites.h"

namespace harness {
namespace {

using textio::TextFile;

using Step = textio::stops::ContestFileStep;
using enum textio::stops::ContestFileStep;

// Once the file has ended every number reads as 0 and every line as empty,
// so the loops over declared counts may stop there. Looking ahead can meet a
// read error; it stops here as the next read would.
bool Ended(TextFile& f) {
  bool ended = textio::TextEnded(f);
  textio::CheckStep(Site(kPeek));
  return ended;
}

int16_t ReadCount(TextFile& f, Step step) {
  int32_t value = textio::ReadInteger(f);
  textio::SkipLine(f);
  textio::CheckStep(Site(step));
  // Counts are kept in 16 bits: a larger value keeps its low 16 bits.
  return static_cast<int16_t>(value);
}

void ClearPlace(HarnessState& h, int32_t criterion, int32_t test) {
  ResultPlace(h, criterion, test, Site(kClearPlace)) = 0;
  MessagePlace(h, criterion, test, Site(kClearPlace)) = {};
  TimePlace(h, test, Site(kClearPlace)) = -1;
}

// The points rows. The points themselves are not used by `checker`, but
// every one is read (a malformed one stops the program), and for the own
// entry each place is cleared right after its value is read.
void ReadPointsRows(HarnessState& h, TextFile& f, int16_t criteria, int16_t tests, bool own) {
  bool ended = false;
  for (int32_t c = 1; c <= criteria; ++c) {
    for (int32_t t = 1; t <= tests; ++t) {
      if (!ended) ended = Ended(f);
      if (!ended) {
        (void)textio::ReadInteger(f);
        textio::CheckStep(Site(kPoints));
      }
      if (own) {
        // Bounded: the table places end at 5 x 20 and a place beyond them stops.
        ClearPlace(h, c, t);
      } else if (ended) {
        return;
      }
    }
    if (!ended) ended = Ended(f);
    if (!ended) {
      textio::SkipLine(f);
      textio::CheckStep(Site(kRowEnd));
    } else if (!own || tests <= 0) {
      return;  // nothing left to read or to clear
    }
  }
}

void ReadEntry(HarnessState& h, TextFile& f) {
  textio::String255 name = textio::ReadString<255>(f);
  textio::SkipLine(f);
  textio::CheckStep(Site(kNameLine));
  // Compared with TaskName as the last match left it, not with the own name:
  // a later entry of the same name takes over only when the earlier name
  // line had no small letters.
  bool own = IsTaskEntry(name, h.taskName);
  if (own) h.taskName = name;

  textio::Real6 timeLimit = textio::ReadReal(f);
  textio::SkipLine(f);
  textio::CheckStep(Site(kTimeLimit));
  int16_t tests = ReadCount(f, kTestCount);
  int16_t criteria = ReadCount(f, kCriterionCount);
  if (own) {
    h.entry = {timeLimit, criteria, tests};
    h.runTestCount = tests;
  }
  ReadPointsRows(h, f, criteria, tests, own);
}

}  // namespace

void SearchContestFile(HarnessState& h, TextFile& f) {
  int16_t count = ReadCount(f, kEntryCount);
  for (int32_t e = 1; e <= count; ++e) {
    bool ended = Ended(f);
    ReadEntry(h, f);
    // Past the end every entry reads alike (an empty name, zeros), and
    // reading one again changes nothing, so one stands for all the rest.
    if (ended) return;
  }
}

}  // namespace harness
