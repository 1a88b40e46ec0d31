// summary on an arbitrary verseny.dat, with no grade files. A run ends with
// 0 (no tasks: the report; else the first task's missing grade file) or with
// a stop: 106, 201, 205 or 215. When the contest loads, its counts are in
// the tables' bounds wherever a table is used and the maxima are the exact
// sums of the points.
#include <cstddef>
#include <cstdint>

#include "program.h"
#include "summary_run.h"

namespace {

void CheckLoaded(const summary::SummaryState& s) {
  if (s.taskCount > summary::kTaskLimit) fuzz::Fail("more than five tasks loaded");
  int64_t total = 0;
  for (std::size_t i = 0; i < s.taskCount; ++i) {
    const uint32_t tests = s.testCount[i];
    const uint32_t criteria = s.criterionCount[i];
    int64_t max = 0;
    if (tests > 0 && criteria > 0) {
      if (tests > summary::kTestLimit || criteria > summary::kCriterionLimit) {
        fuzz::Fail("a task beyond the tables loaded");
      }
      for (std::size_t j = 0; j < tests; ++j) {
        for (std::size_t k = 0; k < criteria; ++k) max += s.points[i][j][k];
      }
    }
    if (max != s.taskMax[i]) fuzz::Fail("a task maximum that is not the sum of its points");
    total += max;
  }
  if (total != s.maxTotal) fuzz::Fail("a total that is not the sum of the maxima");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const fuzz::SummaryDirs dirs = fuzz::MakeSummaryDirs("summary-contest");
  fuzz::SetUpPrograms();
  fuzz::WriteWholeFile(dirs.contest + "/verseny.dat", std::span<const uint8_t>(data, size));
  int exitCode = fuzz::RunSummary(dirs, CheckLoaded);
  fuzz::CheckEnd(exitCode, {0, 106, 201, 205, 215});
  fuzz::CheckSummaryEnd(dirs, exitCode);
  fuzz::ResetSummary();
  return 0;
}
