/*
 * Runs summary's steps on one shared state and checks what the run left behind. RunSummary works
 * in the grade directory and turns the program's end into a returned exit code; the state stays
 * readable until ResetSummary. CheckSummaryEnd must come before the next run, because it reads the
 * screen that BeginRun clears.
 */
#include "summary_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include "contest.h"
#include "grades.h"
#include "program.h"
#include "report.h"
#include "textio/params.h"
#include "textio/runstop.h"
#include "texts.h"

namespace fuzz {

namespace {

summary::SummaryState state;
const summary::SummaryState kZero{};

bool EndsWith(const std::string& s, std::string_view end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

SummaryDirs MakeSummaryDirs(const char* tag) {
  std::string root = MakeScratchDir(tag);
  SummaryDirs d{root + "/contest", root + "/grades"};
  if (mkdir(d.contest.c_str(), 0755) != 0 || mkdir(d.grades.c_str(), 0755) != 0) {
    Fail("cannot make the directories", root);
  }
  textio::SetProgramParams(textio::String255(root + "/summary"), d.contest);
  return d;
}

summary::SummaryState& SummaryRun() { return state; }

void ResetSummary() {
  // The files are let go first: overwriting the state while one is open would lose its descriptor.
  textio::AbandonText(state.input);
  textio::AbandonText(state.report);
  state = kZero;
}

int RunSummary(const SummaryDirs& dirs, void (*loaded)(const summary::SummaryState&)) {
  BeginRun();
  ResetSummary();
  InDir here(dirs.grades);
  try {
    // The steps of the program's main, after its start-up test.
    summary::LoadContest(state);
    if (loaded != nullptr) loaded(state);
    summary::LoadGrades(state);
    summary::WriteReport(state);
    // Throws as a stop does, so both kinds of end leave through the catch below.
    textio::EndProgram(0);
  } catch (const ProgramEnded& e) {
    return e.exitCode;
  }
}

void CheckSummaryEnd(const SummaryDirs& dirs, int exitCode) {
  const std::string reportPath = dirs.grades + "/EREDMENY.TXT";
  std::optional<std::string> report = ReadWholeFile(reportPath);
  // Removed at once, even after a stop, so that a report found after the next run is that run's
  // own.
  unlink(reportPath.c_str());
  if (exitCode != 0) {
    // Only a stop while the report is written leaves one: the 201 of the
    // score total.
    if (report && exitCode != 201) Fail("a stop while loading left a report");
    return;
  }
  const std::string screen = Screen();
  std::string missing(summary::kMissingGradeText);
  missing += "\r\n";
  if (EndsWith(screen, missing)) {
    if (report) Fail("the missing-grade-file path wrote a report");
    return;
  }
  if (!report) Fail("a normal end without a report", screen);
  std::string expected = screen;
  std::size_t at = expected.rfind(summary::kScoreTotalText852);
  if (at == std::string::npos) Fail("no totals line on the screen", screen);
  expected.replace(at, summary::kScoreTotalText852.size(), summary::kScoreTotalText1250);
  // Only the opening is compared, so the report may go on after the table; one shorter than the
  // screen fails.
  if (report->compare(0, expected.size(), expected) != 0) {
    Fail("the report does not open with the screen's score table", *report);
  }
}

}  // namespace fuzz
