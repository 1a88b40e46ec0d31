// The contest and grade-file loaders in-process: the tables they fill, and
// the stop of each kind of bad file at its own step.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "contest.h"
#include "grades.h"
#include "range.h"
#include "stopsite.h"
#include "tables.h"
#include "textio/errors.h"
#include "textio/params.h"
#include "textio/testing.h"
#include "texts.h"

namespace summary {
namespace {

using textio::testing::RunCaught;
using textio::testing::RunEnd;
using textio::testing::ScratchDir;
using textio::testing::StopLine;

// verseny.dat and the grade files in one directory, where the steps run.
struct Loading {
  ScratchDir dir;
  std::unique_ptr<SummaryState> s = std::make_unique<SummaryState>();
  // LoadContest takes its directory from parameter 1, so the parameters must be set before any
  // step runs.
  Loading() { textio::SetProgramParams(textio::String255(dir.File("summary")), dir.File("")); }
  // A step that stops can leave the input file open halfway through loading. It is let go here and
  // any pending error is taken, so that the next test in this process does not start with either.
  ~Loading() {
    textio::AbandonText(s->input);
    textio::TakeIoError();
  }
  template <class Steps>
  RunEnd Run(Steps steps) {
    // LoadGrades opens a task name plus ".GRD" with no directory before it, so the steps have to
    // run inside the scratch directory.
    textio::testing::InDir here(dir.File(""));
    return RunCaught(steps);
  }
  RunEnd Contest() {
    return Run([this] { LoadContest(*s); });
  }
  RunEnd ContestAndGrades() {
    return Run([this] {
      LoadContest(*s);
      LoadGrades(*s);
    });
  }
};

TEST(LoadContest, FillsTheTablesAndTheMaxima) {
  Loading l;
  // Points rows are criterion by criterion, one value per test case.
  l.dir.Write("verseny.dat",
              "2\r\nPelda\r\n1.5\r\n2\r\n2\r\n5 5\r\n7 -2\r\nNOCRIT\r\n2\r\n3\r\n0\r\n");
  RunEnd end = l.Contest();
  // An empty exit code means that loading returned. A program end with code 0 would still hold a
  // value, as the missing grade file shows.
  ASSERT_FALSE(end.exitCode) << end.screen;
  EXPECT_EQ(end.screen, "");
  const SummaryState& s = *l.s;
  EXPECT_EQ(s.taskCount, 2);
  EXPECT_EQ(s.taskName[0].sv(), "Pelda");
  EXPECT_EQ(s.taskName[1].sv(), "NOCRIT");
  EXPECT_EQ(s.testCount[0], 2);
  EXPECT_EQ(s.criterionCount[0], 2);
  EXPECT_EQ(s.testCount[1], 3);
  EXPECT_EQ(s.criterionCount[1], 0);
  EXPECT_EQ(s.points[0][0][0], 5);
  EXPECT_EQ(s.points[0][1][0], 5);
  // The indexes are task, test case, criterion, each from 0, while the file goes criterion by
  // criterion: the row "7 -2" belongs to criterion 2 and lands in [0][0][1] and [0][1][1].
  EXPECT_EQ(s.points[0][0][1], 7);
  EXPECT_EQ(s.points[0][1][1], -2);
  // 5 + 5 + 7 - 2 = 15; a negative point lowers the maximum. The second task has no criteria, so
  // no points row is read and its maximum stays 0.
  EXPECT_EQ(s.taskMax[0], 15);
  EXPECT_EQ(s.taskMax[1], 0);
  EXPECT_EQ(s.maxTotal, 15);
  EXPECT_EQ(s.input.mode, textio::FileMode::kClosed);
}

// A well-formed contest of n tasks, each with one test case and one criterion worth 1 point. With
// n = 6 the count itself passes its range test, and the stop comes at the sixth task's first table
// access.
std::string Tasks(int n) {
  std::string s = std::to_string(n) + "\r\n";
  for (int i = 1; i <= n; ++i) s += "T" + std::to_string(i) + "\r\n1\r\n1\r\n1\r\n1\r\n";
  return s;
}

TEST(LoadContest, EachBadFileStopsAtItsStep) {
  struct Case {
    const char* name;
    std::string contest;  // no verseny.dat when empty
    uint16_t error;
    LoadStep step;
  };
  // The task count, name and time limit shared by the cases that fail later; each adds its own
  // test count, criterion count and points.
  const std::string entry = "1\r\nA\r\n1\r\n";
  // A malformed token is range-tested as 0, passes, and then stops with 106 at its read step, as
  // the "+" after a good 1 does. The sums fail on values that are in range themselves: 32767 + 1
  // leaves 16 signed bits, and a task maximum of -1 is accepted until it would take the contest
  // total from 0 to -1.
  const Case cases[] = {
      {"no verseny.dat", "", 2, LoadStep::kOpenContest},
      {"bad task count", "x\r\n", 106, LoadStep::kReadTaskCount},
      {"task count beyond 16 bits", "65536\r\n", textio::kErrorRange, LoadStep::kTaskCountRange},
      {"a sixth task", Tasks(6), textio::kErrorRange, LoadStep::kTaskMaxIndex},
      {"bad time limit", "1\r\nA\r\n1x\r\n1\r\n1\r\n1\r\n", 106, LoadStep::kReadTimeLimit},
      {"time limit beyond the 6-byte real", "1\r\nA\r\n1E39\r\n1\r\n1\r\n1\r\n", 205,
       LoadStep::kStoreTimeLimit},
      {"256 test cases", entry + "256\r\n1\r\n", textio::kErrorRange, LoadStep::kTestCountRange},
      {"negative criteria", entry + "1\r\n-1\r\n", textio::kErrorRange,
       LoadStep::kCriterionCountRange},
      {"bad point", entry + "2\r\n1\r\n1 +\r\n", 106, LoadStep::kReadPoints},
      {"point beyond 16 bits", entry + "1\r\n1\r\n32768\r\n", textio::kErrorRange,
       LoadStep::kPointsRange},
      // Past the end of the file every point reads as 0.
      {"a 16th test case", entry + "16\r\n1\r\n", textio::kErrorRange, LoadStep::kStorePoints},
      {"task maximum overflows", entry + "2\r\n1\r\n32767 1\r\n", textio::kErrorOverflow,
       LoadStep::kAddTaskMax},
      {"negative total", entry + "1\r\n1\r\n-1\r\n", textio::kErrorRange, LoadStep::kAddMaxTotal},
  };
  for (const Case& c : cases) {
    // Built anew for each case, since a stopped load leaves its tables half filled and its file
    // open.
    Loading l;
    if (!c.contest.empty()) l.dir.Write("verseny.dat", c.contest);
    RunEnd end = l.Contest();
    EXPECT_EQ(end.exitCode, c.error) << c.name;
    // Several cases share one error number; the site in the stop line is what tells their steps
    // apart.
    EXPECT_EQ(end.screen, StopLine(c.error, Site(c.step))) << c.name;
  }
}

TEST(LoadGrades, EarnedPointsMessagesAndTimes) {
  Loading l;
  l.dir.Write("verseny.dat", "1\r\nPelda\r\n1\r\n2\r\n2\r\n5 5\r\n7 -2\r\n");
  // The name is found with its letters folded; results criterion by
  // criterion, then a message per test case and criterion, then the times.
  l.dir.Write("PELDA.grd", "1 0\r\n1 2\r\nok\r\nfine\r\nbad\r\nworse\r\n18 999\r\n");
  RunEnd end = l.ContestAndGrades();
  ASSERT_FALSE(end.exitCode) << end.screen;
  const SummaryState& s = *l.s;
  // Each earned value is points times result: 5 * 1 and 5 * 0 for criterion 1, 7 * 1 and -2 * 2
  // for criterion 2, which sum to 8.
  EXPECT_EQ(s.earned[0][0][0], 5);
  EXPECT_EQ(s.earned[0][1][0], 0);
  EXPECT_EQ(s.earned[0][0][1], 7);
  EXPECT_EQ(s.earned[0][1][1], -4);
  EXPECT_EQ(s.taskScore[0], 8);
  EXPECT_EQ(s.messageLine[0][0][0].sv(), "ok");
  // Messages run test case by test case, unlike the results, so the second line is criterion 2 of
  // test case 1.
  EXPECT_EQ(s.messageLine[0][0][1].sv(), "fine");
  EXPECT_EQ(s.messageLine[0][1][0].sv(), "bad");
  EXPECT_EQ(s.messageLine[0][1][1].sv(), "worse");
  EXPECT_EQ(s.testTime[0][0], 18);
  EXPECT_EQ(s.testTime[0][1], 999);
}

TEST(LoadGrades, AMissingGradeFileEndsWithItsLine) {
  Loading l;
  l.dir.Write("verseny.dat", "2\r\nA\r\n1\r\n1\r\n1\r\n1\r\nB\r\n1\r\n1\r\n1\r\n1\r\n");
  l.dir.Write("A.GRD", "1\r\nok\r\n5\r\n");
  RunEnd end = l.ContestAndGrades();
  EXPECT_EQ(end.exitCode, 0);
  EXPECT_EQ(end.screen, "B" + std::string(kMissingGradeText) + "\r\n");
  // Tasks load in order, so A's score is already in the table when B's missing file ends the
  // program.
  EXPECT_EQ(l.s->taskScore[0], 1);
}

TEST(LoadGrades, EachBadGradeFileStopsAtItsStep) {
  struct Case {
    const char* name;
    std::string grade;
    uint16_t error;
    LoadStep step;
  };
  // One task of two criteria worth 1 and 0 points on one test case.
  const Case cases[] = {
      {"bad result", "x\r\n", 106, LoadStep::kReadResult},
      {"negative result", "-1\r\n", textio::kErrorRange, LoadStep::kResultRange},
      {"result beyond 16 bits", "65536\r\n", textio::kErrorRange, LoadStep::kResultRange},
      // Worth 1 point, a result above 32767 is in range but its product is not.
      {"product beyond 16 bits", "32768\r\n", textio::kErrorRange, LoadStep::kEarnedProduct},
      {"bad time", "1\r\n1\r\na\r\nb\r\n1x\r\n", 106, LoadStep::kReadTime},
  };
  // Only the last case gets past the results: its two 1s are one result line per criterion, "a"
  // and "b" are the messages, and "1x" is the time of the single test case.
  for (const Case& c : cases) {
    Loading l;
    l.dir.Write("verseny.dat", "1\r\nA\r\n1\r\n1\r\n2\r\n1\r\n0\r\n");
    l.dir.Write("A.GRD", c.grade);
    RunEnd end = l.ContestAndGrades();
    EXPECT_EQ(end.exitCode, c.error) << c.name;
    EXPECT_EQ(end.screen, StopLine(c.error, Site(c.step))) << c.name;
  }
}

}  // namespace
}  // namespace summary
