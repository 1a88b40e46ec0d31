#include "harness/results.h"

#include "harness/run_tables.h"
#include "harness/test_preparation.h"
#include "textio/ioerror.h"
#include "textio/recordfile.h"
#include "textio/runstop.h"
#include "textio/stopsites.h"
#include "textio/textfile.h"
#include "textio/write.h"

namespace harness {
namespace {

using enum textio::stops::ResultsStep;

}  // namespace

void SetResult(HarnessState& h, int16_t criterion, int16_t value) {
  ResultPlace(h, criterion, h.currentTest, Site(kSetResult)) = value;
}

void SetMessage(HarnessState& h, int16_t criterion, const textio::String255& text) {
  MessagePlace(h, criterion, h.currentTest, Site(kSetMessage)) = textio::String80(text);
}

bool NextTest(HarnessState& h) {
  if (h.currentTest > 0) CloseTestFiles(h);
  // No wrap: the run loop stops at the run's test count, a 16-bit value.
  h.currentTest = static_cast<int16_t>(h.currentTest + 1);
  return PrepareTest(h);
}

void CloseTestFiles(HarnessState& h) {
  // A file that this test case never opened fails to close; that is expected.
  textio::CloseRecordFile(h.timeFile);
  (void)textio::TakeIoError();
  textio::CloseText(h.contestantOutput);
  (void)textio::TakeIoError();
  textio::CloseText(h.testInput);
  (void)textio::TakeIoError();
  textio::CloseText(h.referenceOutput);
  (void)textio::TakeIoError();
}

void WriteGradeFile(HarnessState& h) {
  textio::TextFile& g = h.gradeFile;
  const int32_t criteria = h.entry.criterionCount;
  const int32_t tests = h.runTestCount;

  textio::CreateWrite(g, textio::Join(h.taskName, textio::String255(".grd")));
  textio::CheckStep(Site(kCreateGradeFile));
  for (int32_t c = 1; c <= criteria; ++c) {
    for (int32_t t = 1; t <= tests; ++t) {
      textio::WriteInteger(g, ResultPlace(h, c, t, Site(kGradePlace)), 3);
      textio::CheckStep(Site(kResultValue));
    }
    textio::WriteLineEnd(g);
    textio::CheckStep(Site(kResultLineEnd));
  }
  for (int32_t t = 1; t <= tests; ++t) {
    for (int32_t c = 1; c <= criteria; ++c) {
      const textio::String80& message = MessagePlace(h, c, t, Site(kGradePlace));
      textio::WriteInteger(g, t, 2);
      textio::WriteChar(g, '.');
      textio::WriteInteger(g, c, 1);
      textio::WriteChar(g, ' ');
      textio::WriteString(g, message);
      textio::WriteLineEnd(g);
      textio::CheckStep(Site(kMessageLine));
    }
  }
  for (int32_t t = 1; t <= tests; ++t) {
    textio::WriteInteger(g, TimePlace(h, t, Site(kGradePlace)));
    textio::WriteChar(g, ' ');
    textio::CheckStep(Site(kTimeValue));
  }
  textio::WriteLineEnd(g);
  textio::CheckStep(Site(kTimeLineEnd));
  textio::CloseText(g);
  textio::CheckStep(Site(kCloseGradeFile));
}

void FinishRun(HarnessState& h) {
  // Only after the last test case: from start-up (CurrentTest 0) there is
  // nothing to close, unless the task has no test cases and the close is
  // harmless.
  if (h.currentTest == h.runTestCount) CloseTestFiles(h);
  WriteGradeFile(h);
  textio::EndProgram(0);
}

}  // namespace harness
