// The built checker, installed in a contest directory and run in a
// contestant's directory below it: screen, exit code and grade file.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "blackbox.h"
#include "fixture.h"

namespace {

namespace fs = std::filesystem;
using fixture::Le32;
using fixture::Lines;
using fixture::Repeat;
using fixture::Stop;
using fixture::TimeFile;
using Files = std::map<std::string, std::string>;

// ---- Fixture builders -------------------------------------------------------

// One entry of verseny.dat: name, limit, T, C and the points rows as given.
std::string Entry(const std::string& name, const std::string& limit, const std::string& tests,
                  const std::string& criteria, const std::vector<std::string>& rows) {
  std::vector<std::string> lines{name, limit, tests, criteria};
  lines.insert(lines.end(), rows.begin(), rows.end());
  return Lines(lines);
}

std::string Contest(const std::string& count, const std::vector<std::string>& entries) {
  std::string s = count + "\r\n";
  for (const std::string& e : entries) s += e;
  return s;
}

// Texts of the system, code page 1250 unless noted.
const std::string kNoExe = "HIBA: nincs EXE \xE1llom\xE1ny!";
const std::string kTimeLimit = "HIBA: Id\xF5limit t\xFAll\xE9p\xE9s";
const std::string kNoOutput = "HIBA: Nincs output \xE1llom\xE1ny";
const std::string kTimeFileMsg = "TEST ERROR: Time file not found";
const std::string kInputMsg = "TEST ERROR: Test input not found";
const std::string kReferenceMsg = "TEST ERROR: Test output not found";
const std::string kTimeFileLine = "Testlib error: Time file not found\r\n";
const std::string kInputLine = "Testlib error:Test input not found\r\n";
const std::string kReferenceLine = "Testlib error:Test outpout not found\r\n";
const std::string kOk = "HELYES";
const std::string kWrongProfit = "HIBA: Az haszon hibas";
const std::string kFormat852 = "HIBA: Output form\xA0tum hiba";
const std::string kFormat1250 = "HIBA: Output form\xE1tum hiba";
const std::string kBadPlacement = "HIBA: Hib\xA0s \x81ltet\x82s";        // 852
const std::string kNotOptimal = "HIBA: A megold\xA0s nem optim\xA0lis";  // 852

// ---- Cases -------------------------------------------------------------------

struct Case {
  std::string name;
  Files contest;     // beside the checker
  Files contestant;  // in the directory it runs in
  std::string out;
  int exitCode = 0;
  std::optional<std::string> grade;  // nullopt: no grade file
  std::string installAs = "PELDA";
  std::string gradeName = "PELDA.grd";
  bool runInContestDir = false;  // the contestant's directory is the checker's own
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Checker : public ::testing::TestWithParam<Case> {};

TEST_P(Checker, ScreenExitCodeAndGradeFile) {
  const Case& c = GetParam();
  blackbox::TempDir contest;
  const fs::path program = contest / c.installAs;
  blackbox::Install(CHECKER_PROGRAM, program);
  for (const auto& [name, bytes] : c.contest) blackbox::WriteFile(contest / name, bytes);
  const fs::path here = c.runInContestDir ? contest.path() : contest / "entry";
  fs::create_directories(here);
  for (const auto& [name, bytes] : c.contestant) blackbox::WriteFile(here / name, bytes);

  blackbox::RunResult r = blackbox::Run(program, {.cwd = here});
  EXPECT_EQ(r.exitCode, c.exitCode) << blackbox::Escape(r.out);
  EXPECT_EQ(blackbox::Escape(r.out), blackbox::Escape(c.out));
  std::optional<std::string> grade = blackbox::ReadFile(here / c.gradeName);
  ASSERT_EQ(grade.has_value(), c.grade.has_value());
  if (grade) {
    EXPECT_EQ(blackbox::Escape(*grade), blackbox::Escape(*c.grade));
  }
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

// A task PELDA with `tests` test cases and `criteria` criteria, 1 point each.
std::string OneTask(int tests, int criteria, const std::string& limit = "1") {
  std::string row;
  for (int t = 1; t <= tests; ++t) row += t > 1 ? " 1" : "1";
  return Contest("1", {Entry("PELDA", limit, std::to_string(tests), std::to_string(criteria),
                             std::vector<std::string>(static_cast<std::size_t>(criteria), row))});
}

// ---- Start-up and the contest file ---------------------------------------

const Files kExe = {{"PELDA.exe", "MZ"}};

Files With(Files a, const Files& b) {
  for (const auto& [k, v] : b) a[k] = v;
  return a;
}

// A test-case number in its field of 2.
std::string Label(int t) {
  std::string s = std::to_string(t);
  return s.size() < 2 ? " " + s : s;
}

// Grade file of a task whose test cases all lack their time files.
std::string NoTimeFiles(int tests, int criteria) {
  std::string g;
  for (int c = 1; c <= criteria; ++c) {
    for (int t = 1; t <= tests; ++t) g += "  0";
    g += "\r\n";
  }
  for (int t = 1; t <= tests; ++t) {
    for (int c = 1; c <= criteria; ++c) {
      g += Label(t) + "." + std::to_string(c) + " " + (c == 1 ? kTimeFileMsg : "") + "\r\n";
    }
  }
  for (int t = 1; t <= tests; ++t) g += criteria > 0 ? "-1 " : "0 ";
  return g + "\r\n";
}

INSTANTIATE_TEST_SUITE_P(
    StartUp, Checker,
    ::testing::Values(
        Case{.name = "NoContestFile",
             .contestant = kExe,
             .out = "verseny.dat file does not exist\r\n",
             .exitCode = 1},
        Case{.name = "NoMatchingEntryGivesEmptyTimeLine",
             .contest = {{"verseny.dat", Contest("1", {Entry("MASIK", "1", "2", "1", {"1 1"})})}},
             .contestant = kExe,
             .grade = "\r\n"},
        Case{.name = "ZeroEntries",
             .contest = {{"verseny.dat", OneTask(2, 1).replace(0, 1, "0")}},
             .contestant = kExe,
             .grade = "\r\n"},
        Case{.name = "NegativeEntryCount",
             .contest = {{"verseny.dat", OneTask(2, 1).replace(0, 1, "-1")}},
             .contestant = kExe,
             .grade = "\r\n"},
        Case{.name = "NameWithTrailingBlankNeverMatches",
             .contest = {{"verseny.dat", Contest("1", {Entry("PELDA ", "1", "1", "1", {"1"})})}},
             .contestant = kExe,
             .grade = "\r\n"},
        // The small-letter name line names every file of the task.
        Case{.name = "SmallLetterNameLineNamesTheFiles",
             .contest = {{"verseny.dat", Contest("1", {Entry("pelda", "1", "1", "1", {"1"})})}},
             .contestant = {{"pelda.exe", "MZ"}},
             .out = kTimeFileLine,
             .grade = Lines({"  0", " 1.1 " + kTimeFileMsg, "-1 "}),
             .gradeName = "pelda.grd"},
        Case{.name = "InstalledWithExtension",
             .contest = {{"verseny.dat", OneTask(1, 1)}},
             .contestant = kExe,
             .out = kTimeFileLine,
             .grade = NoTimeFiles(1, 1),
             .installAs = "pelda.exe"},
        Case{.name = "MissingProgramGradeFile",
             .contest = {{"verseny.dat", OneTask(2, 2)}},
             .grade = Lines({"  0  0", "  0  0", " 1.1 " + kNoExe, " 1.2 ", " 2.1 ", " 2.2 ",
                             "-1 -1 "})},
        Case{.name = "MissingProgramWithoutCriteriaTimesStartAtZero",
             .contest = {{"verseny.dat", OneTask(3, 0)}},
             .grade = Lines({"0 0 0 "})},
        Case{.name = "MissingProgramWithoutEntry",
             .contest = {{"verseny.dat", Contest("0", {})}},
             .grade = "\r\n"},
        // A later entry of the same name replaces the earlier one...
        Case{.name = "LaterDuplicateReplaces",
             .contest = {{"verseny.dat", Contest("2", {Entry("PELDA", "1", "1", "1", {"1"}),
                                                       Entry("PELDA", "1", "2", "1", {"1 1"})})}},
             .contestant = kExe,
             .out = kTimeFileLine + kTimeFileLine,
             .grade = NoTimeFiles(2, 1)},
        // ...but not when the earlier name line held small letters.
        Case{.name = "LaterDuplicateIgnoredAfterMixedCaseMatch",
             .contest = {{"verseny.dat", Contest("2", {Entry("Pelda", "1", "1", "1", {"1"}),
                                                       Entry("PELDA", "1", "2", "1", {"1 1"})})}},
             .contestant = {{"Pelda.exe", "MZ"}},
             .out = kTimeFileLine,
             .grade = NoTimeFiles(1, 1),
             .gradeName = "Pelda.grd"},
        // T = 0 with C = 2: two row lines are skipped whatever they hold; a
        // row of T = 3 on two lines ends with the line of its third value.
        Case{.name = "RowsSkippedAndRunningOverLines",
             .contest = {{"verseny.dat", Contest("3", {Entry("A", "1", "0", "2", {"x y", "$$$"}),
                                                       Entry("B", "1", "3", "1", {"1 1", "2 junk"}),
                                                       Entry("PELDA", "1", "1", "1", {"1"})})}},
             .contestant = kExe,
             .out = kTimeFileLine,
             .grade = NoTimeFiles(1, 1)},
        Case{.name = "MalformedNumberInAnotherEntryStops",
             .contest = {{"verseny.dat", Contest("2", {Entry("PELDA", "1", "1", "1", {"1"}),
                                                       Entry("B", "1", "1", "1", {"1x"})})}},
             .contestant = kExe,
             .out = Stop(106, "0021:0006"),
             .exitCode = 106},
        Case{.name = "TimeLimitTooLargeStops",
             .contest = {{"verseny.dat", OneTask(1, 1, "1E39")}},
             .contestant = kExe,
             .out = Stop(106, "0021:0003"),
             .exitCode = 106},
        Case{.name = "MalformedCountStops",
             .contest = {{"verseny.dat", Contest("1", {Entry("PELDA", "1", "1.5", "1", {"1"})})}},
             .contestant = kExe,
             .out = Stop(106, "0021:0004"),
             .exitCode = 106},
        // Counts are kept in 16 bits: 65537 test cases are 1.
        Case{.name = "CountsWrapToSixteenBits",
             .contest = {{"verseny.dat",
                          Contest("65537", {Entry("PELDA", "1", "65537", "1", {"1"})})}},
             .contestant = kExe,
             .out = kTimeFileLine,
             .grade = NoTimeFiles(1, 1)},
        // Declared counts far beyond the file cost nothing: N = 32767 with
        // one entry whose rows are missing, or whose successor declares
        // 32767 x 32767 points.
        Case{.name = "DeclaredCountsBeyondTheFile",
             .contest = {{"verseny.dat", Contest("32767", {Entry("PELDA", "1", "20", "5", {})})}},
             .contestant = kExe,
             .out = Repeat(kTimeFileLine, 20),
             .grade = NoTimeFiles(20, 5)},
        Case{.name = "OtherEntryDeclaringHugeCountsAtTheEnd",
             .contest = {{"verseny.dat",
                          Contest("32767", {Entry("PELDA", "1", "1", "1", {"1"}),
                                            Entry("B", "1", "32767", "32767", {"1 2"})})}},
             .contestant = kExe,
             .out = kTimeFileLine,
             .grade = NoTimeFiles(1, 1)},
        // A lone LF ends no line: the skip after N passes the whole file,
        // so the only entry read is empty and matches nothing.
        Case{.name = "LineFeedOnlyContestFileMatchesNothing",
             .contest = {{"verseny.dat", "1\nPELDA\n1\n1\n1\n1\n"}},
             .contestant = kExe,
             .grade = "\r\n"}),
    CaseName);

// ---- Test-case preparation -----------------------------------------------

// Items: 1 covers 3 positions up to 5 for 4; 2 covers 2 up to 10 for 3;
// 3 covers none, up to 10, for 7. The optimum takes all three.
const std::string kInput = Lines({"10 3", "3 5 4", "2 10 3", "0 10 7"});
const std::string kReference = Lines({"14"});
const std::string kCorrect = Lines({"14", "3", "1 1", "2 4", "3 10"});

// The four files of test case `suffix`, correct and within any limit.
Files TestCase(char suffix, const std::string& time = TimeFile(10)) {
  const std::string s(1, suffix);
  return {{"PELDA.st" + s, time}, {"PELDA.ki" + s, kCorrect}};
}
Files JuryFiles(char suffix) {
  const std::string s(1, suffix);
  return {{"PELDA.be" + s, kInput}, {"PELDA.ki" + s, kReference}};
}

// Grade file of one test case with two criteria.
std::string Grade(int r1, int r2, const std::string& m1, const std::string& m2,
                  const std::string& time = "10") {
  return Lines({"  " + std::to_string(r1), "  " + std::to_string(r2), " 1.1 " + m1, " 1.2 " + m2,
                time + " "});
}

Case Prepared(const std::string& name, const std::string& limit, Files contestant,
              const std::string& out, const std::optional<std::string>& grade,
              Files jury = JuryFiles('1'), int exitCode = 0) {
  jury["verseny.dat"] = OneTask(1, 2, limit);
  return Case{.name = name,
              .contest = jury,
              .contestant = With(kExe, contestant),
              .out = out,
              .exitCode = exitCode,
              .grade = grade};
}

// Grade file of 15 test cases where only 10 and 15 have their files.
std::string TenAndFifteen() {
  std::string row;
  for (int t = 1; t <= 15; ++t) row += (t == 10 || t == 15) ? "  1" : "  0";
  std::vector<std::string> lines{row, row};
  std::string times;
  for (int t = 1; t <= 15; ++t) {
    const bool present = t == 10 || t == 15;
    const std::string label = Label(t);
    lines.push_back(label + ".1 " + (present ? kOk : kTimeFileMsg));
    lines.push_back(label + ".2 " + (present ? kOk : ""));
    times += present ? "10 " : "-1 ";
  }
  lines.push_back(times);
  return Lines(lines);
}

INSTANTIATE_TEST_SUITE_P(
    Preparation, Checker,
    ::testing::Values(
        Prepared("NinetyOneTicksEqualAFiveSecondLimit", "5", TestCase('1', TimeFile(91)), "",
                 Grade(1, 1, kOk, kOk, "91")),
        Prepared("NinetyTwoTicksExceedIt", "5", TestCase('1', TimeFile(92)), "",
                 Grade(0, 0, kTimeLimit, "", "92")),
        Prepared("NegativeRunFlagRecords999AndStillChecks", "1", TestCase('1', TimeFile(10, -1)),
                 "", Grade(1, 1, kOk, kOk, "999")),
        Prepared("NegativeRunFlagOverTheLimit", "1", TestCase('1', TimeFile(100, -1)), "",
                 Grade(0, 0, kTimeLimit, "", "999")),
        Prepared("NegativeTicksRecordedAndWithinTheLimit", "1", TestCase('1', TimeFile(-5)), "",
                 Grade(1, 1, kOk, kOk, "-5")),
        Prepared("TimeFileBytesAfterEightIgnored", "1", TestCase('1', TimeFile(10) + Le32(12345)),
                 "", Grade(1, 1, kOk, kOk)),
        Prepared("ShortTimeFileStops", "1", TestCase('1', TimeFile(10).substr(0, 7)),
                 Stop(100, "0023:0002"), std::nullopt, JuryFiles('1'), 100),
        Prepared("MissingTimeFile", "1", {{"PELDA.ki1", kCorrect}}, kTimeFileLine,
                 Grade(0, 0, kTimeFileMsg, "", "-1")),
        // The output is missing and so is the test input: only the output's
        // message, and nothing on the screen.
        Prepared("MissingOutputComesFirst", "1", {{"PELDA.st1", TimeFile(10)}}, "",
                 Grade(0, 0, kNoOutput, ""), {{"PELDA.ki1", kReference}}),
        Prepared("MissingTestInput", "1", TestCase('1'), kInputLine, Grade(0, 0, kInputMsg, ""),
                 {{"PELDA.ki1", kReference}}),
        Prepared("MissingReferenceOutput", "1", TestCase('1'), kReferenceLine,
                 Grade(0, 0, kReferenceMsg, ""), {{"PELDA.be1", kInput}}),
        Case{.name = "SuffixesOfTestCasesTenToFifteen",
             .contest = With(With({{"verseny.dat", OneTask(15, 2)}}, JuryFiles('a')),
                             JuryFiles('f')),
             .contestant = With(With(kExe, TestCase('a')), TestCase('f')),
             .out = Repeat(kTimeFileLine, 13),
             .grade = TenAndFifteen()},
        Case{.name = "GradeFileExample",
             .contest = With(With({{"verseny.dat", OneTask(2, 2, "2")}}, JuryFiles('1')),
                             JuryFiles('2')),
             .contestant = With(With(kExe, TestCase('1', TimeFile(36))),
                                TestCase('2', TimeFile(120))),
             .grade = Lines({"  1  0", "  1  0", " 1.1 HELYES", " 1.2 HELYES", " 2.1 " + kTimeLimit,
                             " 2.2 ", "36 120 "})},
        // Run in its own directory, the output and the reference output are
        // one file: the profit agrees and nothing is placed.
        Case{.name = "OutputAndReferenceTheSameFile",
             .contest = With(With({{"verseny.dat", OneTask(1, 2)}}, JuryFiles('1')),
                             With(kExe, {{"PELDA.st1", TimeFile(10)}})),
             .grade = Grade(1, 0, kNotOptimal, ""),
             .runInContestDir = true},
        Case{.name = "NoCriteriaRecordsTimesOnly",
             .contest = With({{"verseny.dat", OneTask(2, 0)}}, JuryFiles('1')),
             .contestant = With(kExe, TestCase('1', TimeFile(7))),
             .out = kTimeFileLine,
             .grade = Lines({"7 0 "})}),
    CaseName);

// ---- The placement check ----------------------------------------------------

Case Placed(const std::string& name, const std::string& output, const std::string& grade,
            const std::string& input = kInput, const std::string& reference = kReference) {
  return Case{
      .name = name,
      .contest = {{"verseny.dat", OneTask(1, 2)}, {"PELDA.be1", input}, {"PELDA.ki1", reference}},
      .contestant = With(kExe, {{"PELDA.st1", TimeFile(10)}, {"PELDA.ki1", output}}),
      .grade = grade};
}

Case PlacedStop(const std::string& name, const std::string& input, const std::string& reference,
                const std::string& site, int error) {
  Case c = Placed(name, kCorrect, "", input, reference);
  c.out = Stop(error, site);
  c.exitCode = error;
  c.grade = std::nullopt;
  return c;
}

const std::string kPlacedProfitWrong = Grade(0, 0, kWrongProfit, "");
const std::string kPlacedFormat = Grade(1, 0, kFormat1250, "");
const std::string kPlacedBad = Grade(1, 0, kBadPlacement, "");
const std::string kPlacedNotOptimal = Grade(1, 0, kNotOptimal, "");
const std::string kPlacedCorrect = Grade(1, 1, kOk, kOk);

INSTANTIATE_TEST_SUITE_P(
    Placement, Checker,
    ::testing::Values(
        // Failure handling, row by row.
        PlacedStop("TestInputUnreadableStops", Lines({"10 x"}), kReference, "0031:0001", 106),
        PlacedStop("ItemLineUnreadableStops", Lines({"10 1", "3 5 4x"}), kReference, "0031:0002",
                   106),
        PlacedStop("ReferenceUnreadableStops", kInput, Lines({"abc"}), "0031:0003", 106),
        Placed("ProfitWrong", Lines({"13", "3", "1 1", "2 4", "3 10"}), kPlacedProfitWrong),
        Placed("ProfitUnreadable", Lines({"12abc", "0"}), kPlacedProfitWrong),
        Placed("PlacementCountUnreadable", Lines({"14", "3x"}), Grade(1, 0, kOk, kFormat852)),
        Placed("PlacementLineUnreadable", Lines({"14", "3", "1 1", "2 z"}),
               Grade(1, 0, kOk, kFormat1250)),
        Placed("ItemNumberZero", Lines({"14", "1", "0 1"}), kPlacedFormat),
        Placed("ItemNumberNegative", Lines({"14", "1", "-1 1"}), kPlacedFormat),
        Placed("ItemNumberPastItemCount", Lines({"14", "1", "4 1"}), kPlacedFormat),
        Placed("StartZero", Lines({"14", "1", "1 0"}), kPlacedFormat),
        Placed("StartNegative", Lines({"14", "1", "1 -5"}), kPlacedFormat),
        Placed("StartPastPositionCount", Lines({"14", "1", "3 11"}), kPlacedFormat),
        Placed("EndAtLastPositionAccepted", Lines({"14", "1", "1 3"}), kPlacedNotOptimal),
        Placed("EndPastLastPosition", Lines({"14", "1", "1 4"}), kPlacedBad),
        Placed("SharedPosition", Lines({"14", "2", "1 1", "2 3"}), kPlacedBad),
        Placed("ProfitSumDiffers", Lines({"14", "2", "1 1", "2 4"}), kPlacedNotOptimal),
        // Item number ItemCount and start PositionCount pass; touching
        // placements are accepted.
        Placed("AllAccepted", kCorrect, kPlacedCorrect),
        // Edge cases.
        Placed("EmptyOutput", "", kPlacedProfitWrong),
        Placed("EmptyOutputOptimumZero", "", kPlacedCorrect, kInput, Lines({"0"})),
        Placed("OnlyTheProfitLine", Lines({"14"}), kPlacedNotOptimal),
        Placed("NoPlacements", Lines({"14", "0"}), kPlacedNotOptimal),
        Placed("NegativePlacementCount", Lines({"14", "-3", "1 1"}), kPlacedNotOptimal),
        Placed("FewerLinesThanDeclared", Lines({"14", "4", "1 1", "2 4", "3 10"}), kPlacedFormat),
        // Length 0 covers nothing, so the item may stand twice anywhere; its
        // profit counts each time.
        Placed("SameItemTwiceCountsTwice", Lines({"14", "2", "3 1", "3 1"}), kPlacedCorrect),
        Placed("TextAfterNumbersAndLinesAfterTheLast",
               Lines({"14 extra", "3 more", "1 1 x", "2", "4 y", "3 10 z", "garbage"}),
               kPlacedCorrect),
        // A lone LF ends no line: the first skip passes everything.
        Placed("LineFeedOnlyOutput", "14\n3\n1 1\n2 4\n3 10\n", kPlacedNotOptimal),
        // Item fields keep their low 8 bits: length 253 is -3, last
        // position 300 is 44, profit 260 is 4.
        Placed("ItemFieldsNarrowToEightBits", Lines({"4", "1", "1 5"}), kPlacedCorrect,
               Lines({"100 1", "253 300 260"}), Lines({"4"}))),
    CaseName);

// ---- Table bounds -------------------------------------------------------------

std::string ManyItems(int32_t declared, int32_t lines, const std::string& last) {
  std::string s = "127 " + std::to_string(declared) + "\r\n";
  for (int32_t i = 1; i < lines; ++i) s += "0 0 0\r\n";
  return s + last;
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, Checker,
    ::testing::Values(
        // Beyond 20 test cases or 5 criteria the first place outside the
        // tables stops the program.
        Case{.name = "TwentyOneTestCasesStopAtStartUp",
             .contest = {{"verseny.dat", OneTask(21, 1)}},
             .contestant = kExe,
             .out = Stop(201, "0021:0009"),
             .exitCode = 201},
        Case{.name = "SixCriteriaStopAtStartUp",
             .contest = {{"verseny.dat", OneTask(1, 6)}},
             .contestant = kExe,
             .out = Stop(201, "0021:0009"),
             .exitCode = 201},
        Case{.name = "TwentyOneTestCasesWithoutCriteriaStopAtTheSuffix",
             .contest = {{"verseny.dat", OneTask(21, 0)}},
             .contestant = kExe,
             .out = Repeat(kTimeFileLine, 20) + Stop(201, "0023:0001"),
             .exitCode = 201},
        // The grade file is created, and its 40 bytes never reach a block.
        Case{.name = "TwentyOneTestCasesWithoutProgramStopInTheGradeFile",
             .contest = {{"verseny.dat", OneTask(21, 0)}},
             .out = Stop(201, "0024:000A"),
             .exitCode = 201,
             .grade = ""},
        // Positions above 100 are graded like the others.
        Placed("LastPositionAbove100", Lines({"5", "1", "1 118"}), kPlacedCorrect,
               Lines({"127 1", "10 127 5"}), Lines({"5"})),
        Placed("OverlapAbove100", Lines({"10", "2", "1 110", "1 118"}), kPlacedBad,
               Lines({"127 1", "10 127 5"}), Lines({"10"})),
        Placed("MoreThan300Items", Lines({"9", "1", "400 1"}), kPlacedCorrect,
               ManyItems(400, 400, "1 1 9\r\n"), Lines({"9"})),
        // Items past the end of the test input are 0 0 0.
        Placed("ItemsPastTheEndAreZero", Lines({"0", "2", "2000000000 1", "1 1"}), kPlacedCorrect,
               Lines({"127 2147483647", "0 0 0"}), Lines({"0"})),
        Placed("ItemPastTheEndCoversNothing", Lines({"0", "1", "2000000000 2"}), kPlacedBad,
               Lines({"127 2147483647", "0 0 0"}), Lines({"0"})),
        // Nothing is kept from one test case to the next: item 2 of the
        // second test input is past its end and reads 0 0 0, not the item 2
        // of the first.
        Case{.name = "ItemsOfTheEarlierTestCaseAreGone",
             .contest = {{"verseny.dat", OneTask(2, 2)},
                         {"PELDA.be1", kInput},
                         {"PELDA.ki1", kReference},
                         {"PELDA.be2", Lines({"10 3", "1 1 1"})},
                         {"PELDA.ki2", Lines({"0"})}},
             .contestant = With(With(kExe, TestCase('1')),
                                {{"PELDA.st2", TimeFile(10)},
                                 {"PELDA.ki2", Lines({"0", "1", "2 1"})}}),
             .grade = Lines({"  1  1", "  1  1", " 1.1 HELYES", " 1.2 HELYES", " 2.1 HELYES",
                             " 2.2 HELYES", "10 10 "})},
        // The end position wraps around in 32 bits: far below the last
        // position, so the placement is accepted and covers nothing.
        Placed("EndPositionWrapsAround", Lines({"3", "1", "1 2147483647"}), kPlacedCorrect,
               Lines({"2147483647 1", "127 5 3"}), Lines({"3"})),
        Placed("HugePlacementCountWithoutLines", Lines({"14", "2147483647"}), kPlacedFormat),
        PlacedStop("ItemLineBeyondTheTableStops", ManyItems(1048577, 1048577, "0 0 0\r\n"),
                   kReference, "0031:0004", 201)),
    CaseName);

}  // namespace
