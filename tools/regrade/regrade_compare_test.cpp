#include "regrade/regrade_compare.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace tools {
namespace {

Comparison Compare(const std::string& stored, const std::string& fresh) {
  std::istringstream s(stored);
  std::istringstream f(fresh);
  return CompareText(s, f);
}

// A line as the cases below spell it: its text and its end, or "-" for none.
std::string Spelled(const ComparedLine& l) {
  if (!l.present) return "-";
  std::string end = l.end == "\r\n" ? "<CRLF>"
                    : l.end == "\r" ? "<CR>"
                    : l.end == "\n" ? "<LF>"
                                    : "";
  return l.text + end + (l.cut ? "<cut>" : "");
}

TEST(CompareText, FindsTheFirstDifferingLine) {
  struct Case {
    std::string stored, fresh;
    int64_t line;  // 0: the same
    std::string storedLine, freshLine;
  } cases[] = {
      {"", "", 0, "", ""},
      {"a\r\nb\r\n", "a\r\nb\r\n", 0, "", ""},
      {"a\r\nbXc\r\nd\r\n", "a\r\nbYc\r\nd\r\n", 2, "bXc<CRLF>", "bYc<CRLF>"},
      // Line ends: CR LF, a lone CR and a lone LF each end a line.
      {"a\rb\nc\r\nX", "a\rb\nc\r\nY", 4, "X", "Y"},
      {"ab\r\ncd", "ab\ncd", 1, "ab<CRLF>", "ab<LF>"},
      {"ab\r\ncd", "ab\rcd", 1, "ab<CRLF>", "ab<CR>"},
      {"ab\rcd", "ab\r\ncd", 1, "ab<CR>", "ab<CRLF>"},
      // One file ends first: at a line's start, or within it.
      {"a\r\nb\r\n", "a\r\n", 2, "b<CRLF>", "-"},
      {"a\r\n", "a\r\nb", 2, "-", "b"},
      {"abc\r\n", "ab", 1, "abc<CRLF>", "ab"},
      {"", "x", 1, "-", "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored + " | " + c.fresh);
    Comparison r = Compare(c.stored, c.fresh);
    EXPECT_EQ(r.same, c.line == 0);
    if (c.line == 0) continue;
    EXPECT_EQ(r.line, c.line);
    EXPECT_EQ(Spelled(r.stored), c.storedLine);
    EXPECT_EQ(Spelled(r.fresh), c.freshLine);
  }
}

// A long line is compared whole and shown cut.
TEST(CompareText, LongLinesAreComparedWholeAndShownCut) {
  const std::string head(kShownLineMax + 100, 'x');
  Comparison r = Compare("1\r\n" + head + "A\r\n", "1\r\n" + head + "B\r\n");
  ASSERT_FALSE(r.same);
  EXPECT_EQ(r.line, 2);
  EXPECT_EQ(r.stored.text, std::string(kShownLineMax, 'x'));
  EXPECT_TRUE(r.stored.cut);
  EXPECT_TRUE(r.fresh.cut);
  EXPECT_TRUE(Compare(head, head).same);
}

TEST(ReportTotal, ReadsTheTotalAfterItsText) {
  struct Case {
    std::string report;
    std::optional<int64_t> total;
  } cases[] = {
      {"   Max.( 66)      \xD6sszpontsz\xE1m = 42\r\n", 42},
      {"x\r\n   Max.( 66)  \xD6sszpontsz\xE1m = 65535\r\n\r\nmore\r\n", 65535},
      {"   Max.( 66)      \x99sszpontsz\xA0m = 42\r\n", std::nullopt},  // the screen's spelling
      {"\xD6sszpontsz\xE1m = \r\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.report);
    EXPECT_EQ(ReportTotal(in), c.total) << c.report;
  }
}

}  // namespace
}  // namespace tools
