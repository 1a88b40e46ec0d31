#include "grades.h"

#include "gradename.h"
#include "range.h"
#include "stopsite.h"
#include "textio/ioerror.h"
#include "textio/read.h"
#include "textio/write.h"
#include "texts.h"

namespace summary {

namespace {

using textio::CheckStep;

[[noreturn]] void MissingGradeFile(const textio::String255& taskName) {
  // Name and text are two items of one step, so the line is never cut at 255.
  textio::WriteString(textio::Output(), taskName);
  textio::WriteString(textio::Output(), kMissingGradeText);
  textio::WriteLineEnd(textio::Output());
  CheckStep(Site(LoadStep::kMissingGradeLine));
  textio::EndProgram(0);
}

// Criterion-major, one line per criterion, as the points rows.
void LoadResults(SummaryState& s, std::size_t ti, uint32_t task) {
  uint32_t tests = s.testCount[ti];
  uint32_t criteria = s.criterionCount[ti];
  for (uint32_t k = 1; k <= criteria; ++k) {
    for (uint32_t j = 1; j <= tests; ++j) {
      int32_t result = textio::ReadInteger(s.input);
      // The range test comes before the step's end: a malformed token is
      // tested as 0, which passes, and then stops with 106. A result may be
      // 0..65535, though one above 32767 fails the product test unless its
      // points are 0.
      TestRange(result, 0, UINT16_MAX, Site(LoadStep::kResultRange));
      CheckStep(Site(LoadStep::kReadResult));
      textio::StopSite store = Site(LoadStep::kStoreEarned);
      std::size_t tj = TestIndex(j, store);
      std::size_t ck = CriterionIndex(k, store);
      // Exact: a 16-bit value times one of 0..65535 fits in 64 bits with room.
      int64_t product = int64_t{s.points[TaskIndex(task, store)][tj][ck]} * result;
      TestRange(product, INT16_MIN, INT16_MAX, Site(LoadStep::kEarnedProduct));
      int16_t earned = static_cast<int16_t>(product);  // in range, tested above
      s.earned[ti][tj][ck] = earned;
      s.taskScore[ti] = AddInt16(s.taskScore[ti], earned, Site(LoadStep::kAddTaskScore));
    }
    SkipLineStep(s.input, LoadStep::kSkipResultsLine);
  }
}

// Test-major, one whole line of at most 80 bytes per test case and criterion.
void LoadMessages(SummaryState& s, std::size_t ti) {
  uint32_t tests = s.testCount[ti];
  uint32_t criteria = s.criterionCount[ti];
  for (uint32_t j = 1; j <= tests; ++j) {
    for (uint32_t k = 1; k <= criteria; ++k) {
      textio::String80 line = textio::ReadString<80>(s.input);
      CheckStep(Site(LoadStep::kReadMessage));
      textio::StopSite store = Site(LoadStep::kStoreMessage);
      s.messageLine[ti][TestIndex(j, store)][CriterionIndex(k, store)] = line;
      SkipLineStep(s.input, LoadStep::kSkipMessageLine);
    }
  }
}

// A time takes no range test; its index stops a sixteenth test case.
void LoadTimes(SummaryState& s, std::size_t ti) {
  uint32_t tests = s.testCount[ti];
  for (uint32_t j = 1; j <= tests; ++j) {
    int32_t ticks = textio::ReadInteger(s.input);
    CheckStep(Site(LoadStep::kReadTime));
    s.testTime[ti][TestIndex(j, Site(LoadStep::kStoreTime))] = ticks;
  }
  SkipLineStep(s.input, LoadStep::kSkipTimesLine);
}

// Reads the grade file of `task` once `open` (given the task's index) has
// opened it into s.input, or returns the error of the open.
template <typename Open>
uint16_t LoadOpened(SummaryState& s, uint32_t task, Open open) {
  // Cannot stop: loading the contest stopped at a sixth task.
  std::size_t ti = TaskIndex(task, Site(LoadStep::kReadResult));
  uint16_t error = open(ti);
  if (error != 0) return error;
  s.taskScore[ti] = 0;
  LoadResults(s, ti, task);
  LoadMessages(s, ti);
  LoadTimes(s, ti);
  textio::CloseText(s.input);
  CheckStep(Site(LoadStep::kCloseGrade));
  return 0;
}

}  // namespace

uint16_t LoadGradeFile(SummaryState& s, uint32_t task) {
  return LoadOpened(s, task, [&s](std::size_t ti) {
    return OpenGradeFile(s.input, textio::Join(s.taskName[ti], textio::LenString<4>(".GRD")));
  });
}

uint16_t LoadGradeFileNamed(SummaryState& s, uint32_t task, const textio::String255& name) {
  return LoadOpened(s, task, [&s, &name](std::size_t) {
    textio::OpenRead(s.input, name);
    return textio::TakeIoError();
  });
}

uint16_t LoadGradeFileFrom(SummaryState& s, uint32_t task, textio::TextSource& source) {
  return LoadOpened(s, task, [&s, &source](std::size_t) {
    textio::OpenRead(s.input, source);
    return textio::TakeIoError();
  });
}

void LoadGrades(SummaryState& s) {
  // Loading the contest stopped at a sixth task, so at most five come here.
  for (uint32_t i = 1; i <= s.taskCount; ++i) {
    if (LoadGradeFile(s, i) != 0) MissingGradeFile(s.taskName[i - 1]);
  }
}

}  // namespace summary
