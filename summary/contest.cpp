#include "contest.h"

#include "range.h"
#include "stopsite.h"
#include "textio/extended.h"
#include "textio/ioerror.h"
#include "textio/params.h"
#include "textio/read.h"

namespace summary {

namespace {

using textio::CheckStep;

// One integer read as its own step: read, test the range (a malformed token
// is tested as 0), then end the step, where a pending 106 stops.
int32_t ReadIntegerIn(textio::TextFile& f, int64_t low, int64_t high, LoadStep read,
                      LoadStep range) {
  int32_t v = textio::ReadInteger(f);
  TestRange(v, low, high, Site(range));
  CheckStep(Site(read));
  return v;
}

void LoadPointsRows(SummaryState& s, uint32_t task) {
  std::size_t ti = TaskIndex(task, Site(LoadStep::kReadPoints));
  uint32_t tests = s.testCount[ti];
  uint32_t criteria = s.criterionCount[ti];
  // Bounded without looking at the file: a row beyond test 15 or criterion 6
  // stops at its first value, and with no tests a criterion is one skip.
  for (uint32_t k = 1; k <= criteria; ++k) {
    for (uint32_t j = 1; j <= tests; ++j) {
      int32_t v = ReadIntegerIn(s.input, INT16_MIN, INT16_MAX, LoadStep::kReadPoints,
                                LoadStep::kPointsRange);
      int16_t points = static_cast<int16_t>(v);  // in range, tested above
      textio::StopSite store = Site(LoadStep::kStorePoints);
      s.points[TaskIndex(task, store)][TestIndex(j, store)][CriterionIndex(k, store)] = points;
      s.taskMax[ti] = AddInt16(s.taskMax[ti], points, Site(LoadStep::kAddTaskMax));
    }
    SkipLineStep(s.input, LoadStep::kSkipPointsLine);
  }
}

void LoadTaskEntry(SummaryState& s, uint32_t task) {
  // The first access with this index: a sixth task stops before any of it is read.
  std::size_t ti = TaskIndex(task, Site(LoadStep::kTaskMaxIndex));
  s.taskMax[ti] = 0;

  s.taskName[ti] = textio::ReadString<255>(s.input);
  CheckStep(Site(LoadStep::kReadTaskName));
  SkipLineStep(s.input, LoadStep::kSkipTaskNameLine);

  textio::Extended limit = textio::ReadRealExtended(s.input);
  textio::Real6Result stored = textio::ExtendedToReal6(limit);
  if (stored.error != 0) textio::RunStop(stored.error, Site(LoadStep::kStoreTimeLimit));
  s.timeLimit[ti] = stored.value;
  CheckStep(Site(LoadStep::kReadTimeLimit));
  SkipLineStep(s.input, LoadStep::kSkipTimeLimitLine);

  s.testCount[ti] = static_cast<uint8_t>(ReadIntegerIn(  // 0..255, tested
      s.input, 0, UINT8_MAX, LoadStep::kReadTestCount, LoadStep::kTestCountRange));
  SkipLineStep(s.input, LoadStep::kSkipTestCountLine);

  s.criterionCount[ti] = static_cast<uint8_t>(ReadIntegerIn(  // 0..255, tested
      s.input, 0, UINT8_MAX, LoadStep::kReadCriterionCount, LoadStep::kCriterionCountRange));
  SkipLineStep(s.input, LoadStep::kSkipCriterionCountLine);

  LoadPointsRows(s, task);
  s.maxTotal = AddToTotal(s.maxTotal, s.taskMax[ti], Site(LoadStep::kAddMaxTotal));
}

}  // namespace

void LoadContest(SummaryState& s) {
  // "/" whatever the parameter holds: one that ends in "/" gets a second, and
  // without a parameter the contest file is looked for in the root.
  s.contestDir = textio::Join(textio::ProgramParam(1), textio::LenString<1>("/"));
  LoadContestFile(s);
}

void LoadContestFile(SummaryState& s) {
  textio::OpenRead(
      s.input,
      textio::Join(s.contestDir, textio::LenString<kContestFileName.size()>(kContestFileName)));
  CheckStep(Site(LoadStep::kOpenContest));

  s.taskCount = static_cast<uint16_t>(ReadIntegerIn(  // 0..65535, tested
      s.input, 0, UINT16_MAX, LoadStep::kReadTaskCount, LoadStep::kTaskCountRange));
  SkipLineStep(s.input, LoadStep::kSkipTaskCountLine);

  s.maxTotal = 0;
  // At most five entries are read: the sixth stops at its first access.
  for (uint32_t i = 1; i <= s.taskCount; ++i) LoadTaskEntry(s, i);

  textio::CloseText(s.input);
  CheckStep(Site(LoadStep::kCloseContest));
}

}  // namespace summary
