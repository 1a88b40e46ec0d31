/*
 * Feeds byte strings straight into a JuryReader, with no files involved, and compares the complete
 * list of messages from each validator. Text, order and number of messages are all fixed by the
 * tables, so rewording a message or reporting a follow-up problem means changing a case here. The
 * reference tests first obtain a placement input from the test input validator, then reuse it for
 * all their cases.
 */
#include "validator/validator.h"

#include <gtest/gtest.h>

namespace tools {
namespace {

using Problems = std::vector<std::string>;

// Also checks, for every case, that the parsed input is set exactly when there are no messages,
// which callers rely on to decide whether a reference can be compared.
Problems TestInput(const std::string& bytes) {
  JuryReader in(bytes);
  std::optional<PlacementInput> input;
  Problems p = ValidateTestInput(in, "T.be1", input);
  EXPECT_EQ(input.has_value(), p.empty()) << bytes;
  return p;
}

TEST(ValidateTestInput, GoodAndBadData) {
  struct Case {
    const char* name;
    std::string bytes;
    Problems want;
  };
  // The Ctrl-Z literal is split in two because the 9s after \x1a would otherwise be read as
  // further hex digits; the bytes after it are five for "9 9 9" and two for CR LF, so 7. The long
  // token has 31 zeros and "12", 33 bytes, one over the limit. An empty line where an item is due
  // uses up that item's place, so the real second item then counts as text after the last one. The
  // upper limit of LastPosition is 100 even where PositionCount is 5.
  const Case cases[] = {
      {"good", "5 2\r\n1 5 3\r\n2 4 255\r\n", {}},
      {"good, widest fields, tab, Ctrl-Z at the end", "100 1\r\n127\t-128 0\r\n\r\n\x1a", {}},
      {"lf only",
       "5 1\n1 5 3\n",
       {"line 1: the line ends in LF alone, which ends no line for the checker",
        "line 2: the line ends in LF alone, which ends no line for the checker",
        "line 1: convert the line ends with: unix2dos T.be1  (or: sed -i 's/$/\\r/' T.be1)"}},
      {"one lf among crlf lines",
       "5 1\r\n1 5 3\n",
       {"line 2: the line ends in LF alone, which ends no line for the checker",
        "line 2: convert the line ends with: unix2dos T.be1"}},
      {"lone cr", "5 1\r1 5 3\r\n", {"line 1: the line ends in CR alone"}},
      {"no final line end", "5 1\r\n1 5 3", {"line 2: no line end (CR LF) after the last line"}},
      {"empty file", "", {"line 1: the file is empty"}},
      {"bytes after ctrl-z",
       "5 1\r\n1 5 3\r\n\x1a"
       "9 9 9\r\n",
       {"line 3: Ctrl-Z ends the file for the checker; the 7 bytes after it are never read"}},
      {"control byte",
       "5 1\r\n1 5\x01 3\r\n",
       {"line 2: control byte 0x01", "line 2: LastPosition \"5\x01\" is not a number"}},
      {"not a number", "5 1\r\n1 5 3x\r\n", {"line 2: Profit \"3x\" is not a number"}},
      {"hexadecimal is a number", "$5 1\r\n1 $5 3\r\n", {}},
      {"token past 32 bytes",
       "5 1\r\n" + std::string(31, '0') + "12 5 3\r\n",
       {"line 2: Length \"" + std::string(31, '0') +
        "12\" is longer than 32 bytes; the checker reads it as two numbers"}},
      {"trailing text on a line",
       "5 1 7\r\n1 5 3\r\n",
       {"line 1: trailing text after ItemCount: \"7\""}},
      {"trailing lines",
       "5 1\r\n1 5 3\r\n\r\n2 2 2\r\n3 3 3\r\n",
       {"line 4: text after the last item (ItemCount is 1)"}},
      {"missing items", "5 3\r\n1 5 3\r\n", {"the file ends after 1 item lines; ItemCount is 3"}},
      {"empty line for an item",
       "5 2\r\n1 5 3\r\n\r\n2 5 3\r\n",
       {"line 3: expected Length LastPosition Profit; found 0 values",
        "line 4: text after the last item (ItemCount is 2)"}},
      {"counts",
       "0 301\r\n1 5 3\r\n",
       {"line 1: PositionCount 0 is not within 1..100",
        "line 1: ItemCount 301 is not within 1..300"}},
      {"position count past 100",
       "101 1\r\n1 5 3\r\n",
       {"line 1: PositionCount 101 is not within 1..100"}},
      {"fields past their bytes",
       "5 2\r\n0 101 -1\r\n128 -129 256\r\n",
       {"line 2: item 1: Length 0 is not within 1..127",
        "line 2: item 1: LastPosition 101 is not within -128..100",
        "line 2: item 1: Profit -1 is not within 0..255",
        "line 3: item 2: Length 128 is not within 1..127",
        "line 3: item 2: LastPosition -129 is not within -128..100",
        "line 3: item 2: Profit 256 is not within 0..255"}},
  };
  for (const Case& c : cases) EXPECT_EQ(TestInput(c.bytes), c.want) << c.name;
}

// The header and nine items make 10 lines ending in LF: three are listed one by one, p[3] counts
// the other 7, and p[4] is the advice on converting, five messages in all.
TEST(ValidateTestInput, ManyLfOnlyLinesAreCounted) {
  std::string bytes = "5 9\n";
  for (int j = 0; j < 9; ++j) bytes += "1 5 1\n";
  Problems p = TestInput(bytes);
  ASSERT_EQ(p.size(), 5u);
  EXPECT_EQ(p[3], "line 1: 7 more lines end in LF alone");
}

TEST(ValidateReference, AgainstTheSolver) {
  // Optimum 9: item 2 at 1, item 1 at 2.
  JuryReader inputBytes("3 2\r\n3 10 5\r\n1 50 4\r\n");
  std::optional<PlacementInput> input;
  // Fatal on failure, because the cases below dereference `input`.
  ASSERT_EQ(ValidateTestInput(inputBytes, "T.be1", input), Problems{});
  struct Case {
    const char* name;
    std::string bytes;
    Problems want;
  };
  // In the accepted placement, item 1 has length 3 and starts at 2, so it reaches past
  // PositionCount 3; that breaks no rule. Started at 1 instead, it covers 1 to 3, so item 2 at 2
  // is refused, and no second message about the profit follows. Item 1 alone earns 5, short of the
  // stated 9.
  const Case cases[] = {
      {"profit alone", "9\r\n", {}},
      {"with placements", "9\r\n2\r\n2 1\r\n1 2\r\n", {}},
      {"not optimal", "8\r\n", {"line 1: the profit 8 is not the optimum 9"}},
      {"trailing text", "9 points\r\n", {"line 1: trailing text after OptimalProfit: \"points\""}},
      {"lf only",
       "9\n",
       {"line 1: the line ends in LF alone, which ends no line for the checker",
        "line 1: convert the line ends with: unix2dos T.ki1  (or: sed -i 's/$/\\r/' T.ki1)"}},
      {"placement breaks a rule",
       "9\r\n2\r\n1 1\r\n2 2\r\n",
       {"placement 2: position 2 is already covered"}},
      {"placements earn less", "9\r\n1\r\n1 1\r\n", {"the placements earn 5, not the stated 9"}},
      {"placement lines missing",
       "9\r\n2\r\n2 1\r\n",
       {"the file ends after 1 placement lines; PlacementCount is 2"}},
      {"text after the placements",
       "9\r\n2\r\n2 1\r\n1 2\r\nx\r\n",
       {"line 5: text after the last placement"}},
      {"bad count", "9\r\n-1\r\n", {"line 2: PlacementCount -1 is not within 0..300"}},
  };
  for (const Case& c : cases) {
    JuryReader in(c.bytes);
    EXPECT_EQ(ValidateReference(in, "T.ki1", &*input), c.want) << c.name;
  }
}

TEST(ValidateDefaultReference, TheLinesTheCriteriaJudge) {
  struct Case {
    std::string bytes;
    int32_t criteria;
    Problems want;
  };
  // With C criteria, C - 1 lines are needed: none for one criterion, two for three. A lone CR ends
  // no line here, unlike in the other validators, so "1\r2\n" is a single line and falls short of
  // two. These messages carry no line number.
  const Case cases[] = {
      {"", 1, {}},
      {"1\n2", 3, {}},  // LF and a missing last line end are the default check's
      {"1\r\n", 2, {}},
      {"1\r2\n",
       3,
       {"the file has 1 line; the default check's criteria 1 to 2 of 3 judge lines 1 to 2"}},
      {"", 2, {"the file has 0 lines; the default check's criterion 1 of 2 judges line 1"}},
  };
  for (const Case& c : cases) {
    JuryReader in(c.bytes);
    EXPECT_EQ(ValidateDefaultReference(in, c.criteria), c.want) << c.bytes;
  }
}

TEST(ValidateContestFile, GoodAndBadData) {
  struct Case {
    const char* name;
    std::string bytes;
    Problems want;
  };
  const std::string entry = "PELDA\r\n1.5\r\n3\r\n2\r\n1 1 2\r\n2 2 4\r\n";
  const Case cases[] = {
      {"good", "1\r\n" + entry, {}},
      {"good, two tasks", "2\r\n" + entry + "masik\r\n2\r\n1\r\n1\r\n-32768\r\n", {}},
      {"every count at its upper limit: 5 tasks of 15 test cases and 5 criteria",
       [] {
         std::string full = "5\r\n";
         // The names must differ, or the duplicate check would add messages. Each task takes 4
         // lines and 5 rows of 15 points, so the file has 1 + 5 * 9 = 46 lines.
         for (const char* name : {"A", "B", "C", "D", "E"}) {
           full += std::string(name) + "\r\n1\r\n15\r\n5\r\n";
           for (int k = 0; k < 5; ++k) full += "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\r\n";
         }
         return full;
       }(),
       {}},
      {"lf only",
       "1\nPELDA\n1\n1\n1\n1\n",
       {"line 1: the line ends in LF alone, which ends no line for the checker",
        "line 2: the line ends in LF alone, which ends no line for the checker",
        "line 3: the line ends in LF alone, which ends no line for the checker",
        "line 1: 3 more lines end in LF alone",
        "line 1: convert the line ends with: unix2dos v.dat  (or: sed -i 's/$/\\r/' v.dat)"}},
      {"six tasks",
       "6\r\n" + entry,
       {"line 1: N 6 is not within 1..5 (the summary holds 5 tasks)"}},
      {"name with a trailing blank",
       "1\r\nPELDA \r\n1\r\n1\r\n1\r\n1\r\n",
       {"line 2: blank at the start or end of the task name: no checker matches it"}},
      {"name that leaves the directory",
       "1\r\n../x\r\n1\r\n1\r\n1\r\n1\r\n",
       {"line 2: the task name holds a \"/\""}},
      {"empty name", "1\r\n\r\n1\r\n1\r\n1\r\n1\r\n", {"line 2: the task name is empty"}},
      {"two entries for one checker",
       "2\r\n" + entry + "Pelda\r\n1\r\n1\r\n1\r\n1\r\n",
       {"line 8: a second entry named \"Pelda\""}},
      {"bad time limits",
       "2\r\nA\r\n1,5\r\n1\r\n1\r\n1\r\nB\r\n0\r\n1\r\n1\r\n1\r\n",
       {"line 3: the time limit \"1,5\" is not a number the checker reads",
        "line 8: the time limit \"0\" is not above 0"}},
      {"sixteen test cases",
       "1\r\nA\r\n1\r\n16\r\n1\r\n1\r\n",
       {"line 4: T 16 is not within 1..15 (the summary shows 15 test cases)"}},
      {"six criteria", "1\r\nA\r\n1\r\n1\r\n6\r\n1\r\n", {"line 5: C 6 is not within 1..5"}},
      {"row over two lines",
       "1\r\nA\r\n1\r\n2\r\n1\r\n1\r\n2\r\n",
       {"line 6: expected the points of test case 1 the points of test case 2; found 1 values",
        "line 7: text after the last entry (N is 1)"}},
      {"points past 16 bits",
       "1\r\nA\r\n1\r\n2\r\n1\r\n1 32768\r\n",
       {"line 6: the points of test case 2, 32768, are not within -32768..32767"}},
      {"ends early", "2\r\n" + entry + "B\r\n1\r\n", {"the file ends inside entry 2 of 2"}},
  };
  for (const Case& c : cases) {
    JuryReader in(c.bytes);
    EXPECT_EQ(ValidateContestFile(in, "v.dat"), c.want) << c.name;
  }
}

}  // namespace
}  // namespace tools
