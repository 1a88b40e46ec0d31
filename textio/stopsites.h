// The register of run-time stop sites: every module number of the three
// programs, every step of each module with its number, and a short English
// meaning of each. A stop line "Runtime error NNN at MMMM:SSSS." names the
// module MMMM and the step SSSS in hexadecimal. These numbers are screen
// bytes that archives keep: a step is never renumbered, a new step takes the
// next free number of its module, and stopsites_test.cpp lists every entry.
//
// Looking a stop up (tools):
//   ParseStopLine(line)   the error number and site of a stop line, if it is one;
//   FindStopStep(site)    the site's entry: the program, the module and what the
//                         step was doing ("opening the contest file"), or nullptr;
//   FindError(n)          (errors.h) the error's name and meaning, or nullptr for
//                         an operating-system error number passed on as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "runstop.h"

namespace textio::stops {

// Module numbers: 002x the harness of `checker`, 003x a task's check, 004x
// `summary`. `stamp` never stops.
inline constexpr uint16_t kContestFileModule = 0x0021;
inline constexpr uint16_t kStartupModule = 0x0022;
inline constexpr uint16_t kPreparationModule = 0x0023;
inline constexpr uint16_t kResultsModule = 0x0024;
inline constexpr uint16_t kPlacementModule = 0x0031;
inline constexpr uint16_t kDefaultModule = 0x0032;
inline constexpr uint16_t kExternalModule = 0x0034;
inline constexpr uint16_t kLoadingModule = 0x0041;
inline constexpr uint16_t kReportModule = 0x0042;

// checker: reading verseny.dat (harness/contest_file.cpp).
enum class ContestFileStep : uint16_t {
  kEntryCount = 1,
  kNameLine = 2,
  kTimeLimit = 3,
  kTestCount = 4,
  kCriterionCount = 5,
  kPoints = 6,
  kRowEnd = 7,
  kPeek = 8,
  kClearPlace = 9,
};

// checker: start-up (harness/startup.cpp).
enum class StartupStep : uint16_t {
  kNoContestFileLine = 1,
  kCloseContestFile = 2,
  kCloseProgram = 3,
};

// checker: preparing a test case (harness/test_preparation.cpp).
enum class PreparationStep : uint16_t {
  kSuffix = 1,
  kTimeRecords = 2,
  kScreenLine = 3,
  kTimePlace = 4,
  kMessagePlace = 5,
  kTimeArithmetic = 6,
};

// checker: recording and the grade file (harness/results.cpp).
enum class ResultsStep : uint16_t {
  kSetResult = 1,
  kSetMessage = 2,
  kCreateGradeFile = 3,
  kResultValue = 4,
  kResultLineEnd = 5,
  kMessageLine = 6,
  kTimeValue = 7,
  kTimeLineEnd = 8,
  kCloseGradeFile = 9,
  kGradePlace = 10,
};

// checker: the placement task's check (checks/placement/placement_check.cpp).
enum class PlacementStep : uint16_t {
  kTestInputHeader = 1,
  kItemLine = 2,
  kReferenceLine = 3,
  kItemPlace = 4,
  kPeek = 5,
};

// default_check: the standard output check (checks/default).
enum class DefaultStep : uint16_t {
  kReferenceRead = 1,
  kScreenLine = 2,
  kSettingsLine = 3,
};

// checker: the testlib and kattis checks, which run the jury's checker program
// (checks/external/external_check.cpp).
enum class ExternalStep : uint16_t {
  kSettingsFaultLine = 1,
  kCheckerFaultLine = 2,
};

// summary: loading the contest file and the grade files (summary/contest.cpp,
// summary/grades.cpp).
enum class LoadStep : uint16_t {
  kOpenContest = 1,
  kReadTaskCount = 2,
  kTaskCountRange = 3,
  kSkipTaskCountLine = 4,
  kTaskMaxIndex = 5,
  kReadTaskName = 6,
  kSkipTaskNameLine = 7,
  kReadTimeLimit = 8,
  kStoreTimeLimit = 9,
  kSkipTimeLimitLine = 10,
  kReadTestCount = 11,
  kTestCountRange = 12,
  kSkipTestCountLine = 13,
  kReadCriterionCount = 14,
  kCriterionCountRange = 15,
  kSkipCriterionCountLine = 16,
  kReadPoints = 17,
  kPointsRange = 18,
  kStorePoints = 19,
  kAddTaskMax = 20,
  kSkipPointsLine = 21,
  kAddMaxTotal = 22,
  kCloseContest = 23,
  kMissingGradeLine = 24,
  kReadResult = 25,
  kResultRange = 26,
  kEarnedProduct = 27,
  kStoreEarned = 28,
  kAddTaskScore = 29,
  kSkipResultsLine = 30,
  kReadMessage = 31,
  kStoreMessage = 32,
  kSkipMessageLine = 33,
  kReadTime = 34,
  kStoreTime = 35,
  kSkipTimesLine = 36,
  kCloseGrade = 37,
};

// summary: the report EREDMENY.TXT and the score table (summary/report.cpp).
enum class ReportStep : uint16_t {
  kCreateReport = 1,
  kColumnTitle = 2,
  kTestHeader = 3,
  kRuleAbove = 4,
  kAddScoreTotal = 5,
  kTaskRow = 6,
  kRuleBelow = 7,
  kTotals = 8,
  kEmptyLine = 9,
  kMessageHeading = 10,
  kMessageStars = 11,
  kTaskNameLine = 12,
  kMessageLine = 13,
  kTimesHeading = 14,
  kTimesLine = 15,
  kCloseReport = 16,
};

// The screen copy of a score-table step stops at the step's number plus
// this, so a failing screen and a failing file tell apart.
inline constexpr uint16_t kScreenCopy = 0x0100;

constexpr StopSite Site(ContestFileStep s) {
  return {kContestFileModule, static_cast<uint16_t>(s)};
}
constexpr StopSite Site(StartupStep s) { return {kStartupModule, static_cast<uint16_t>(s)}; }
constexpr StopSite Site(PreparationStep s) {
  return {kPreparationModule, static_cast<uint16_t>(s)};
}
constexpr StopSite Site(ResultsStep s) { return {kResultsModule, static_cast<uint16_t>(s)}; }
constexpr StopSite Site(PlacementStep s) { return {kPlacementModule, static_cast<uint16_t>(s)}; }
constexpr StopSite Site(DefaultStep s) { return {kDefaultModule, static_cast<uint16_t>(s)}; }
constexpr StopSite Site(ExternalStep s) { return {kExternalModule, static_cast<uint16_t>(s)}; }
constexpr StopSite Site(LoadStep s) { return {kLoadingModule, static_cast<uint16_t>(s)}; }
constexpr StopSite Site(ReportStep s) { return {kReportModule, static_cast<uint16_t>(s)}; }
constexpr StopSite ScreenSite(ReportStep s) {
  return {kReportModule, static_cast<uint16_t>(static_cast<uint16_t>(s) | kScreenCopy)};
}

struct ModuleEntry {
  uint16_t module;
  std::string_view program;  // "checker" or "summary"
  std::string_view name;     // what the module does
};

inline constexpr ModuleEntry kModules[] = {
    {kContestFileModule, "checker", "reading the contest file"},
    {kStartupModule, "checker", "start-up"},
    {kPreparationModule, "checker", "preparing a test case"},
    {kResultsModule, "checker", "recording results and writing the grade file"},
    {kPlacementModule, "checker", "the placement check"},
    {kDefaultModule, "checker", "the default check"},
    {kExternalModule, "checker", "running the jury's checker program"},
    {kLoadingModule, "summary", "loading the contest file and the grade files"},
    {kReportModule, "summary", "writing the report"},
};

struct StepEntry {
  StopSite site;
  std::string_view meaning;  // what the step was doing, to follow "while"
};

// Every step of every module. A range step's meaning gives the range; an
// index step's, the limit that a count beyond it runs into.
inline constexpr StepEntry kSteps[] = {
    {Site(ContestFileStep::kEntryCount), "reading the number of entries of the contest file"},
    {Site(ContestFileStep::kNameLine), "reading a task's name line in the contest file"},
    {Site(ContestFileStep::kTimeLimit), "reading a task's time limit in the contest file"},
    {Site(ContestFileStep::kTestCount), "reading a task's test-case count in the contest file"},
    {Site(ContestFileStep::kCriterionCount),
     "reading a task's criterion count in the contest file"},
    {Site(ContestFileStep::kPoints), "reading a points value in the contest file"},
    {Site(ContestFileStep::kRowEnd), "skipping the rest of a points row in the contest file"},
    {Site(ContestFileStep::kPeek), "looking for the end of the contest file"},
    {Site(ContestFileStep::kClearPlace),
     "clearing the run tables for the task (more than 5 criteria or 20 test cases)"},

    {Site(StartupStep::kNoContestFileLine), "showing that the contest file is missing"},
    {Site(StartupStep::kCloseContestFile), "closing the contest file"},
    {Site(StartupStep::kCloseProgram), "closing the contestant's program file"},

    {Site(PreparationStep::kSuffix), "naming a test case's files (more than 20 test cases)"},
    {Site(PreparationStep::kTimeRecords), "reading a test case's time file"},
    {Site(PreparationStep::kScreenLine), "showing a test-data error on the screen"},
    {Site(PreparationStep::kTimePlace), "storing a test case's time (more than 20 test cases)"},
    {Site(PreparationStep::kMessagePlace),
     "storing a test case's preparation message (more than 20 test cases)"},
    {Site(PreparationStep::kTimeArithmetic), "turning a test case's time into seconds"},

    {Site(ResultsStep::kSetResult), "recording a result (criterion outside 1..5)"},
    {Site(ResultsStep::kSetMessage), "recording a message (criterion outside 1..5)"},
    {Site(ResultsStep::kCreateGradeFile), "creating the grade file"},
    {Site(ResultsStep::kResultValue), "writing a result to the grade file"},
    {Site(ResultsStep::kResultLineEnd), "ending a results line of the grade file"},
    {Site(ResultsStep::kMessageLine), "writing a message line to the grade file"},
    {Site(ResultsStep::kTimeValue), "writing a time to the grade file"},
    {Site(ResultsStep::kTimeLineEnd), "ending the times line of the grade file"},
    {Site(ResultsStep::kCloseGradeFile), "closing the grade file"},
    {Site(ResultsStep::kGradePlace),
     "writing the grade file (more than 5 criteria or 20 test cases)"},

    {Site(PlacementStep::kTestInputHeader), "reading the first line of a test input"},
    {Site(PlacementStep::kItemLine), "reading an item line of a test input"},
    {Site(PlacementStep::kReferenceLine), "reading a reference output"},
    {Site(PlacementStep::kItemPlace), "storing an item beyond the item table"},
    {Site(PlacementStep::kPeek), "looking for the end of a test input"},

    {Site(DefaultStep::kReferenceRead), "reading a reference output"},
    {Site(DefaultStep::kScreenLine), "showing a test-data error on the screen"},
    {Site(DefaultStep::kSettingsLine), "showing that the task settings cannot be read"},
    {Site(ExternalStep::kSettingsFaultLine), "showing that the task settings cannot be used"},
    {Site(ExternalStep::kCheckerFaultLine), "showing a fault of the jury's checker program"},

    {Site(LoadStep::kOpenContest), "opening the contest file"},
    {Site(LoadStep::kReadTaskCount), "reading the number of tasks in the contest file"},
    {Site(LoadStep::kTaskCountRange), "testing the number of tasks (0..65535)"},
    {Site(LoadStep::kSkipTaskCountLine), "skipping the rest of the task-count line"},
    {Site(LoadStep::kTaskMaxIndex), "starting a task's entry (more than 5 tasks)"},
    {Site(LoadStep::kReadTaskName), "reading a task's name line in the contest file"},
    {Site(LoadStep::kSkipTaskNameLine), "skipping the rest of a task's name line"},
    {Site(LoadStep::kReadTimeLimit), "reading a task's time limit in the contest file"},
    {Site(LoadStep::kStoreTimeLimit), "storing a task's time limit (too large for a 6-byte real)"},
    {Site(LoadStep::kSkipTimeLimitLine), "skipping the rest of a task's time-limit line"},
    {Site(LoadStep::kReadTestCount), "reading a task's test-case count in the contest file"},
    {Site(LoadStep::kTestCountRange), "testing a task's test-case count (0..255)"},
    {Site(LoadStep::kSkipTestCountLine), "skipping the rest of a task's test-case count line"},
    {Site(LoadStep::kReadCriterionCount), "reading a task's criterion count in the contest file"},
    {Site(LoadStep::kCriterionCountRange), "testing a task's criterion count (0..255)"},
    {Site(LoadStep::kSkipCriterionCountLine), "skipping the rest of a task's criterion count line"},
    {Site(LoadStep::kReadPoints), "reading a points value in the contest file"},
    {Site(LoadStep::kPointsRange), "testing a points value (-32768..32767)"},
    {Site(LoadStep::kStorePoints),
     "storing a points value (more than 15 test cases or 6 criteria)"},
    {Site(LoadStep::kAddTaskMax), "adding a points value to the task's maximum (-32768..32767)"},
    {Site(LoadStep::kSkipPointsLine), "skipping the rest of a points row"},
    {Site(LoadStep::kAddMaxTotal), "adding a task's maximum to the contest's (0..65535)"},
    {Site(LoadStep::kCloseContest), "closing the contest file"},
    {Site(LoadStep::kMissingGradeLine), "showing that a grade file is missing"},
    {Site(LoadStep::kReadResult), "reading a result in a grade file"},
    {Site(LoadStep::kResultRange), "testing a result (0..65535)"},
    {Site(LoadStep::kEarnedProduct), "weighing a result with its points (-32768..32767)"},
    {Site(LoadStep::kStoreEarned),
     "storing a weighed result (more than 15 test cases or 6 criteria)"},
    {Site(LoadStep::kAddTaskScore), "adding a weighed result to the task's score (-32768..32767)"},
    {Site(LoadStep::kSkipResultsLine), "skipping the rest of a results line in a grade file"},
    {Site(LoadStep::kReadMessage), "reading a message line in a grade file"},
    {Site(LoadStep::kStoreMessage),
     "storing a message line (more than 15 test cases or 6 criteria)"},
    {Site(LoadStep::kSkipMessageLine), "skipping the rest of a message line in a grade file"},
    {Site(LoadStep::kReadTime), "reading a time in a grade file"},
    {Site(LoadStep::kStoreTime), "storing a time (more than 15 test cases)"},
    {Site(LoadStep::kSkipTimesLine), "skipping the rest of the times line in a grade file"},
    {Site(LoadStep::kCloseGrade), "closing a grade file"},

    {Site(ReportStep::kCreateReport), "creating EREDMENY.TXT"},
    {Site(ReportStep::kColumnTitle), "writing the score table's title to EREDMENY.TXT"},
    {Site(ReportStep::kTestHeader), "writing the score table's header to EREDMENY.TXT"},
    {Site(ReportStep::kRuleAbove), "writing the rule above the task rows to EREDMENY.TXT"},
    {Site(ReportStep::kAddScoreTotal), "adding a task's score to the total score (0..65535)"},
    {Site(ReportStep::kTaskRow), "writing a task row to EREDMENY.TXT"},
    {Site(ReportStep::kRuleBelow), "writing the rule below the task rows to EREDMENY.TXT"},
    {Site(ReportStep::kTotals), "writing the totals line to EREDMENY.TXT"},
    {Site(ReportStep::kEmptyLine), "writing the empty line after the score table to EREDMENY.TXT"},
    {Site(ReportStep::kMessageHeading), "writing the messages heading to EREDMENY.TXT"},
    {Site(ReportStep::kMessageStars), "writing the stars under the messages heading"},
    {Site(ReportStep::kTaskNameLine), "writing a task's name line to EREDMENY.TXT"},
    {Site(ReportStep::kMessageLine), "writing a message line to EREDMENY.TXT"},
    {Site(ReportStep::kTimesHeading), "writing a task's times heading to EREDMENY.TXT"},
    {Site(ReportStep::kTimesLine), "writing a task's times line to EREDMENY.TXT"},
    {Site(ReportStep::kCloseReport), "closing EREDMENY.TXT"},
    {ScreenSite(ReportStep::kColumnTitle), "showing the score table's title"},
    {ScreenSite(ReportStep::kTestHeader), "showing the score table's header"},
    {ScreenSite(ReportStep::kRuleAbove), "showing the rule above the task rows"},
    {ScreenSite(ReportStep::kTaskRow), "showing a task row"},
    {ScreenSite(ReportStep::kRuleBelow), "showing the rule below the task rows"},
    {ScreenSite(ReportStep::kTotals), "showing the totals line"},
    {ScreenSite(ReportStep::kEmptyLine), "showing the empty line after the score table"},
};

// A step found by FindStopStep: its module's entry and its own.
struct StopStep {
  const ModuleEntry* module;
  const StepEntry* step;
};

constexpr std::optional<StopStep> FindStopStep(StopSite site) {
  const ModuleEntry* module = nullptr;
  for (const ModuleEntry& m : kModules) {
    if (m.module == site.module) module = &m;
  }
  if (module == nullptr) return std::nullopt;
  for (const StepEntry& s : kSteps) {
    if (s.site.module == site.module && s.site.step == site.step) return StopStep{module, &s};
  }
  return std::nullopt;
}

struct StopLine {
  uint16_t error;
  StopSite site;
};

// The error and site of the stop line "Runtime error NNN at MMMM:SSSS." that
// ends `screen` (a program's whole screen output, or the line alone, with or
// without its line end), or nullopt when `screen` ends otherwise.
constexpr std::optional<StopLine> ParseStopLine(std::string_view screen) {
  constexpr std::string_view kHead = "Runtime error ";
  constexpr std::size_t kLength = 31;  // without CR LF
  if (screen.ends_with('\n')) screen.remove_suffix(1);
  if (screen.ends_with('\r')) screen.remove_suffix(1);
  if (screen.size() < kLength) return std::nullopt;
  const std::string_view line = screen.substr(screen.size() - kLength);
  if (!line.starts_with(kHead) || line.substr(17, 4) != " at " || line[25] != ':' ||
      line[30] != '.') {
    return std::nullopt;
  }
  uint32_t error = 0;
  for (char c : line.substr(14, 3)) {
    if (c < '0' || c > '9') return std::nullopt;
    error = error * 10 + static_cast<uint32_t>(c - '0');
  }
  // Upper-case hexadecimal, as the stop line writes it.
  auto hex = [](std::string_view four) -> std::optional<uint16_t> {
    uint32_t v = 0;
    for (char c : four) {
      if (c >= '0' && c <= '9') {
        v = v * 16 + static_cast<uint32_t>(c - '0');
      } else if (c >= 'A' && c <= 'F') {
        v = v * 16 + static_cast<uint32_t>(c - 'A' + 10);
      } else {
        return std::nullopt;
      }
    }
    return static_cast<uint16_t>(v);
  };
  const std::optional<uint16_t> module = hex(line.substr(21, 4));
  const std::optional<uint16_t> step = hex(line.substr(26, 4));
  if (!module || !step) return std::nullopt;
  return StopLine{static_cast<uint16_t>(error), {*module, *step}};
}

}  // namespace textio::stops
