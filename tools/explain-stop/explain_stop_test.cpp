/*
 * Compares ExplainEnd's sentences word for word, first over a table of ends of both programs and
 * then for one stop that needs real time files on disk. Stopped builds the screens with
 * FormatStopLine, so the cases follow the stop line's format if that changes. The expected texts
 * also contain names from the error table and meanings from the register of steps, so a rewording
 * in either place shows up here as a failure.
 */
#include "explain-stop/explain_stop.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "textio/errors.h"
#include "textio/runstop.h"
#include "textio/stopsites.h"

namespace {

namespace fs = std::filesystem;
using textio::stops::LoadStep;
using textio::stops::PlacementStep;
using textio::stops::PreparationStep;
using textio::stops::ReportStep;
using tools::Program;

// The screen a program leaves when it stops: what came before, then the
// stop line as the programs write it.
std::string Stopped(uint16_t error, textio::StopSite site, const std::string& before = "") {
  // FormatStopLine returns the length it wrote, and the string is built from that count, so no
  // terminating null is relied on.
  char line[40];
  const int n = textio::FormatStopLine(error, site, line);
  return before + std::string(line, static_cast<std::size_t>(n));
}

// The exit code is kept apart from the error number inside `screen`, so that a row can make the
// two disagree.
struct Case {
  const char* name;
  Program program;
  int exitCode;
  std::string screen;
  std::string expected;
};

// Each row is one end of a program with the full sentence expected for it. The rows reach
// registered and unregistered steps, a stop line that does not match the exit code, settings
// faults, a user break and a signal.
TEST(ExplainEnd, Table) {
  // These directories need not exist: no row stops at the time records, the one step for which
  // ExplainEnd looks at files, so the paths are only printed.
  const tools::EndContext checker{Program::kChecker, "POLC", "/contest", "/entries/anna"};
  // The task stays empty because the sentences about summary do not use it.
  const tools::EndContext summary{Program::kSummary, "", "/contest", "/entries/anna"};
  // Several rows guard an order of tests. Error 101 at a screen copy must ask about the screen and
  // not the contestant's disk, and exit code 2 beside a stop line for error 3 must not be
  // explained by that line. The row with "Testlib error" has the stop line following text with no
  // line break between, so it must be found in mid-line. "File name too long" and "Segmentation
  // fault" are the system's own texts, so those two rows depend on the platform's wording and
  // language.
  const std::vector<Case> cases = {
      {"the contest directory summary was given is none", Program::kSummary, 3,
       Stopped(3, textio::stops::Site(LoadStep::kOpenContest)),
       "summary stopped with run-time error 003 (directory not found) while opening the "
       "contest file: is /contest the contest directory?"},
      {"a malformed number in a grade file", Program::kSummary, 106,
       Stopped(106, textio::stops::Site(LoadStep::kReadResult)),
       "summary stopped with run-time error 106 (invalid number) while reading a result in a "
       "grade file: were the grade files in /entries/anna written by this contest's checkers, "
       "and has verseny.dat not changed since? (grade again)"},
      {"the report cannot be created", Program::kSummary, 5,
       Stopped(5, textio::stops::Site(ReportStep::kCreateReport), "  score table\r\n"),
       "summary stopped with run-time error 005 (access denied) while creating EREDMENY.TXT: may "
       "EREDMENY.TXT be written in /entries/anna (not a directory, not read-only)?"},
      {"the screen copy of the score table fails", Program::kSummary, 101,
       Stopped(101, textio::stops::ScreenSite(ReportStep::kTaskRow)),
       "summary stopped with run-time error 101 (disk full) while showing a task row: can the "
       "screen output be written?"},
      {"a reference output that is no number, after text on its line", Program::kChecker, 106,
       Stopped(106, textio::stops::Site(PlacementStep::kReferenceLine), "Testlib error"),
       "the checker of POLC stopped with run-time error 106 (invalid number) while reading a "
       "reference output: are the test inputs and reference outputs of POLC in /contest sound? "
       "(validator task /contest POLC)"},
      {"a testlib or kattis checker's fault line", Program::kChecker, 101,
       Stopped(101, textio::stops::Site(textio::stops::ExternalStep::kCheckerFaultLine)),
       "the checker of POLC stopped with run-time error 101 (disk full) while showing a fault of "
       "the jury's checker program: can the screen output be written?"},
      {"an error number the operating system passed on", Program::kChecker, 36,
       Stopped(36, textio::stops::Site(textio::stops::ResultsStep::kCreateGradeFile)),
       "the checker of POLC stopped with run-time error 036 (the system's error 36, File name "
       "too long) while creating the grade file: may POLC.grd be written in /entries/anna (not a "
       "directory, not read-only)?"},
      {"a site the register does not list", Program::kSummary, 2, Stopped(2, {0x0041, 0x00EE}),
       "summary stopped with run-time error 002 (file not found) at 0041:00EE, a step the "
       "register does not list"},
      {"a checker's site in summary's screen is not taken for summary's", Program::kSummary, 106,
       Stopped(106, textio::stops::Site(PlacementStep::kItemLine)),
       "summary stopped with run-time error 106 (invalid number) at 0031:0002, a step the "
       "register does not list"},
      {"a stop line of another number is an earlier program's", Program::kSummary, 2,
       Stopped(3, textio::stops::Site(LoadStep::kOpenContest)),
       "summary ended with exit code 2, the number of run-time error 002 (file not found), but "
       "its screen output does not end in a stop line"},
      {"no verseny.dat beside the checker", Program::kChecker, 1, "",
       "the checker of POLC ended with exit code 1: it found no verseny.dat beside itself; is it "
       "installed in the contest directory /contest, and may verseny.dat be read?"},
      {"the default check's settings cannot be read", Program::kChecker, 1,
       "Task settings error: /contest/grading.yaml:4: task POLC, key validator_flags: unknown "
       "flag x\r\n",
       "the checker of POLC ended with exit code 1: the task settings cannot be read: "
       "/contest/grading.yaml:4: task POLC, key validator_flags: unknown flag x (validator task "
       "/contest POLC)"},
      {"the default check cannot read a reference output", Program::kChecker, 5,
       Stopped(5, textio::stops::Site(textio::stops::DefaultStep::kReferenceRead)),
       "the checker of POLC stopped with run-time error 005 (access denied) while reading a "
       "reference output: may the reference outputs POLC.ki* in /contest be read?"},
      {"a testlib or kattis checker's settings", Program::kChecker, 1,
       "Task settings error: /contest/grading.yaml: task POLC has check placement, not "
       "testlib: install its checker again\r\n",
       "the checker of POLC ended with exit code 1: the task settings cannot be read: "
       "/contest/grading.yaml: task POLC has check placement, not testlib: install its checker "
       "again (validator task /contest POLC)"},
      {"a user break, or no coprocessor", Program::kSummary, 255, "",
       "summary ended with exit code 255: a user break (Ctrl-C), or the environment variable 87 "
       "set to a value not beginning with Y, which tells it there is no numeric coprocessor: is "
       "87 set?"},
      {"a signal", Program::kChecker, 128 + 11, "partial line",
       "the checker of POLC was ended by signal 11 (Segmentation fault), without a stop line"},
  };
  for (const Case& k : cases) {
    // Puts the row's name into a failure message. Since EXPECT_EQ does not end the test, the
    // remaining rows are still checked.
    SCOPED_TRACE(k.name);
    // The context is chosen by the row's program, so `program` must agree with the expected
    // sentence: a summary row gets no task, a checker row gets POLC.
    const tools::EndContext& c = k.program == Program::kSummary ? summary : checker;
    EXPECT_EQ(tools::ExplainEnd(c, k.exitCode, k.screen), k.expected);
  }
}

// A short time file is named, with its size, among the task's time files.
TEST(ExplainEnd, NamesTheShortTimeFiles) {
  // The name is the same on each run, so whatever an interrupted run left behind is removed before
  // the files are written.
  const fs::path dir = fs::path(testing::TempDir()) / "explain-short-time-files";
  fs::remove_all(dir);
  fs::create_directories(dir);
  // Only the size matters, so the content is zero bytes. The stream is a temporary that closes at
  // the end of its statement, which puts the full size on disk before ExplainEnd asks for it.
  auto write = [&](const std::string& name, std::size_t bytes) {
    std::ofstream(dir / name, std::ios::binary) << std::string(bytes, '\0');
  };
  // Exactly 8 bytes is long enough, so this file must not appear in the sentence.
  write("POLC.st1", 8);
  write("POLC.st3", 5);
  // A file that exists but is empty counts as short, unlike a missing one. Its letter suffix also
  // shows that the search goes on past the digits, and it is listed after .st3 because the files
  // are taken in test order.
  write("POLC.stk", 0);
  // Short as well, but it belongs to another task and must be left out.
  write("VASAR.st2", 3);
  // Here the contestant's directory is a real one, since the sizes are read from it; the contest
  // directory is still only a name.
  const tools::EndContext c{Program::kChecker, "POLC", "/contest", dir.string()};
  // Error 100 at the time records is the combination that makes CheckerHint look up the sizes. Two
  // files qualify, so the sentence joins them with a comma and says "are shorter"; with .st3 alone
  // it would say "is shorter".
  EXPECT_EQ(
      tools::ExplainEnd(c, 100, Stopped(100, textio::stops::Site(PreparationStep::kTimeRecords))),
      "the checker of POLC stopped with run-time error 100 (read past end) while reading a "
      "test case's time file: a time file holds 8 bytes, as the runner writes it; in " +
          dir.string() +
          " POLC.st3 (5 bytes), POLC.stk (0 bytes) are shorter: run the program again "
          "(--run) or remove the time file");
  // Reached even when the comparison fails, because EXPECT_EQ lets the test run on.
  fs::remove_all(dir);
}

}  // namespace
