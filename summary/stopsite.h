// Run-time stop locations of this program: module number and step number, so
// the stop line names the step however the code moves.
#pragma once

#include <cstdint>

#include "textio/read.h"
#include "textio/runstop.h"
#include "textio/textfile.h"

namespace summary {

inline constexpr uint16_t kLoadingModule = 0x0041;
inline constexpr uint16_t kReportModule = 0x0042;

enum class LoadStep : uint16_t {
  kOpenContest = 1,
  kReadTaskCount,
  kTaskCountRange,
  kSkipTaskCountLine,
  kTaskMaxIndex,
  kReadTaskName,
  kSkipTaskNameLine,
  kReadTimeLimit,
  kStoreTimeLimit,
  kSkipTimeLimitLine,
  kReadTestCount,
  kTestCountRange,
  kSkipTestCountLine,
  kReadCriterionCount,
  kCriterionCountRange,
  kSkipCriterionCountLine,
  kReadPoints,
  kPointsRange,
  kStorePoints,
  kAddTaskMax,
  kSkipPointsLine,
  kAddMaxTotal,
  kCloseContest,
  kMissingGradeLine,
  kReadResult,
  kResultRange,
  kEarnedProduct,
  kStoreEarned,
  kAddTaskScore,
  kSkipResultsLine,
  kReadMessage,
  kStoreMessage,
  kSkipMessageLine,
  kReadTime,
  kStoreTime,
  kSkipTimesLine,
  kCloseGrade,
};

enum class ReportStep : uint16_t {
  kCreateReport = 1,
  kColumnTitle,
  kTestHeader,
  kRuleAbove,
  kAddScoreTotal,
  kTaskRow,
  kRuleBelow,
  kTotals,
  kEmptyLine,
  kMessageHeading,
  kMessageStars,
  kTaskNameLine,
  kMessageLine,
  kTimesHeading,
  kTimesLine,
  kCloseReport,
};

// The screen copy of a report step stops at the step's number plus this, so
// a failing screen and a failing file tell apart.
inline constexpr uint16_t kScreenCopy = 0x0100;

constexpr textio::StopSite Site(LoadStep step) {
  return {kLoadingModule, static_cast<uint16_t>(step)};
}
constexpr textio::StopSite Site(ReportStep step) {
  return {kReportModule, static_cast<uint16_t>(step)};
}
constexpr textio::StopSite ScreenSite(ReportStep step) {
  return {kReportModule, static_cast<uint16_t>(static_cast<uint16_t>(step) | kScreenCopy)};
}

// A line skip as a step of its own, stopping at `step` on a read error.
inline void SkipLineStep(textio::TextFile& f, LoadStep step) {
  textio::SkipLine(f);
  textio::CheckStep(Site(step));
}

}  // namespace summary
