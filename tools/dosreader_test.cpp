/*
 * Feeds byte strings held in memory through the reader and compares the integers, lines and flags
 * that come back. The table cases share one helper that reads integers and skips line ends at a
 * set interval. The other two tests call the reader step by step, since each call goes on from the
 * byte where the last one stopped.
 */
#include "dosreader.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tools {
namespace {

struct Numbers {
  std::vector<int32_t> values;
  bool bad = false;
};

// Reads `count` integers, skipping the rest of the line after each `perLine`.
Numbers Read(const std::string& bytes, int count, int perLine) {
  std::istringstream in(bytes);
  DosReader r = MakeDosReader(in);
  Numbers n;
  for (int i = 1; i <= count; ++i) {
    n.values.push_back(ReadInteger(r));
    if (i % perLine == 0) SkipLine(r);
  }
  n.bad = r.error.has_value();
  return n;
}

TEST(DosReader, LineEndsAndSeparators) {
  struct Case {
    const char* name;
    std::string bytes;
    int perLine;
    std::vector<int32_t> want;
  };
  // In the 33-byte case the first token takes 32 bytes, the 31 zeros and the 1, and gives 1; the 2
  // left over is a token of its own.
  const Case cases[] = {
      {"crlf", "1 9\r\n2\r\n3\r\n", 1, {1, 2, 3}},
      {"tabs and blank lines", "1\t2\r\n\r\n\r\n3", 3, {1, 2, 3}},
      {"lone cr ends a line", "1 9\r2 9\r3", 1, {1, 2, 3}},
      {"lf alone ends no line", "1 9\n2\n3\n", 1, {1, 0, 0}},
      {"ctrl-z ends the file", "1\r\n\x1a 2\r\n3", 1, {1, 0, 0}},
      {"end of file reads 0", "7", 1, {7, 0, 0}},
      {"33 bytes are two tokens", std::string(31, '0') + "12", 3, {1, 2, 0}},
      {"hexadecimal and sign", "$1F -$10 $FFFFFFFF", 3, {31, -16, -1}},
  };
  for (const Case& c : cases) {
    Numbers n = Read(c.bytes, static_cast<int>(c.want.size()), c.perLine);
    EXPECT_EQ(n.values, c.want) << c.name;
    EXPECT_FALSE(n.bad) << c.name;
  }
}

TEST(DosReader, BadTokenIsKeptWithItsLineAndSilencesLaterReads) {
  std::istringstream in("1\r\n2\r\n12abc 5\r\n6\r\n");
  DosReader r = MakeDosReader(in);
  EXPECT_EQ(ReadInteger(r), 1);
  EXPECT_EQ(ReadInteger(r), 2);
  EXPECT_EQ(ReadInteger(r), 0);
  ASSERT_TRUE(r.error);
  // Counting starts at 1 and two CRs were passed before the token, hence 3.
  EXPECT_EQ(r.error->line, 3);
  EXPECT_EQ(r.error->token, "12abc");
  EXPECT_EQ(ReadInteger(r), 0);
}

TEST(DosReader, ReadLineStopsAtCrAndKeepsLineFeeds) {
  std::istringstream in("ab\ncd\r\nrest\r\nxyz");
  DosReader r = MakeDosReader(in);
  EXPECT_EQ(ReadLine(r, 255), "ab\ncd");
  SkipLine(r);
  EXPECT_EQ(ReadLine(r, 2), "re");
  // Drops the "st" that the limit of 2 left behind, together with its CR LF.
  SkipLine(r);
  EXPECT_EQ(ReadLine(r, 255), "xyz");
  EXPECT_TRUE(r.sawLoneLf);
  EXPECT_TRUE(Ended(r));
}

}  // namespace
}  // namespace tools
