#include "common/contestreader.h"

#include <gtest/gtest.h>

namespace tools {
namespace {

ContestFile Read(const std::string& bytes) {
  JuryReader in(bytes);
  return ReadContestFile(in);
}

TEST(ContestFile, ReadsEntriesAsTheCheckerDoes) {
  // The second entry's row runs on over two lines; T = 0 still takes a line.
  ContestFile c = Read(
      "3 tasks\r\nPelda\r\n1.5\r\n3\r\n2\r\n1 1 2\r\n2 2 4\r\n"
      "MASIK\r\n2\r\n3\r\n1\r\n1 1\r\n2 rest\r\n"
      "ures\r\n1\r\n0\r\n2\r\nanything\r\n12abc\r\n");
  ASSERT_EQ(c.entries.size(), 3u);
  EXPECT_FALSE(c.error);
  EXPECT_EQ(c.entries[0].name, "Pelda");
  EXPECT_EQ(c.entries[0].timeLimitToken, "1.5");
  EXPECT_EQ(c.entries[0].testCount, 3);
  EXPECT_EQ(c.entries[0].criterionCount, 2);
  EXPECT_EQ(c.entries[1].name, "MASIK");
  EXPECT_EQ(c.entries[1].firstLine, 8);
  EXPECT_EQ(c.entries[2].name, "ures");
  EXPECT_EQ(c.entries[2].firstLine, 14);
}

TEST(ContestFile, CountsNarrowTo16BitsAndReadingStopsAtTheEnd) {
  ContestFile c = Read("$10001\r\nA\r\n1\r\n65539\r\n0\r\n");
  EXPECT_EQ(c.entryCount, 1);
  ASSERT_EQ(c.entries.size(), 1u);
  EXPECT_EQ(c.entries[0].testCount, 3);
  // A huge declared count over a short file reads what is there.
  EXPECT_EQ(Read("32767\r\nA\r\n1\r\n1\r\n32767\r\n1\r\n").entries.size(), 1u);
  EXPECT_TRUE(Read("1\r\nA\r\n1\r\n1\r\n1\r\n1x\r\n").error);
}

TEST(FindTask, MatchesLikeTheChecker) {
  ContestFile c = Read(
      "4\r\nPELDA \r\n1\r\n0\r\n0\r\npelda\r\n1\r\n1\r\n0\r\nPELDA\r\n1\r\n2\r\n0\r\n"
      "OTHER\r\n1\r\n3\r\n0\r\n");
  // "PELDA " never matches; "pelda" does; the later "PELDA" then no longer
  // equals the name taken, "pelda", so the earlier entry stays.
  std::optional<ContestEntry> e = FindTask(c, "Pelda");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->name, "pelda");
  EXPECT_EQ(e->testCount, 1);
  ASSERT_TRUE(FindTask(c, "other"));
  EXPECT_FALSE(FindTask(c, "PELD"));
  // With a capital first match, a later one takes over.
  ContestFile d = Read("2\r\nPELDA\r\n1\r\n1\r\n0\r\nPelda\r\n1\r\n2\r\n0\r\n");
  ASSERT_TRUE(FindTask(d, "pelda"));
  EXPECT_EQ(FindTask(d, "pelda")->testCount, 2);
}

TEST(UnsafeStem, RefusesNamesThatLeaveTheDirectory) {
  EXPECT_EQ(UnsafeStem("PELDA"), std::nullopt);
  EXPECT_EQ(UnsafeStem("a.b c"), std::nullopt);
  for (const std::string& bad :
       std::vector<std::string>{"", "a/b", "/x", "..", "a..b", ".", std::string("a\0b", 3)})
    EXPECT_TRUE(UnsafeStem(bad)) << bad;
}

}  // namespace
}  // namespace tools
