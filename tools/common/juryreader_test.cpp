/*
 * Runs JuryReader over short byte strings, and once over a scratch file, and compares the
 * integers, lines and error it gives back. Most cases turn on what ends a line: a CR does, with or
 * without an LF after it, while an LF alone merely separates tokens. The rest cover a token that
 * is no number, input longer than one buffer, and opening by path.
 */
#include "common/juryreader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "textio/testing.h"

namespace tools {
namespace {

// A 0 in values may mean the end of the file or a bad token; bad tells the two apart.
struct Numbers {
  std::vector<int32_t> values;
  bool bad = false;
};

// Reads `count` integers, skipping the rest of the line after each `perLine`.
Numbers Read(const std::string& bytes, int count, int perLine) {
  JuryReader r(bytes);
  Numbers n;
  for (int i = 1; i <= count; ++i) {
    n.values.push_back(r.ReadInteger());
    if (i % perLine == 0) r.SkipLine();
  }
  n.bad = r.error().has_value();
  return n;
}

TEST(JuryReader, LineEndsAndSeparators) {
  struct Case {
    const char* name;
    std::string bytes;
    int perLine;
    std::vector<int32_t> want;
  };
  // In the 33-byte case the first token stops after 32 bytes, 31 zeros and the 1, which leaves the
  // 2 as a token of its own.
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

TEST(JuryReader, BadTokenIsKeptWithItsLineAndSilencesLaterReads) {
  JuryReader r("1\r\n2\r\n\r\n  12abc 5\r\n6\r\n");
  EXPECT_EQ(r.ReadInteger(), 1);
  EXPECT_EQ(r.ReadInteger(), 2);
  EXPECT_EQ(r.ReadInteger(), 0);
  ASSERT_TRUE(r.error());
  EXPECT_EQ(r.error()->line, 4);
  EXPECT_EQ(r.error()->token, "12abc");
  EXPECT_EQ(r.ReadInteger(), 0);
  r.SkipLine();
  EXPECT_EQ(r.ReadLine(255), "");
  EXPECT_EQ(r.Line(), 4);  // nothing more was taken
}

TEST(JuryReader, ReadLineStopsAtCrAndKeepsLineFeeds) {
  JuryReader r("ab\ncd\r\nrest\r\nxyz");
  EXPECT_FALSE(r.SawLoneLf());
  EXPECT_EQ(r.ReadLine(255), "ab\ncd");
  EXPECT_TRUE(r.SawLoneLf());
  r.SkipLine();
  // The limit leaves "st" unread; SkipLine passes it together with its CR and LF.
  EXPECT_EQ(r.ReadLine(2), "re");
  r.SkipLine();
  EXPECT_EQ(r.Line(), 3);
  EXPECT_EQ(r.ReadLine(255), "xyz");
  EXPECT_TRUE(r.Ended());
}

TEST(JuryReader, LinesAndLoneLfAcrossRefills) {
  // Line ends far past the first buffer; an LF whose CR ends the buffer
  // before it is no lone LF.
  const std::size_t buffer = textio::TextFile{}.buffer.size();
  std::string bytes(buffer - 1, ' ');
  bytes += "\r\n5\r\n";
  JuryReader r(bytes);
  EXPECT_EQ(r.ReadInteger(), 5);
  EXPECT_EQ(r.Line(), 2);
  r.SkipLine();
  EXPECT_EQ(r.Line(), 3);
  EXPECT_FALSE(r.SawLoneLf());

  JuryReader lf(std::string(buffer + 10, 'x') + "\n7 bad\r\n");
  lf.SkipLine();  // the whole file is one line
  EXPECT_TRUE(lf.SawLoneLf());
  EXPECT_EQ(lf.Line(), 2);
}

TEST(JuryReader, OpensAFileOrSaysWhyNot) {
  textio::testing::ScratchDir dir;
  int openErrno = 0;
  std::unique_ptr<JuryReader> r = JuryReader::Open(dir.Write("f", "3 4\r\n"), openErrno);
  ASSERT_TRUE(r);
  // The two calls may run in either order, so their sum is compared.
  EXPECT_EQ(r->ReadInteger() + r->ReadInteger(), 7);
  EXPECT_FALSE(JuryReader::Open(dir.File("missing"), openErrno));
  EXPECT_EQ(openErrno, ENOENT);
}

}  // namespace
}  // namespace tools
