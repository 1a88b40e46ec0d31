// Runs the built summary on a contest directory and a grade directory and
// compares the screen, the exit code and EREDMENY.TXT byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "blackbox.h"
#include "fixture.h"

namespace {

namespace fs = std::filesystem;
using fixture::Blanks;
using fixture::Dashes;
using fixture::Lines;
using fixture::Repeat;
using fixture::Stop;

// The heading sets the width of the table: a row has 12 characters for name and maximum, 3 for
// each of up to 15 test cases (numbered 1 to 9, then a to f), a blank, "=" and a total of 3. That
// gives 12 + 45 + 1 + 4 = 62, the length of the dashed line. With line ends the three lines take
// 30 + 60 + 64 = 154 bytes, a sum that the test of the cut report depends on.
const std::string kHead =
    Lines({Blanks(14) + "Pont/teszteset",
           "Feladat:      1. 2. 3. 4. 5. 6. 7. 8. 9. a. b. c. d. e. f.", Dashes(62)});
// The same label in two code pages, because the screen is expected in 852 and the report in 1250.
// Both forms are 15 bytes long. A hex escape in C++ runs on over any following hex digits, so the
// letter after each escape here must not be 0 to 9 or a to f.
const std::string kTotal852 = "\x99sszpontsz\xA0m = ";
const std::string kTotal1250 = "\xD6sszpontsz\xE1m = ";
// Expected once in a report, right after the score table, even when there are no tasks.
const std::string kMessagesHead = Lines({"\xC9rt\xE9kel\xE9si \xFCzenetek:", Repeat("*", 20)});
// Expected once for each task, after its messages, even if the task has no test cases and the line
// of times below it is empty.
const std::string kTimesHead = Lines({"Fut\xE1si id\xF5(mp)/teszteset:"});

// The score table with the given task rows, `maxField` the 3 characters of
// MaxTotal's field, for the screen (852) or the file (1250).
std::string ScoreTable(const std::string& rows, const std::string& maxField,
                       const std::string& scoreTotal, const std::string& totalText) {
  // `rows` must bring its own line ends. The maximum comes padded to 3 characters by the caller,
  // while the total follows its label unpadded, so this line may be shorter or longer than 62. The
  // last, empty string makes the blank line that ends the table.
  return kHead + rows + Lines({Dashes(62)}) +
         Lines({"   Max.(" + maxField + ")" + Blanks(33) + totalText + scoreTotal, ""});
}
// The screen shows the table alone; messages and times are expected in the report only.
std::string Screen(const std::string& rows, const std::string& maxField, const std::string& total) {
  return ScoreTable(rows, maxField, total, kTotal852);
}
// `messages` holds everything after the message heading: for each task its name line, its
// messages, and the heading and line of its times.
std::string Report(const std::string& rows, const std::string& maxField, const std::string& total,
                   const std::string& messages) {
  return ScoreTable(rows, maxField, total, kTotal1250) + kMessagesHead + messages;
}

using Files = std::vector<std::pair<std::string, std::string>>;

// The cases fill this struct by position, so the order of the fields matters. A new field belongs
// at the end and needs a default, or the existing initializers shift or no longer compile.
struct Case {
  std::string name;
  std::optional<std::string> contest;  // verseny.dat; nullopt: none
  Files grades;                        // the grade directory, where summary runs
  std::string screen;
  int exitCode;
  std::optional<std::string> report;  // EREDMENY.TXT afterwards; nullopt: none
  std::optional<std::string> oldReport = std::nullopt;
  std::optional<std::string> var87 = std::nullopt;  // nullopt: unset
  // The command line; a word "@..." starts with the contest directory.
  // nullopt: the contest directory alone.
  std::optional<std::vector<std::string>> args = std::nullopt;
};

// Builds both directories afresh, runs the program inside the grade directory and compares what it
// printed, its exit code and the report it left there.
void RunCase(const Case& c) {
  SCOPED_TRACE(c.name);
  blackbox::TempDir dir;
  fs::path contest = dir / "contest";
  fs::path grades = dir / "grades";
  // The directory is made even when the case has no contest file, so such a case tests a missing
  // file in an existing directory.
  fs::create_directories(contest);
  if (c.contest) blackbox::WriteFile(contest / "verseny.dat", *c.contest);
  fs::create_directories(grades);
  for (const auto& [name, bytes] : c.grades) blackbox::WriteFile(grades / name, bytes);
  // Written before the run, so a case can tell whether the program replaced an earlier report or
  // left it alone.
  if (c.oldReport) blackbox::WriteFile(grades / "EREDMENY.TXT", *c.oldReport);

  blackbox::RunOptions o;
  o.cwd = grades;
  o.args = {contest.string()};
  if (c.args) {
    o.args.clear();
    // An `args` that is set but empty gives a command line with no words, which differs from
    // nullopt. With "@ x" the single word is the contest path followed by " x".
    for (const std::string& a : *c.args) {
      o.args.push_back(a.starts_with("@") ? contest.string() + a.substr(1) : a);
    }
  }
  o.env = {{"87", c.var87}};
  blackbox::RunResult r = blackbox::Run(SUMMARY_PROGRAM, o);

  // Both sides go through the same escaping, so the control and accented bytes of the two code
  // pages are compared in one form.
  EXPECT_EQ(blackbox::Escape(r.out), blackbox::Escape(c.screen));
  EXPECT_EQ(r.exitCode, c.exitCode);
  std::optional<std::string> report = blackbox::ReadFile(grades / "EREDMENY.TXT");
  // This must be an ASSERT: if only one side has a report, it leaves RunCase before the expected
  // value is dereferenced below. It ends this case only, and the caller's loop goes on with the
  // next one.
  ASSERT_EQ(report.has_value(), c.report.has_value());
  if (report) {
    EXPECT_EQ(blackbox::Escape(*report), blackbox::Escape(*c.report));
  }
}

// A contest of one task with one test case and one criterion of `points`.
std::string OneCell(const std::string& name, const std::string& points) {
  // The lines are the task count, the name, the time limit, the number of test cases, the number
  // of criteria and the row of points.
  return Lines({"1", name, "1", "1", "1", points});
}

const std::string kNoTasksScreen = Screen("", "  0", "0");
const std::string kNoTasksReport = Report("", "  0", "0", "");

// Runs that end normally with exit code 0. A cell is the result times the points, and a time is
// the tick count divided by 18.2, to two decimals: 36 ticks give 1.98 and 91 give 5.00.
TEST(Summary, Reports) {
  // Points 5 5 and 7 7 make a maximum of 24. Results 1 0 and 1 1 turn them into 5 + 0 + 7 + 7 =
  // 19. A task has one row per criterion, and its total stands only at the end of the last, after
  // 46 blanks less 3 for each test case.
  const std::string abcRows =
      Lines({"     ABC(24)  5  0", Blanks(12) + "  7  7" + Blanks(40) + "= 19"});
  // Messages come test case first, criterion second, while the results above them come one row per
  // criterion. So 2.1 belongs to the second value of the first result row, the 0.
  const std::string abcMessages = Lines(
      {" 1.1 HELYES", " 1.2 HELYES", " 2.1 HIBA: Id\xF5limit t\xFAll\xE9p\xE9s", " 2.2 HELYES"});
  // Three values are needed per row, so the first row takes 1 1 from one line and 2 from the next,
  // whose rest is dropped. The results 1 1 1 and 0 3 1 give 1 + 1 + 2 + 0 + 6 + 4 = 14, more than
  // the maximum of 12, because a result of 3 triples its points.
  const std::string pelda =
      Lines({"   PELDA(12)  1  1  2", Blanks(12) + "  0  6  4" + Blanks(37) + "= 14"});
  // Without criteria a task still gets one row, with its total but no cells.
  const std::string nocrit = Lines({"  NOCRIT( 0)" + Blanks(37) + "=  0"});
  // The name line in the report is filled with dashes to 60 characters. These two names sit at
  // that edge: 60 bytes get no dash, 59 get one. In the table both overflow the 8 characters for a
  // name and push the row to the right.
  const std::string name60 = Repeat("ABCDEFGHIJ", 6);
  const std::string name59 = name60.substr(1);
  // With ".GRD" the name would pass 255 bytes: the file name keeps ".G".
  const std::string name253 = Repeat("n", 253);
  // 255 criteria make 255 rows: the first with the name, 253 of 12 blanks, and the last with the
  // total.
  const std::string wideRows = Lines({"    WIDE( 0)"}) + Repeat(Lines({Blanks(12)}), 253) +
                               Lines({Blanks(12) + Blanks(46) + "=  0"});

  // Times are 6 wide and have no separator, so 100.00 and 999.95 touch and 1000.00 takes 7
  // characters; a negative count prints as a dash. In the file that ends early, each missing
  // number counts as 0 and each missing message as an empty line, which leaves 5 + 0 + 0 + 0 = 5.
  // The long message is 5 + 80 bytes: the 5 beyond 80 are dropped and do not spill into the next
  // message. Grade files are found whatever the case of their letters, as ABC.grd and nocrit.grd
  // show.
  const Case cases[] = {
      {"no tasks: only the fixed lines", Lines({"0"}), {}, kNoTasksScreen, 0, kNoTasksReport},
      {"an earlier report is replaced",
       Lines({"0"}),
       {},
       kNoTasksScreen,
       0,
       kNoTasksReport,
       "an old report that is longer than the new one ....................................."
       "...................................................................................."},
      {"two test cases, two criteria; grade file found as .grd",
       Lines({"1", "ABC", "1.5", "2", "2", "5 5", "7 7"}),
       {{"ABC.grd", Lines({"  1  0", "  1  1"}) + abcMessages + Lines({"36 120 "})}},
       Screen(abcRows, " 24", "19"),
       0,
       Report(abcRows, " 24", "19",
              Lines({"ABC" + Dashes(57)}) + abcMessages + kTimesHead + Lines({"  1.98  6.59"}))},
      {"two tasks; a result of 3; a row over two lines; no criteria",
       Lines({"2", "PELDA", "1.5", "3", "2", "1 1", "2 rest of line skipped", "2 2 4", "NOCRIT",
              "2", "3", "0"}),
       {{"PELDA.GRD", Lines({"  1  1  1", "  0  3  1", " 1.1 HELYES", " 1.2 ", " 2.1 HELYES",
                             " 2.2 HELYES", " 3.1 HELYES", " 3.2 HELYES", "0 1 91 "})},
        {"nocrit.grd", Lines({"-1 18 999 "})}},
       Screen(pelda + nocrit, " 12", "14"),
       0,
       Report(pelda + nocrit, " 12", "14",
              Lines({"PELDA" + Dashes(55), " 1.1 HELYES", " 1.2 ", " 2.1 HELYES", " 2.2 HELYES",
                     " 3.1 HELYES", " 3.2 HELYES"}) +
                  kTimesHead + Lines({"  0.00  0.05  5.00", "NOCRIT" + Dashes(54)}) + kTimesHead +
                  Lines({"     -  0.99 54.89"}))},
      {"times line fields",
       Lines({"1", "TIMES", "1", "10", "0"}),
       {{"TIMES.GRD", Lines({"-1 0 1 18 91 999 1819 1820 18199 18200 "})}},
       Screen(Lines({"   TIMES( 0)" + Blanks(16) + "=  0"}), "  0", "0"),
       0,
       Report(Lines({"   TIMES( 0)" + Blanks(16) + "=  0"}), "  0", "0",
              Lines({"TIMES" + Dashes(55)}) + kTimesHead +
                  Lines({"     -  0.00  0.05  0.99  5.00 54.89 99.95100.00999.951000.00"}))},
      {"15 test cases, names of 60 and 59 bytes, a maximum of 105",
       Lines({"2", name60, "1", "15", "1", Repeat("7 ", 15), name59, "1", "0", "0"}),
       {{name60 + ".GRD",
         Lines({Repeat("  1", 15), " 1.1 a", " 2.1 b", " 3.1 c", " 4.1 d", " 5.1 e", " 6.1 f",
                " 7.1 g", " 8.1 h", " 9.1 i", "10.1 j", "11.1 k", "12.1 l", "13.1 m", "14.1 n",
                "15.1 o", Repeat("1 ", 15)})},
        {name59 + ".GRD", Lines({""})}},
       Screen(Lines({name60 + "(105)" + Repeat("  7", 15) + " =105",
                     name59 + "( 0)" + Blanks(46) + "=  0"}),
              "105", "105"),
       0,
       Report(
           Lines({name60 + "(105)" + Repeat("  7", 15) + " =105",
                  name59 + "( 0)" + Blanks(46) + "=  0"}),
           "105", "105",
           Lines({name60, " 1.1 a", " 2.1 b", " 3.1 c", " 4.1 d", " 5.1 e", " 6.1 f", " 7.1 g",
                  " 8.1 h", " 9.1 i", "10.1 j", "11.1 k", "12.1 l", "13.1 m", "14.1 n", "15.1 o"}) +
               kTimesHead + Lines({Repeat("  0.05", 15), name59 + "-"}) + kTimesHead +
               Lines({""}))},
      {"no test cases with 255 criteria: one line each, whatever it holds",
       Lines({"1", "WIDE", "1", "0", "255"}) + Repeat(Lines({"junk $$ 1,5"}), 255),
       {{"WIDE.GRD", Repeat(Lines({"garbage x"}), 255) + Lines({""})}},
       Screen(wideRows, "  0", "0"),
       0,
       Report(wideRows, "  0", "0", Lines({"WIDE" + Dashes(56)}) + kTimesHead + Lines({""}))},
      {"grade file that ends early: zeros and empty lines",
       Lines({"1", "ABC", "1.5", "2", "2", "5 5", "7 7"}),
       {{"ABC.GRD", "  1"}},
       Screen(Lines({"     ABC(24)  5  0", Blanks(12) + "  0  0" + Blanks(40) + "=  5"}), " 24",
              "5"),
       0,
       Report(Lines({"     ABC(24)  5  0", Blanks(12) + "  0  0" + Blanks(40) + "=  5"}), " 24",
              "5",
              Lines({"ABC" + Dashes(57), "", "", "", ""}) + kTimesHead + Lines({"  0.00  0.00"}))},
      {"a message line of 85 bytes keeps its first 80",
       Lines({"1", "LONG", "1", "1", "2", "1", "1"}),
       {{"LONG.GRD",
         Lines({"  1", "  1", " 1.1 " + Repeat("0123456789", 8), " 1.2 HELYES", "7 "})}},
       Screen(Lines({"    LONG( 2)  1", Blanks(12) + "  1" + Blanks(43) + "=  2"}), "  2", "2"),
       0,
       Report(Lines({"    LONG( 2)  1", Blanks(12) + "  1" + Blanks(43) + "=  2"}), "  2", "2",
              Lines({"LONG" + Dashes(56), " 1.1 " + Repeat("0123456789", 7) + "01234",
                     " 1.2 HELYES"}) +
                  kTimesHead + Lines({"  0.38"}))},
      {"tick counts at the ends of 32 bits: the largest written whole, the smallest no time",
       Lines({"1", "EDGE", "1", "2", "0"}),
       {{"EDGE.GRD", Lines({"2147483647 -2147483648 "})}},
       Screen(Lines({"    EDGE( 0)" + Blanks(40) + "=  0"}), "  0", "0"),
       0,
       Report(Lines({"    EDGE( 0)" + Blanks(40) + "=  0"}), "  0", "0",
              Lines({"EDGE" + Dashes(56)}) + kTimesHead + Lines({"117993606.98     -"}))},
      {"a name of 253 bytes: the grade file name is cut at 255 bytes",
       Lines({"1", name253, "1", "1", "1", "3"}),
       {{name253 + ".g", Lines({"  1", " 1.1 HELYES", "18 "})}},
       Screen(Lines({name253 + "( 3)  3" + Blanks(43) + "=  3"}), "  3", "3"),
       0,
       Report(Lines({name253 + "( 3)  3" + Blanks(43) + "=  3"}), "  3", "3",
              Lines({name253, " 1.1 HELYES"}) + kTimesHead + Lines({"  0.99"}))},
      {"results of 32768 and 65535 on 0 points: in range, each weighs 0",
       Lines({"1", "ZERO", "1", "2", "1", "0 0"}),
       {{"ZERO.GRD", Lines({"32768 65535", " 1.1 ", " 2.1 ", "5 9 "})}},
       Screen(Lines({"    ZERO( 0)  0  0" + Blanks(40) + "=  0"}), "  0", "0"),
       0,
       Report(
           Lines({"    ZERO( 0)  0  0" + Blanks(40) + "=  0"}), "  0", "0",
           Lines({"ZERO" + Dashes(56), " 1.1 ", " 2.1 "}) + kTimesHead + Lines({"  0.27  0.49"}))},
      {"a time limit of 1E-50 reads as 0",
       Lines({"1", "TINY", "1E-50", "0", "0"}),
       {{"TINY.GRD", Lines({""})}},
       Screen(Lines({"    TINY( 0)" + Blanks(46) + "=  0"}), "  0", "0"),
       0,
       Report(Lines({"    TINY( 0)" + Blanks(46) + "=  0"}), "  0", "0",
              Lines({"TINY" + Dashes(56)}) + kTimesHead + Lines({""}))},
  };
  for (const Case& c : cases) RunCase(c);
}

// A missing grade file ends the run with one line on the screen and exit code 0, so the exit code
// does not tell it from success. No table is printed even when earlier tasks loaded well, and an
// earlier report stays as it was.
TEST(Summary, MissingGradeFile) {
  const std::string task = Lines({"1", "1", "1", "1"});
  const std::string grade = Lines({"  1", " 1.1 HELYES", "5 "});
  // T4 has no grade file either, yet only the third task's line is expected: the run ends at the
  // first file it cannot find.
  const std::string contest = Lines({"4", "T1"}) + task + Lines({"T2"}) + task + Lines({"t3 x"}) +
                              task + Lines({"T4"}) + task;
  // The name appears as the contest file spells it, blank included, followed by upper-case .GRD
  // and text in code page 852.
  const std::string line = "t3 x.GRD \xA0llom\xA0ny nem tal\xA0lhat\xA2!\r\n";
  const Case cases[] = {
      {"third of four missing: old report kept",
       contest,
       {{"T1.GRD", grade}, {"t2.grd", grade}},
       line,
       0,
       "old report\r\n",
       "old report\r\n"},
      {"third of four missing: no report made",
       contest,
       {{"T1.GRD", grade}, {"T2.GRD", grade}},
       line,
       0,
       std::nullopt},
      {"a name of 255 bytes: the line is not cut",
       OneCell(Repeat("N", 255), "1"),
       {},
       Repeat("N", 255) + ".GRD \xA0llom\xA0ny nem tal\xA0lhat\xA2!\r\n",
       0,
       std::nullopt},
      {"first missing: later files are not read",
       OneCell("A B", "1"),
       {},
       "A B.GRD \xA0llom\xA0ny nem tal\xA0lhat\xA2!\r\n",
       0,
       std::nullopt},
  };
  for (const Case& c : cases) RunCase(c);
}

// Each case stops before any output but the stop message. The code gives the kind of failure: 2
// for a missing file, 106 for text that is not a number, 201 for a value or index out of range,
// 205 for a real number too large and 215 for a sum beyond 32767. The second argument of Stop
// differs with the step that failed, so a case also checks where loading ended.
TEST(Summary, StopsWhileLoading) {
  // One value more than the 15 test cases that fit.
  const std::string row16 = Repeat("1 ", 16);
  // A result of 40 passes its own range test; on 1000 points the product of 40000 is what stops
  // the run.
  const std::string grade40 = Lines({" 40", " 1.1 ", "1 "});
  // Limits are met on use, not when a count is read: counts up to 255 load, and the sixth task,
  // sixteenth value or seventh row stops the run. A value is parsed before its place is checked,
  // so a malformed sixteenth one gives 106, not 201. The maxima are summed over tasks: three of
  // 20000 make 60000 and fit, a fourth makes 80000 and does not. The score of 3 * 10000 + 1 *
  // 10000 = 40000 fails in the sum, since each product fits. In "  1100" the results 1 and 100
  // read as one number, so the second read meets "1.1" on the next line.
  const Case cases[] = {
      {"no verseny.dat", std::nullopt, {}, Stop(2, "0041:0001"), 2, std::nullopt},
      {"task count not a number", Lines({"x"}), {}, Stop(106, "0041:0002"), 106, std::nullopt},
      {"task count -1", Lines({"-1"}), {}, Stop(201, "0041:0003"), 201, std::nullopt},
      {"task count 65536", Lines({"65536"}), {}, Stop(201, "0041:0003"), 201, std::nullopt},
      {"six tasks: the sixth stops before it is read",
       Lines({"6"}) + Repeat(Lines({"T", "1", "1", "1", "1"}), 5) + Lines({"T6", "x", "y", "z"}),
       {},
       Stop(201, "0041:0005"),
       201,
       std::nullopt},
      {"task count 65535 on a short file",
       Lines({"65535", "T", "1", "1", "1", "1"}),
       {},
       Stop(201, "0041:0005"),
       201,
       std::nullopt},
      {"maxima beyond 65535 at the fourth task",
       Lines({"5"}) + Repeat(Lines({"T", "1", "1", "1", "20000"}), 5),
       {},
       Stop(201, "0041:0016"),
       201,
       std::nullopt},
      {"negative task maximum",
       OneCell("NEG", "-5"),
       {{"NEG.GRD", grade40}},
       Stop(201, "0041:0016"),
       201,
       std::nullopt},
      {"time limit 1E39",
       Lines({"1", "BIG", "1E39", "0", "0"}),
       {},
       Stop(205, "0041:0009"),
       205,
       std::nullopt},
      {"time limit not a number",
       Lines({"1", "BAD", "1E", "0", "0"}),
       {},
       Stop(106, "0041:0008"),
       106,
       std::nullopt},
      {"test count 256",
       Lines({"1", "T", "1", "256", "0"}),
       {},
       Stop(201, "0041:000C"),
       201,
       std::nullopt},
      {"criterion count 256",
       Lines({"1", "T", "1", "0", "256"}),
       {},
       Stop(201, "0041:000F"),
       201,
       std::nullopt},
      {"test count 16: the sixteenth value",
       Lines({"1", "T", "1", "16", "1", row16}),
       {},
       Stop(201, "0041:0013"),
       201,
       std::nullopt},
      {"test count 16: a malformed sixteenth value is 106 first",
       Lines({"1", "T", "1", "16", "1", Repeat("1 ", 15) + "1x"}),
       {},
       Stop(106, "0041:0011"),
       106,
       std::nullopt},
      {"criterion count 7: the first value of row 7",
       Lines({"1", "T", "1", "1", "7", "1", "1", "1", "1", "1", "1", "1"}),
       {},
       Stop(201, "0041:0013"),
       201,
       std::nullopt},
      {"points 32768", OneCell("T", "32768"), {}, Stop(201, "0041:0012"), 201, std::nullopt},
      {"points -32769", OneCell("T", "-32769"), {}, Stop(201, "0041:0012"), 201, std::nullopt},
      {"task maximum beyond 32767",
       Lines({"1", "T", "1", "2", "1", "20000 20000"}),
       {},
       Stop(215, "0041:0014"),
       215,
       std::nullopt},
      {"result 40 on 1000 points",
       OneCell("T", "1000"),
       {{"T.GRD", grade40}},
       Stop(201, "0041:001B"),
       201,
       std::nullopt},
      // A result takes 0..65535: beyond 32767 it passes its own range test and
      // the product with 1 point is what leaves 16 bits.
      {"result 32768 on 1 point: the product stops, not the result's range",
       OneCell("T", "1"),
       {{"T.GRD", Lines({"32768", " 1.1 ", "1 "})}},
       Stop(201, "0041:001B"),
       201,
       std::nullopt},
      {"result 65535 on 1 point: the product stops, not the result's range",
       OneCell("T", "1"),
       {{"T.GRD", Lines({"65535", " 1.1 ", "1 "})}},
       Stop(201, "0041:001B"),
       201,
       std::nullopt},
      {"negative result",
       OneCell("T", "1"),
       {{"T.GRD", Lines({" -1", " 1.1 ", "1 "})}},
       Stop(201, "0041:001A"),
       201,
       std::nullopt},
      {"result 65536",
       OneCell("T", "0"),
       {{"T.GRD", Lines({"65536", " 1.1 ", "1 "})}},
       Stop(201, "0041:001A"),
       201,
       std::nullopt},
      {"result not a number",
       OneCell("T", "1"),
       {{"T.GRD", Lines({"1.", " 1.1 ", "1 "})}},
       Stop(106, "0041:0019"),
       106,
       std::nullopt},
      {"a result of 100 or more merges with the one before it",
       Lines({"1", "T", "1", "2", "1", "1 1"}),
       {{"T.GRD", Lines({"  1100", " 1.1 ", " 2.1 ", "1 1 "})}},
       Stop(106, "0041:0019"),
       106,
       std::nullopt},
      {"task score beyond 32767",
       Lines({"1", "T", "1", "2", "1", "10000 10000"}),
       {{"T.GRD", Lines({"  3  1", " 1.1 ", " 2.1 ", "1 1 "})}},
       Stop(215, "0041:001D"),
       215,
       std::nullopt},
      {"test count 16 without criteria: the sixteenth time",
       Lines({"1", "T", "1", "16", "0"}),
       {{"T.GRD", Lines({row16})}},
       Stop(201, "0041:0023"),
       201,
       std::nullopt},
      {"test count 16 without criteria: a malformed sixteenth time is 106 first",
       Lines({"1", "T", "1", "16", "0"}),
       {{"T.GRD", Lines({Repeat("1 ", 15) + "1x"})}},
       Stop(106, "0041:0022"),
       106,
       std::nullopt},
      {"a time not a number",
       Lines({"1", "T", "1", "1", "0"}),
       {{"T.GRD", Lines({"9x"})}},
       Stop(106, "0041:0022"),
       106,
       std::nullopt},
  };
  // Taken by value because the loop sets the report fields of its own copy, overriding the nullopt
  // given in the table.
  for (Case c : cases) {
    c.oldReport = "kept";  // a stop while loading leaves an earlier report alone
    c.report = "kept";
    RunCase(c);
  }
}

// Here the stop comes while the table is being written, so part of the output already exists and
// the earlier report is already gone.
TEST(Summary, ScoreTotalBelowZeroStopsTheReport) {
  // Task B's score of -5 takes ScoreTotal below 0 before B's row is written.
  const std::string contest = Lines({"2", "A", "1", "1", "1", "10", "B", "1", "1", "1", "-5"});
  // This row is 62 characters and a line end, so 154 + 64 = 218 bytes were written. Only one whole
  // block of 128 fits in that, and the other 90 bytes are missing from the file though the screen
  // shows them.
  const std::string rowA = Lines({"       A(10)  0" + Blanks(43) + "=  0"});
  // The file keeps only its whole 128-byte blocks: 154 bytes of the heading
  // and 64 of A's row were written.
  const Case c{"score total below 0",
               contest,
               {{"A.GRD", Lines({"  0", " 1.1 ", "1 "})}, {"B.GRD", Lines({"  1", " 1.1 ", "1 "})}},
               kHead + rowA + Stop(201, "0042:0005"),
               201,
               (kHead + rowA).substr(0, 128),
               "an older report"};
  RunCase(c);
}

TEST(Summary, ContestDirectoryIsParameterOne) {
  // The words of the command line are split at blanks, so a directory with a
  // blank names its part before the blank; an empty word is no parameter.
  std::vector<Case> cases = {
      {"a blank splits the directory", Lines({"0"}), {}, kNoTasksScreen, 0, kNoTasksReport},
      {"an empty word and a second parameter", Lines({"0"}), {}, kNoTasksScreen, 0, kNoTasksReport},
  };
  // Becomes one word, the contest path followed by " x". The run succeeds only if the part before
  // the blank is taken as the directory.
  cases[0].args = std::vector<std::string>{"@ x"};
  // The empty word is passed over, so the contest path counts as the first parameter and "ignored"
  // as the second.
  cases[1].args = std::vector<std::string>{"", "@", "ignored"};
  // Without a parameter the contest file is looked up in the root directory.
  if (!fs::exists("/verseny.dat")) {
    // Skipped on a machine that has this file in its root directory, since the run would then find
    // a contest and not stop.
    Case none{"no parameter", Lines({"0"}), {}, Stop(2, "0041:0001"), 2, std::nullopt};
    // An empty list, not nullopt, which would make RunCase pass the contest directory.
    none.args = std::vector<std::string>{};
    cases.push_back(none);
  }
  for (const Case& c : cases) RunCase(c);
}

// With the variable 87 set to N, no or an empty value, the program refuses to run; with y or Yes
// it goes on, as it does in the other tests, which leave it unset.
TEST(Summary, CoprocessorVariable) {
  const std::string none = "Numeric co-processor required\r\n";
  // The contest is valid and has no tasks, so the variable alone decides the outcome. The last
  // three values are the expected report, the earlier report and the variable. The case with "old"
  // twice shows that a refused run leaves an earlier report untouched.
  const Case cases[] = {
      {"87=N", Lines({"0"}), {}, none, 255, std::nullopt, std::nullopt, "N"},
      {"87 empty", Lines({"0"}), {}, none, 255, std::nullopt, std::nullopt, ""},
      {"87=no", Lines({"0"}), {}, none, 255, "old", "old", "no"},
      {"87=y", Lines({"0"}), {}, kNoTasksScreen, 0, kNoTasksReport, std::nullopt, "y"},
      {"87=Yes", Lines({"0"}), {}, kNoTasksScreen, 0, kNoTasksReport, std::nullopt, "Yes"},
  };
  for (const Case& c : cases) RunCase(c);
}

}  // namespace
