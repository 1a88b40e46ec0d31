// The contest-file loader in-process: the task's entry found by the name
// match, its places cleared, counts narrowed, and the stops of a bad file.
#include "harness/contest_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "textio/real6.h"
#include "textio/testing.h"

namespace harness {
namespace {

using textio::testing::MemoryReader;
using textio::testing::RunCaught;
using textio::testing::RunEnd;
using textio::testing::StopLine;

// A state whose run tables hold marks, so that what the loader clears shows.
std::unique_ptr<HarnessState> MarkedState(std::string_view taskName) {
  auto h = std::make_unique<HarnessState>();
  h->taskName = textio::String255(taskName);
  for (auto& row : h->results) row.fill(7);
  for (auto& row : h->messages) row.fill(textio::String80("mark"));
  h->times.fill(5);
  return h;
}

RunEnd Search(HarnessState& h, const std::string& contest) {
  MemoryReader r(contest);
  return RunCaught([&] { SearchContestFile(h, r.file); });
}

TEST(SearchContestFile, TakesTheMatchingEntryAndClearsItsPlaces) {
  std::unique_ptr<HarnessState> h = MarkedState("PELDA");
  // "Pelda" matches and becomes the name; "PELDA" then no longer matches it.
  RunEnd end = Search(*h,
                      "3\r\nPelda\r\n1.5\r\n3\r\n2\r\n1 1 2\r\n2 2 4\r\n"
                      "OTHER\r\n2\r\n1\r\n1\r\n5\r\n"
                      "PELDA\r\n9\r\n4\r\n1\r\n1 1 1 1\r\n");
  ASSERT_FALSE(end.exitCode) << end.screen;
  EXPECT_EQ(end.screen, "");
  EXPECT_EQ(h->taskName.sv(), "Pelda");
  EXPECT_EQ(h->entry.testCount, 3);
  EXPECT_EQ(h->entry.criterionCount, 2);
  EXPECT_EQ(h->runTestCount, 3);
  EXPECT_EQ(textio::Real6Compare(h->entry.timeLimit, textio::Real6FromInt(1)), 1);
  EXPECT_EQ(textio::Real6Compare(h->entry.timeLimit, textio::Real6FromInt(2)), -1);
  for (std::size_t c = 0; c < h->results.size(); ++c) {
    for (std::size_t t = 0; t < h->results[c].size(); ++t) {
      const bool cleared = c < 2 && t < 3;
      EXPECT_EQ(h->results[c][t], cleared ? 0 : 7) << c << "," << t;
      EXPECT_EQ(h->messages[c][t].sv(), cleared ? "" : "mark") << c << "," << t;
    }
  }
  for (std::size_t t = 0; t < h->times.size(); ++t) EXPECT_EQ(h->times[t], t < 3 ? -1 : 5) << t;
}

TEST(SearchContestFile, ACapitalFirstMatchIsTakenOverByALaterOne) {
  std::unique_ptr<HarnessState> h = MarkedState("PELDA");
  RunEnd end = Search(*h, "2\r\nPELDA\r\n1\r\n1\r\n0\r\nPelda\r\n1\r\n2\r\n1\r\n3 3\r\n");
  ASSERT_FALSE(end.exitCode) << end.screen;
  EXPECT_EQ(h->taskName.sv(), "Pelda");
  EXPECT_EQ(h->entry.testCount, 2);
  EXPECT_EQ(h->entry.criterionCount, 1);
}

TEST(SearchContestFile, CountsKeepTheirLow16BitsAndAShortFileStillClears) {
  std::unique_ptr<HarnessState> h = MarkedState("A");
  // 65539 tests are 3; the file ends inside the points, whose places are
  // cleared all the same.
  RunEnd end = Search(*h, "$10001\r\nA\r\n1\r\n65539\r\n2\r\n1 1");
  ASSERT_FALSE(end.exitCode) << end.screen;
  EXPECT_EQ(h->entry.testCount, 3);
  EXPECT_EQ(h->runTestCount, 3);
  for (std::size_t c = 0; c < 2; ++c) {
    for (std::size_t t = 0; t < 3; ++t) EXPECT_EQ(h->results[c][t], 0) << c << "," << t;
  }
  EXPECT_EQ(h->results[2][0], 7);
}

TEST(SearchContestFile, StopsOnABadFile) {
  struct Case {
    const char* name;
    std::string contest;
    uint16_t error;
    uint16_t step;
  };
  const Case cases[] = {
      {"bad entry count", "x\r\n", 106, 1},
      {"bad time limit", "1\r\nA\r\n1x\r\n1\r\n1\r\n1\r\n", 106, 3},
      {"bad test count", "1\r\nA\r\n1\r\n1.5\r\n1\r\n1\r\n", 106, 4},
      {"bad point of another entry", "1\r\nB\r\n1\r\n2\r\n1\r\n1 y\r\n", 106, 6},
      // The own entry's places end at test case 20.
      {"a 21st test case of the own entry", "1\r\nA\r\n1\r\n21\r\n1\r\n", 201, 9},
      {"a sixth criterion of the own entry", "1\r\nA\r\n1\r\n1\r\n6\r\n", 201, 9},
  };
  for (const Case& c : cases) {
    std::unique_ptr<HarnessState> h = MarkedState("A");
    RunEnd end = Search(*h, c.contest);
    EXPECT_EQ(end.exitCode, c.error) << c.name;
    EXPECT_EQ(end.screen, StopLine(c.error, {0x0021, c.step})) << c.name;
  }
}

}  // namespace
}  // namespace harness
