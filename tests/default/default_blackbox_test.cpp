// The built default check, installed in a contest directory under the task's
// name with its settings beside it: screen, exit code and grade file.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "blackbox.h"
#include "fixture.h"

namespace {

namespace fs = std::filesystem;
using fixture::Lines;
using fixture::TimeFile;
using Files = std::map<std::string, std::string>;

// `grade` is nullopt when the check left no grade file, which is different from an empty one.
struct Graded {
  blackbox::RunResult result;
  std::optional<std::string> grade;
};

// GYOK with three test cases and two criteria, one point each.
Graded Grade(const Files& contest, const Files& contestant) {
  // Contest files lie in the directory itself and the contestant's in entry/ below it, where the
  // check is run. Everything is removed on return, so the grade file is read into the result
  // before that.
  blackbox::TempDir dir;
  blackbox::Install(DEFAULT_CHECK_PROGRAM, dir / "GYOK");
  blackbox::WriteFile(dir / "verseny.dat", Lines({"1", "GYOK", "1", "3", "2", "1 1 1", "1 1 1"}));
  for (const auto& [name, bytes] : contest) blackbox::WriteFile(dir / name, bytes);
  const fs::path entry = dir / "entry";
  fs::create_directories(entry);
  // Stands for a program that was handed in; the check is the only thing run here.
  blackbox::WriteFile(entry / "GYOK.exe", "MZ");
  for (const char t : {'1', '2', '3'}) {
    blackbox::WriteFile(dir / (std::string("GYOK.be") + t), "\r\n");
    blackbox::WriteFile(entry / (std::string("GYOK.st") + t), TimeFile(3));
  }
  // Written last, so a test can replace the default program or time files by giving the same
  // names.
  for (const auto& [name, bytes] : contestant) blackbox::WriteFile(entry / name, bytes);
  Graded r{blackbox::Run(dir / "GYOK", {.cwd = entry}), std::nullopt};
  r.grade = blackbox::ReadFile(entry / "GYOK.grd");
  return r;
}

// The tolerance of 1e-6 is what lets 1.5000001 pass for 1.5, as they differ by 1e-7.
const Files kJury = {
    {"grading.yaml",
     "tasks:\n  GYOK:\n    check: default\n"
     "    validator_flags: float_tolerance 1e-6\n"},
    {"GYOK.ki1", "1.5\n2 3\n"},
    {"GYOK.ki2", "Abc\r\n"},
    {"GYOK.ki3", "12\r\n"},  // no line for criterion 2's rest, and none needed
};
const Files kOutputs = {
    {"GYOK.ki1", "1.5000001\r\n2   3"},
    {"GYOK.ki2", "abc\n4\n"},
    {"GYOK.ki3", "12.1\n"},
};

TEST(DefaultCheck, GradesByTheTaskSettings) {
  const Graded r = Grade(kJury, kOutputs);
  EXPECT_EQ(r.result.exitCode, 0);
  EXPECT_EQ(r.result.out, "");
  ASSERT_TRUE(r.grade.has_value());
  EXPECT_EQ(blackbox::Escape(*r.grade),
            blackbox::Escape(Lines({
                "  1  1  0",
                "  1  0  1",
                " 1.1 HELYES",
                " 1.2 HELYES",
                " 2.1 HELYES",
                " 2.2 HIBA: 2. sor 1. sz\xF3: f\xF6l\xF6sleges, kapott 4",
                " 3.1 HIBA: 1. sor 1. sz\xF3: v\xE1rt 12, kapott 12.1",
                " 3.2 HELYES",
                "3 3 3 ",
            })));
}

TEST(DefaultCheck, WithoutSettingsNoFlagsAndAShortReferenceIsTheJurys) {
  Files jury = kJury;
  // Without the settings there is no tolerance, so 1.5000001 now fails in test 1.
  jury.erase("grading.yaml");
  jury["GYOK.ki3"] = "";  // criterion 1 judges line 1, which it lacks
  const Graded r = Grade(jury, kOutputs);
  // A fault in the jury's reference does not stop the check: the other test cases are still
  // graded, and both criteria of test 3 are marked as errors.
  EXPECT_EQ(r.result.exitCode, 0);
  EXPECT_EQ(r.result.out, "Testlib error: Test output has too few lines\r\n");
  ASSERT_TRUE(r.grade.has_value());
  EXPECT_EQ(blackbox::Escape(*r.grade),
            blackbox::Escape(Lines({
                "  0  1  0",
                "  1  0  0",
                " 1.1 HIBA: 1. sor 1. sz\xF3: v\xE1rt 1.5, kapott 1.5000001",
                " 1.2 HELYES",
                " 2.1 HELYES",
                " 2.2 HIBA: 2. sor 1. sz\xF3: f\xF6l\xF6sleges, kapott 4",
                " 3.1 TEST ERROR: Test output has too few lines",
                " 3.2 TEST ERROR: Test output has too few lines",
                "3 3 3 ",
            })));
}

TEST(DefaultCheck, SettingsThatCannotBeReadStopItAsAMissingContestFile) {
  Files jury = kJury;
  jury["grading.yaml"] = "tasks:\n  GYOK:\n    check: default\n    validator_flags: tolerance\n";
  const Graded r = Grade(jury, kOutputs);
  EXPECT_EQ(r.result.exitCode, 1);
  EXPECT_TRUE(r.result.out.starts_with("Task settings error: ")) << r.result.out;
  EXPECT_NE(r.result.out.find("grading.yaml:4: task GYOK, key validator_flags"), std::string::npos)
      << r.result.out;
  EXPECT_TRUE(r.result.out.ends_with("\r\n"));
  // The settings fault ends the check before grading, so no grade file is left.
  EXPECT_FALSE(r.grade.has_value());
}

}  // namespace
