// The checker under faults of the disk and the file system, hostile sizes
// and a user break: exit code, screen bytes and the grade file.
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

const std::string kTimeFileLine = "Testlib error: Time file not found\r\n";
const std::string kInputLine = "Testlib error:Test input not found\r\n";
const std::string kNoOutput = "HIBA: Nincs output \xE1llom\xE1ny";
const std::string kNoExe = "HIBA: nincs EXE \xE1llom\xE1ny!";

// The grade file when test case t's preparation stored `message`.
std::string GradeWithFailure(int t, const std::string& message, const std::string& time = "10") {
  const bool first = t == 1;
  return Lines({first ? "  0  1" : "  1  0", first ? "  0  1" : "  1  0",
                " 1.1 " + (first ? message : std::string("HELYES")),
                " 1.2 " + std::string(first ? "" : "HELYES"),
                " 2.1 " + (first ? std::string("HELYES") : message),
                " 2.2 " + std::string(first ? "HELYES" : ""),
                (first ? time + " 10 " : "10 " + time + " ")});
}

using Case = faults::FaultCase;

class CheckerFault : public ::testing::TestWithParam<Case> {};

TEST_P(CheckerFault, ExitScreenAndGradeFile) {
  Contest contest;
  faults::RunFaultCase(GetParam(), contest, &Contest::Check, "PELDA.grd");
}

void Chmod(const fs::path& p, fs::perms perms) { fs::permissions(p, perms); }

// Ten test cases without time files: ten screen lines, and a grade file of
// more than one 128-byte block.
void TenTestsWithoutTimeFiles(Contest& c) {
  Replace(c.dir / "verseny.dat",
          Lines({"1", "PELDA", "1", "10", "2", "1 1 1 1 1 1 1 1 1 1", "1 1 1 1 1 1 1 1 1 1"}));
  fs::remove(c.entry / "PELDA.st1");
  fs::remove(c.entry / "PELDA.st2");
}

INSTANTIATE_TEST_SUITE_P(
    Disk, CheckerFault,
    ::testing::Values(
        // The whole grade file fits in one block: the close writes it out.
        Case{.name = "GradeFileOnFullDisk",
             .setup = [](Contest& c) { fs::create_symlink("/dev/full", c.entry / "PELDA.grd"); },
             .out = Stop(101, "0024:0009"),
             .exitCode = 101},
        // The first block fills at the second message line (64 + 38 + 38
        // bytes): that write step stops.
        Case{.name = "LongGradeFileOnFullDisk",
             .setup =
                 [](Contest& c) {
                   TenTestsWithoutTimeFiles(c);
                   fs::create_symlink("/dev/full", c.entry / "PELDA.grd");
                 },
             .out = Repeat(kTimeFileLine, 10) + Stop(101, "0024:0006"),
             .exitCode = 101}),
    [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    Permissions, CheckerFault,
    ::testing::Values(
        Case{.name = "ReadOnlyContestantDirectory",
             .setup = [](Contest& c) { Chmod(c.entry, fs::perms(0555)); },
             .unprivileged = true,
             .out = Stop(5, "0024:0003"),
             .exitCode = 5},
        Case{.name = "UnreadableTestInput",
             .setup = [](Contest& c) { Chmod(c.dir / "PELDA.be1", fs::perms::none); },
             .unprivileged = true,
             .out = kInputLine,
             .left = GradeWithFailure(1, "TEST ERROR: Test input not found")},
        Case{.name = "UnreadableTimeFile",
             .setup = [](Contest& c) { Chmod(c.entry / "PELDA.st2", fs::perms::none); },
             .unprivileged = true,
             .out = kTimeFileLine,
             .left = GradeWithFailure(2, "TEST ERROR: Time file not found", "-1")},
        Case{.name = "UnreadableOutput",
             .setup = [](Contest& c) { Chmod(c.entry / "PELDA.ki1", fs::perms::none); },
             .unprivileged = true,
             .left = GradeWithFailure(1, kNoOutput)},
        // A read-only program can still be tested for presence.
        Case{.name = "ReadOnlyProgramIsPresent",
             .setup = [](Contest& c) { Chmod(c.entry / "PELDA.exe", fs::perms(0444)); },
             .unprivileged = true,
             .left = faults::kSolvedGrade},
        Case{.name = "UnreadableProgram",
             .setup = [](Contest& c) { Chmod(c.entry / "PELDA.exe", fs::perms::none); },
             .unprivileged = true,
             .left = Lines({"  0  0", "  0  0", " 1.1 " + kNoExe, " 1.2 ", " 2.1 ", " 2.2 ",
                            "-1 -1 "})},
        Case{.name = "UnreadableContestFile",
             .setup = [](Contest& c) { Chmod(c.dir / "verseny.dat", fs::perms::none); },
             .unprivileged = true,
             .out = "verseny.dat file does not exist\r\n",
             .exitCode = 1}),
    [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    DirectoriesForFiles, CheckerFault,
    ::testing::Values(Case{.name = "OutputIsADirectory",
                           .setup = [](Contest& c) { MakeDirectory(c.entry / "PELDA.ki1"); },
                           .left = GradeWithFailure(1, kNoOutput)},
                      Case{.name = "TimeFileIsADirectory",
                           .setup = [](Contest& c) { MakeDirectory(c.entry / "PELDA.st1"); },
                           .out = kTimeFileLine,
                           .left = GradeWithFailure(1, "TEST ERROR: Time file not found", "-1")},
                      Case{.name = "TestInputIsADirectory",
                           .setup = [](Contest& c) { MakeDirectory(c.dir / "PELDA.be2"); },
                           .out = kInputLine,
                           .left = GradeWithFailure(2, "TEST ERROR: Test input not found")},
                      Case{.name = "ProgramIsADirectory",
                           .setup = [](Contest& c) { MakeDirectory(c.entry / "PELDA.exe"); },
                           .left = Lines({"  0  0", "  0  0", " 1.1 " + kNoExe, " 1.2 ", " 2.1 ",
                                          " 2.2 ", "-1 -1 "})},
                      Case{.name = "GradeFileIsADirectory",
                           .setup = [](Contest& c) { MakeDirectory(c.entry / "PELDA.grd"); },
                           .out = Stop(5, "0024:0003"),
                           .exitCode = 5},
                      Case{.name = "ContestFileIsADirectory",
                           .setup = [](Contest& c) { MakeDirectory(c.dir / "verseny.dat"); },
                           .out = "verseny.dat file does not exist\r\n",
                           .exitCode = 1}),
    [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    OpenFileLimit, CheckerFault,
    ::testing::Values(
        // Standard input, output and error take three descriptors, the time
        // file a fourth: the output cannot be opened.
        Case{.name = "FourDescriptors",
             .maxOpenFiles = 4,
             .left = Lines({"  0  0", "  0  0", " 1.1 " + kNoOutput, " 1.2 ", " 2.1 " + kNoOutput,
                            " 2.2 ", "10 10 "})},
        // One more: the output opens, the test input does not.
        Case{.name = "FiveDescriptors",
             .maxOpenFiles = 5,
             .out = kInputLine + kInputLine,
             .left = Lines({"  0  0", "  0  0", " 1.1 TEST ERROR: Test input not found", " 1.2 ",
                            " 2.1 TEST ERROR: Test input not found", " 2.2 ", "10 10 "})}),
    [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    ShortFiles, CheckerFault,
    ::testing::Values(
        Case{.name = "EmptyTimeFile",
             .setup = [](Contest& c) { Replace(c.entry / "PELDA.st1", ""); },
             .out = Stop(100, "0023:0002"),
             .exitCode = 100},
        Case{.name = "FourByteTimeFile",
             .setup = [](Contest& c) { Replace(c.entry / "PELDA.st1", fixture::Le32(10)); },
             .out = Stop(100, "0023:0002"),
             .exitCode = 100},
        Case{.name = "EightByteTimeFile", .left = faults::kSolvedGrade},
        Case{.name = "EmptyContestFile",
             .setup = [](Contest& c) { Replace(c.dir / "verseny.dat", ""); },
             .left = Lines({""})},
        Case{.name = "ContestFileOfCtrlZ",
             .setup = [](Contest& c) { Replace(c.dir / "verseny.dat", "\x1A"); },
             .left = Lines({""})},
        // 32767 entries declared, one present: the rest read as empty
        // entries that match nothing.
        Case{.name = "HugeEntryCount",
             .setup =
                 [](Contest& c) {
                   Replace(c.dir / "verseny.dat",
                           Lines({"32767", "PELDA", "1", "2", "2", "1 1", "1 1"}));
                 },
             .left = faults::kSolvedGrade},
        Case{.name = "CountsBeyondTheTables",
             .setup =
                 [](Contest& c) {
                   Replace(c.dir / "verseny.dat", Lines({"1", "PELDA", "1", "30000", "2"}));
                 },
             .out = Stop(201, "0021:0009"),
             .exitCode = 201}),
    [](const auto& info) { return info.param.name; });

// ---- Hostile sizes and the user break ---------------------------------------

#ifdef GRADING_SANITIZED
constexpr uint64_t kHugeBytes = uint64_t{64} << 20;
#else
constexpr uint64_t kHugeBytes = uint64_t{1} << 30;
constexpr long kMaxRssKiB = 16 * 1024;
#endif

struct HugeCase {
  std::string name;
  std::function<void(const fs::path&)> write;  // writes the first test case's output
};

void PrintTo(const HugeCase& c, std::ostream* os) { *os << c.name; }

class CheckerHugeOutput : public ::testing::TestWithParam<HugeCase> {};

TEST_P(CheckerHugeOutput, GradedWithConstantMemory) {
  Contest contest;
  // Item 2 covers no position and earns nothing: it can be placed any
  // number of times.
  blackbox::WriteFile(contest.dir / "PELDA.be1", Lines({"10 2", "3 5 7", "0 0 0"}));
  GetParam().write(contest.entry / "PELDA.ki1");
  blackbox::RunResult r = contest.Check();
  fs::remove(contest.entry / "PELDA.ki1");
  EXPECT_EQ(r.exitCode, 0) << blackbox::Escape(r.out);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(blackbox::Escape(contest.Entry("PELDA.grd").value_or("")),
            blackbox::Escape(faults::kSolvedGrade));
#ifndef GRADING_SANITIZED
  EXPECT_LT(r.maxRssKiB, kMaxRssKiB);
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, CheckerHugeOutput,
    ::testing::Values(
        // The profit, then one long line that the line skip passes over.
        HugeCase{"OneLongLine",
                 [](const fs::path& p) {
                   blackbox::WriteSparseFile(p, "7", kHugeBytes, "\r\n1\r\n1 1\r\n");
                 }},
        // A long run of blank bytes before the placement count.
        HugeCase{"LongBlankRun",
                 [](const fs::path& p) {
                   blackbox::WriteSparseFile(p, "7\r\n", kHugeBytes, "1\r\n1 1\r\n");
                 }},
        // Millions of placements of the item that covers nothing.
        HugeCase{"MillionsOfLines",
                 [](const fs::path& p) {
                   const uint64_t lines = kHugeBytes / 5;
                   std::string head = Lines({"7", std::to_string(lines + 1), "1 1"});
                   std::string block;
                   for (int i = 0; i < 65536; ++i) block += "2 1\r\n";
                   FILE* f = std::fopen(p.c_str(), "wb");
                   ASSERT_NE(f, nullptr);
                   std::fwrite(head.data(), 1, head.size(), f);
                   for (uint64_t done = 0; done < lines; done += 65536) {
                     const uint64_t n = std::min<uint64_t>(65536, lines - done);
                     std::fwrite(block.data(), 1, n * 5, f);
                   }
                   std::fclose(f);
                 }}),
    [](const auto& info) { return info.param.name; });

// Standard output on a character device is written out at every write
// step, so a screen line that the device refuses stops the program there.
// (Written out only at the end, the line would fail unnoticed and the exit
// code would be 1.)
TEST(CheckerScreen, RefusedScreenLineStopsWith101) {
  Contest contest;
  fs::remove(contest.dir / "verseny.dat");
  blackbox::RunOptions o;
  o.stdoutPath = "/dev/full";
  blackbox::RunResult r = contest.Check(o);
  EXPECT_EQ(r.exitCode, 101);
  EXPECT_EQ(r.signal, 0);
}

TEST(CheckerUserBreak, EndsAtOnceWith255AndNoMessage) {
  Contest contest;
  // A terabyte of blank bytes (sparse): the check is still skipping them
  // when the break comes.
  blackbox::WriteSparseFile(contest.entry / "PELDA.ki1", "7\r\n", uint64_t{1} << 40, "1\r\n");
  blackbox::RunOptions o;
  o.interruptAfterMs = 300;
  blackbox::RunResult r = contest.Check(o);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exitCode, 255);
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(contest.Entry("PELDA.grd").has_value());
}

}  // namespace
