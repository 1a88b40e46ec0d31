// summary under faults of the disk and the file system, and a user break:
// exit code, screen bytes and the report file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "faults.h"

namespace {

namespace fs = std::filesystem;
using faults::Contest;
using fixture::Lines;
using fixture::MakeDirectory;
using fixture::Repeat;
using fixture::Replace;
using fixture::Stop;

const std::string kMissingGrade = "PELDA.GRD \xA0llom\xA0ny nem tal\xA0lhat\xA2!\r\n";  // 852
const std::string kOldReport = "an earlier report\r\n";

// The score table of the solved contest, with "Összpontszám" in the code
// page of its output.
std::string ScoreTable(const std::string& total) {
  return Lines({std::string(14, ' ') + "Pont/teszteset",
                "Feladat:      1. 2. 3. 4. 5. 6. 7. 8. 9. a. b. c. d. e. f.", Repeat("-", 62),
                "   PELDA( 4)  1  1",
                std::string(12, ' ') + "  1  1" + std::string(40, ' ') + "=  4", Repeat("-", 62),
                "   Max.(  4)" + std::string(33, ' ') + total + "4", ""});
}
const std::string kScreen = ScoreTable("\x99sszpontsz\xA0m = ");

using Case = faults::FaultCase;

class SummaryFault : public ::testing::TestWithParam<Case> {};

TEST_P(SummaryFault, ExitScreenAndReport) {
  Contest contest;
  ASSERT_EQ(contest.Check().exitCode, 0);
  ASSERT_EQ(contest.Entry("PELDA.grd"), faults::kSolvedGrade);
  faults::RunFaultCase(GetParam(), contest, &Contest::Summarize, "EREDMENY.TXT");
}

// Lines 1 and 2 of the table are 30 + 60 bytes; the rule of line 3 fills
// the first block, so its file step stops before its screen copy.
INSTANTIATE_TEST_SUITE_P(
    Disk, SummaryFault,
    ::testing::Values(Case{
        .name = "ReportOnFullDisk",
        .setup = [](Contest& c) { fs::create_symlink("/dev/full", c.entry / "EREDMENY.TXT"); },
        .out = kScreen.substr(0, 90) + Stop(101, "0042:0004"),
        .exitCode = 101}),
    [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    Permissions, SummaryFault,
    ::testing::Values(
        Case{.name = "ReadOnlyContestantDirectory",
             .setup = [](Contest& c) { fs::permissions(c.entry, fs::perms(0555)); },
             .unprivileged = true,
             .out = Stop(5, "0042:0001"),
             .exitCode = 5},
        // An earlier report stays when a grade file cannot be read.
        Case{.name = "UnreadableGradeFile",
             .setup =
                 [](Contest& c) {
                   blackbox::WriteFile(c.entry / "EREDMENY.TXT", kOldReport);
                   fs::permissions(c.entry / "PELDA.grd", fs::perms::none);
                 },
             .unprivileged = true,
             .out = kMissingGrade,
             .left = kOldReport},
        Case{.name = "UnreadableContestFile",
             .setup = [](Contest& c) { fs::permissions(c.dir / "verseny.dat", fs::perms::none); },
             .unprivileged = true,
             .out = Stop(5, "0041:0001"),
             .exitCode = 5}),
    [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    FileSystem, SummaryFault,
    ::testing::Values(
        Case{
            .name = "MissingContestFile",
            .setup = [](Contest& c) { fs::rename(c.dir / "verseny.dat", c.entry / "verseny.dat"); },
            .out = Stop(2, "0041:0001"),
            .exitCode = 2},
        Case{.name = "ContestFileIsADirectory",
             .setup = [](Contest& c) { MakeDirectory(c.dir / "verseny.dat"); },
             .out = Stop(5, "0041:0001"),
             .exitCode = 5},
        Case{.name = "GradeFileIsADirectory",
             .setup = [](Contest& c) { MakeDirectory(c.entry / "PELDA.grd"); },
             .out = kMissingGrade},
        Case{.name = "ReportIsADirectory",
             .setup = [](Contest& c) { MakeDirectory(c.entry / "EREDMENY.TXT"); },
             .out = Stop(5, "0042:0001"),
             .exitCode = 5},
        Case{.name = "EmptyContestFile",
             .setup = [](Contest& c) { Replace(c.dir / "verseny.dat", ""); },
             .out = Lines({std::string(14, ' ') + "Pont/teszteset",
                           "Feladat:      1. 2. 3. 4. 5. 6. 7. 8. 9. a. b. c. d. e. f.",
                           Repeat("-", 62), Repeat("-", 62),
                           "   Max.(  0)" + std::string(33, ' ') + "\x99sszpontsz\xA0m = 0", ""}),
             .left = Lines({std::string(14, ' ') + "Pont/teszteset",
                            "Feladat:      1. 2. 3. 4. 5. 6. 7. 8. 9. a. b. c. d. e. f.",
                            Repeat("-", 62), Repeat("-", 62),
                            "   Max.(  0)" + std::string(33, ' ') + "\xD6sszpontsz\xE1m = 0", "",
                            "\xC9rt\xE9kel\xE9si \xFCzenetek:", Repeat("*", 20)})}),
    [](const auto& info) { return info.param.name; });

// One descriptor beside the standard ones is enough: each file is closed
// before the next is opened, the directory scan for the grade file's
// spelling included. The report is the same as without a limit.
TEST(SummaryFaults, OneDescriptorIsEnough) {
  Contest contest;
  ASSERT_EQ(contest.Check().exitCode, 0);
  blackbox::RunResult free = contest.Summarize();
  EXPECT_EQ(free.exitCode, 0);
  EXPECT_EQ(blackbox::Escape(free.out), blackbox::Escape(kScreen));
  std::optional<std::string> report = contest.Entry("EREDMENY.TXT");
  ASSERT_TRUE(report.has_value());
  fs::remove(contest.entry / "EREDMENY.TXT");

  blackbox::RunOptions o;
  o.maxOpenFiles = 4;
  blackbox::RunResult limited = contest.Summarize(o);
  EXPECT_EQ(limited.exitCode, 0);
  EXPECT_EQ(limited.out, free.out);
  EXPECT_EQ(contest.Entry("EREDMENY.TXT"), report);
}

TEST(SummaryFaults, MissingContestDirectoryIs3) {
  Contest contest;
  ASSERT_EQ(contest.Check().exitCode, 0);
  blackbox::RunOptions o;
  o.cwd = contest.entry;
  o.args = {(contest.dir / "no-such-directory").string()};
  o.env = {{"87", std::nullopt}};
  blackbox::RunResult r = blackbox::Run(SUMMARY_PROGRAM, o);
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_EQ(r.out, Stop(3, "0041:0001"));
  EXPECT_FALSE(contest.Entry("EREDMENY.TXT").has_value());
}

// A contest file of one Ctrl-Z holds no task, like an empty one.
TEST(SummaryFaults, ContestFileOfCtrlZ) {
  Contest contest;
  blackbox::WriteFile(contest.dir / "verseny.dat", "");
  blackbox::RunResult empty = contest.Summarize();
  std::optional<std::string> emptyReport = contest.Entry("EREDMENY.TXT");
  blackbox::WriteFile(contest.dir / "verseny.dat",
                      "\x1A"
                      "3\r\n");
  blackbox::RunResult ctrlZ = contest.Summarize();
  EXPECT_EQ(ctrlZ.exitCode, 0);
  EXPECT_EQ(ctrlZ.out, empty.out);
  EXPECT_EQ(contest.Entry("EREDMENY.TXT"), emptyReport);
  EXPECT_NE(ctrlZ.out.find("Max.(  0)"), std::string::npos);
}

TEST(SummaryUserBreak, EndsAtOnceWith255AndNoMessage) {
  Contest contest;
  // A contest file that never opens: a named pipe with no writer.
  fs::remove(contest.dir / "verseny.dat");
  ASSERT_EQ(mkfifo((contest.dir / "verseny.dat").c_str(), 0644), 0);
  blackbox::WriteFile(contest.entry / "EREDMENY.TXT", kOldReport);
  blackbox::RunOptions o;
  o.interruptAfterMs = 200;
  blackbox::RunResult r = contest.Summarize(o);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exitCode, 255);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(contest.Entry("EREDMENY.TXT"), kOldReport);
}

}  // namespace
