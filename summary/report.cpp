/*
 * Writes the report from the loaded tables in two parts: the score table, which goes to the file
 * and the screen step by step, and then the messages and running times, which go to the file
 * alone. Each step ends in a check under its own site, so a failed write stops the run at that
 * step. Contest and grades must be loaded first, because the indexes and column widths here rely
 * on limits tested during loading. The score total is summed while the table is written.
 */
#include "report.h"

#include <string_view>

#include "range.h"
#include "stopsite.h"
#include "textio/extended.h"
#include "textio/write.h"
#include "texts.h"

namespace summary {

namespace {

using textio::TextFile;
using textio::WriteChar;
using textio::WriteInteger;
using textio::WriteLineEnd;
using textio::WriteString;

constexpr std::string_view kColumnTitle = "              Pont/teszteset";
constexpr std::string_view kTestHeader =
    "Feladat:      1. 2. 3. 4. 5. 6. 7. 8. 9. a. b. c. d. e. f.";
constexpr std::string_view kRule = "--------------------------------------------------------------";
constexpr std::string_view kStars = "********************";
constexpr std::string_view kNameLineDashes =
    "------------------------------------------------------------";
static_assert(kRule.size() == 62 && kStars.size() == 20 && kNameLineDashes.size() == 60);

// The score table's one accented text differs between the two outputs.
enum class CodePage { k852, k1250 };

// One write step of the score table: first to the file, then the same to the
// screen, each checked.
template <class Write>
void ToBoth(SummaryState& s, ReportStep step, Write write) {
  // The file's write is checked before the screen is touched, so a line that failed in the file is
  // not shown, and the two sites tell which output failed.
  write(s.report, CodePage::k1250);
  textio::CheckStep(Site(step));
  write(textio::Output(), CodePage::k852);
  textio::CheckStep(ScreenSite(step));
}

void WriteLine(SummaryState& s, ReportStep step, std::string_view text) {
  ToBoth(s, step, [text](TextFile& f, CodePage) {
    WriteString(f, text);
    WriteLineEnd(f);
  });
}

// Line `row` (1 .. max(criteria, 1)) of task `task`: the name part opens the
// first, 12 blanks the others; the last one carries "=" and the score.
void WriteTaskRow(TextFile& f, const SummaryState& s, uint32_t task, uint32_t row) {
  textio::StopSite site = Site(ReportStep::kTaskRow);
  std::size_t ti = TaskIndex(task, site);
  uint32_t tests = s.testCount[ti];
  uint32_t criteria = s.criterionCount[ti];
  if (row == 1) {
    // Name, bracket, maximum and bracket take 8 + 1 + 2 + 1 = 12 columns when they fit their
    // widths, the same as the blanks that open the later rows.
    WriteString(f, s.taskName[ti], 8);
    WriteChar(f, '(');
    WriteInteger(f, s.taskMax[ti], 2);
    WriteChar(f, ')');
  } else {
    WriteString(f, std::string_view(), 12);
  }
  // Without test cases no criterion index is used, so any criterion count passes.
  for (uint32_t j = 1; criteria > 0 && j <= tests; ++j) {
    // A task without criteria still gets one row, but has no earned value to index; the loop
    // condition keeps it out of here.
    WriteInteger(f, s.earned[ti][TestIndex(j, site)][CriterionIndex(row, site)], 3);
  }
  // Not ==, because the single row of a task without criteria has row 1 and criteria 0 and must
  // carry the score too.
  if (row >= criteria) {
    // Loading stops a task of more than 15 tests, so at least one blank.
    int32_t gap = 46 - 3 * static_cast<int32_t>(tests);
    // Where the row holds values, the gap makes up for the test cases not used: two give 12 + 6 +
    // 40 = 58 columns before the "=", and fifteen give 12 + 45 + 1, also 58. With a score of up to
    // three characters the row is 62 wide, like the rule.
    WriteString(f, std::string_view(), static_cast<int16_t>(gap));
    WriteChar(f, '=');
    WriteInteger(f, s.taskScore[ti], 3);
  }
  WriteLineEnd(f);
}

void WriteScoreTable(SummaryState& s) {
  WriteLine(s, ReportStep::kColumnTitle, kColumnTitle);
  WriteLine(s, ReportStep::kTestHeader, kTestHeader);
  WriteLine(s, ReportStep::kRuleAbove, kRule);
  s.scoreTotal = 0;
  for (uint32_t i = 1; i <= s.taskCount; ++i) {
    std::size_t ti = TaskIndex(i, Site(ReportStep::kAddScoreTotal));
    // Added before the task's rows are written, so a total that leaves 0..65535 stops with none of
    // them out. A negative score can do that: 8 followed by -10 would give -2.
    s.scoreTotal = AddTaskScore(s, s.scoreTotal, i);
    uint32_t rows = s.criterionCount[ti] > 0 ? s.criterionCount[ti] : 1;
    for (uint32_t row = 1; row <= rows; ++row) {
      ToBoth(s, ReportStep::kTaskRow, [&](TextFile& f, CodePage) { WriteTaskRow(f, s, i, row); });
    }
  }
  WriteLine(s, ReportStep::kRuleBelow, kRule);
  ToBoth(s, ReportStep::kTotals, [&](TextFile& f, CodePage cp) {
    WriteString(f, "Max.(", 8);
    WriteInteger(f, s.maxTotal, 3);
    WriteChar(f, ')');
    WriteString(f, cp == CodePage::k852 ? kScoreTotalText852 : kScoreTotalText1250, 48);
    WriteInteger(f, s.scoreTotal);
    WriteLineEnd(f);
  });
  ToBoth(s, ReportStep::kEmptyLine, [](TextFile& f, CodePage) { WriteLineEnd(f); });
}

void FileLine(SummaryState& s, ReportStep step, std::string_view text) {
  WriteString(s.report, text);
  WriteLineEnd(s.report);
  textio::CheckStep(Site(step));
}

void WriteTaskMessages(SummaryState& s, uint32_t task) {
  textio::StopSite site = Site(ReportStep::kMessageLine);
  std::size_t ti = TaskIndex(task, site);
  const textio::String255& name = s.taskName[ti];
  WriteString(s.report, name);
  // Dashes fill the line up to 60 columns: a name of 5 bytes gets 55. The test is needed because
  // substr throws when it starts beyond the end, as it would for a name of 61 bytes or more.
  if (name.size() < kNameLineDashes.size()) {
    WriteString(s.report, kNameLineDashes.substr(name.size()));
  }
  WriteLineEnd(s.report);
  textio::CheckStep(Site(ReportStep::kTaskNameLine));

  uint32_t tests = s.testCount[ti];
  uint32_t criteria = s.criterionCount[ti];
  for (uint32_t j = 1; j <= tests; ++j) {
    for (uint32_t k = 1; k <= criteria; ++k) {
      // The same order as the messages have in the grade file, with criteria innermost.
      WriteString(s.report, s.messageLine[ti][TestIndex(j, site)][CriterionIndex(k, site)]);
      WriteLineEnd(s.report);
      textio::CheckStep(site);
    }
  }

  FileLine(s, ReportStep::kTimesHeading, kTimesHeading);
  for (uint32_t j = 1; j <= tests; ++j) {
    int32_t ticks = s.testTime[ti][TestIndex(j, Site(ReportStep::kTimesLine))];
    // Loading accepts a time of either sign. The dash is given the width of a number, 6, so the
    // columns stay aligned.
    if (ticks < 0) {
      WriteChar(s.report, '-', 6);  // no time known
    } else {
      WriteReal(s.report, textio::TicksToSeconds(ticks), 6, 2);
    }
  }
  // The times and this line end form one step, with a single check for the whole line.
  WriteLineEnd(s.report);
  textio::CheckStep(Site(ReportStep::kTimesLine));
}

void WriteMessageReport(SummaryState& s) {
  FileLine(s, ReportStep::kMessageHeading, kMessageHeading);
  FileLine(s, ReportStep::kMessageStars, kStars);
  for (uint32_t i = 1; i <= s.taskCount; ++i) WriteTaskMessages(s, i);
}

}  // namespace

// Returns the new total and leaves the state unchanged; the caller keeps the running sum and
// starts it at 0.
uint16_t AddTaskScore(const SummaryState& s, uint16_t total, uint32_t task) {
  textio::StopSite site = Site(ReportStep::kAddScoreTotal);
  return AddToTotal(total, s.taskScore[TaskIndex(task, site)], site);
}

void WriteReport(SummaryState& s) {
  textio::CreateWrite(s.report, textio::String255("EREDMENY.TXT"));
  textio::CheckStep(Site(ReportStep::kCreateReport));
  WriteScoreTable(s);
  WriteMessageReport(s);
  textio::CloseText(s.report);
  textio::CheckStep(Site(ReportStep::kCloseReport));
}

}  // namespace summary
