/*
 * Runs the settings readers against real grading.yaml files in a scratch directory and compares
 * the parsed settings, warnings or error text with what is expected. The fixture makes the
 * directory and two small programs, writes the YAML a test hands it, and calls ReadSettings with
 * one fixed list of tasks; Good and ErrorOf split the result into its two outcomes. One test calls
 * ReadTaskSettings for a single task instead, and the size parser is tested without a directory.
 * Many expected texts are whole messages, so rewording one in the reader means changing it here.
 */
#include "settings/task_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

namespace settings {
namespace {

namespace fs = std::filesystem;

class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time out of one another's
    // files.
    dir_ = fs::temp_directory_path() /
           ("task_settings_test." + std::to_string(getpid()) + "." +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that died before TearDown may have left a directory under a reused process id; its old
    // grading.yaml would spoil the absent-file test.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    Program("check_ok", fs::perms(0755));
    // Exists but has no execute bit, which tells "is not executable" apart from "No such file or
    // directory".
    Program("not_exec", fs::perms(0644));
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The mode is set after the write because a file made by ofstream gets no execute bits.
  void Program(const std::string& name, fs::perms mode) {
    std::ofstream(dir_ / name) << "#!/bin/sh\nexit 0\n";
    fs::permissions(dir_ / name, mode);
  }
  // The temporary stream truncates the old file and is flushed and closed at the semicolon, so a
  // test may call this repeatedly and the reader sees the whole text.
  void Write(const std::string& yaml) { std::ofstream(dir_ / kFileName) << yaml; }

  ReadResult Read() { return ReadSettings(dir_, tasks_); }

  // The error's text with the directory left out.
  std::string ErrorOf(const std::string& yaml) {
    Write(yaml);
    ReadResult r = Read();
    if (!std::holds_alternative<SettingsError>(r)) return "(no error)";
    std::string text = std::get<SettingsError>(r).Text();
    // Cuts a leading path alone: "DIR/grading.yaml:3: ..." becomes "grading.yaml:3: ...", while a
    // program's path later in the message stays and must be expected in full.
    const std::string prefix = dir_.string() + "/";
    if (text.starts_with(prefix)) text.erase(0, prefix.size());
    return text;
  }

  // When the YAML is rejected, records a failure with the error's text and hands back empty
  // settings. ADD_FAILURE is used since a fatal ASSERT needs a function returning void.
  ContestSettings Good(const std::string& yaml) {
    Write(yaml);
    ReadResult r = Read();
    if (auto* e = std::get_if<SettingsError>(&r)) ADD_FAILURE() << e->Text();
    return std::holds_alternative<ContestSettings>(r) ? std::get<ContestSettings>(r)
                                                      : ContestSettings{};
  }

  fs::path dir_;
  // The counts decide which rules a test can reach: 2 fits the placement check, 1 fits testlib and
  // kattis checks, and 3 fits none of these. Mixed-case Sajat exercises name matching that ignores
  // case.
  std::vector<ContestTask> tasks_ = {{"POLC", 2}, {"GYOK", 2}, {"UT", 1}, {"Sajat", 3}};
};

TEST_F(Settings, AbsentFileGivesEveryTaskTheDefaults) {
  ReadResult r = Read();
  ASSERT_TRUE(std::holds_alternative<ContestSettings>(r));
  const ContestSettings& s = std::get<ContestSettings>(r);
  EXPECT_FALSE(s.present);
  ASSERT_EQ(s.tasks.size(), 4u);
  for (const TaskSettings& t : s.tasks) {
    EXPECT_EQ(t.check, CheckKind::kPlacement);
    EXPECT_FALSE(t.memoryBytes);
    EXPECT_EQ(t.emptyOutput, EmptyOutput::kMissing);
  }
  EXPECT_EQ(s.tasks[3].task, "Sajat");
  // Only the tasks whose count is not 2 are warned about. The same mismatch with "check:
  // placement" written out is an error, as the Sajat case in the error table shows.
  EXPECT_EQ(s.warnings, (std::vector<std::string>{
                            "task UT: the placement check (not set in grading.yaml) judges 2 "
                            "criteria; verseny.dat gives 1",
                            "task Sajat: the placement check (not set in grading.yaml) judges 2 "
                            "criteria; verseny.dat gives 3"}));
}

TEST_F(Settings, ReadsEveryKey) {
  const ContestSettings s = Good(
      "languages: check_ok\n"
      "tasks:\n"
      "  polc:\n"
      "    check: placement\n"
      "  GYOK:\n"
      "    check: default\n"
      "    validator_flags: case_sensitive float_absolute_tolerance 1e-6 "
      "float_relative_tolerance 0.5\n"
      "    memory: 512M\n"
      "    output: 0\n"
      "    criteria: [egész, tört]\n"
      "  UT:\n"
      "    check: kattis check_ok\n"
      "    validator_flags: case_sensitive  x=1\n"
      "    checker_cpu: 2.5\n"
      "    checker_wall: 4\n"
      "    checker_memory: 64M\n"
      "  SAJAT:\n"
      "    check: program " +
      (dir_ / "check_ok").string() +
      "\n"
      "    empty_output: answer\n");
  EXPECT_TRUE(s.present);
  EXPECT_EQ(s.languages, dir_ / "check_ok");
  const TaskSettings& gyok = *s.Find("gyok");
  EXPECT_EQ(gyok.check, CheckKind::kDefault);
  EXPECT_TRUE(gyok.compare.caseSensitive);
  EXPECT_FALSE(gyok.compare.spaceChangeSensitive);
  EXPECT_EQ(gyok.compare.absoluteTolerance, 1e-6);
  EXPECT_EQ(gyok.compare.relativeTolerance, 0.5);
  EXPECT_EQ(gyok.memoryBytes, 512 * kMiB);
  // A zero limit must come back as a set value: an empty optional would not equal 0.
  EXPECT_EQ(gyok.outputBytes, 0);
  EXPECT_EQ(gyok.criteria, (std::vector<std::string>{"egész", "tört"}));
  EXPECT_EQ(gyok.line, 5);
  const TaskSettings& ut = *s.Find("UT");
  EXPECT_EQ(ut.check, CheckKind::kKattis);
  EXPECT_EQ(ut.programPath, dir_ / "check_ok");
  // The double space separates words without making an empty one. Flags are not interpreted for a
  // kattis check, so x=1 passes here though a default check refuses an unknown flag.
  EXPECT_EQ(ut.validatorFlags, (std::vector<std::string>{"case_sensitive", "x=1"}));
  EXPECT_EQ(ut.checkerLimits.cpuMillis, 2500);
  EXPECT_EQ(ut.checkerLimits.wallMillis, 4000);
  EXPECT_EQ(ut.checkerLimits.memoryBytes, 64 * kMiB);
  const TaskSettings& sajat = *s.Find("Sajat");
  EXPECT_EQ(sajat.check, CheckKind::kProgram);
  EXPECT_EQ(sajat.emptyOutput, EmptyOutput::kAnswer);
  EXPECT_EQ(s.Find("POLC")->check, CheckKind::kPlacement);
  EXPECT_EQ(s.Find("NINCS"), nullptr);
  // UT and Sajat have counts other than 2, but both name another check, so the warning about the
  // default placement check does not arise.
  EXPECT_TRUE(s.warnings.empty());
}

TEST_F(Settings, FloatToleranceSetsBoth) {
  const ContestSettings s = Good(
      "tasks:\n  GYOK:\n    check: default\n"
      "    validator_flags: float_tolerance 0.25 space_change_sensitive\n");
  const TaskSettings& t = *s.Find("GYOK");
  EXPECT_EQ(t.compare.absoluteTolerance, 0.25);
  EXPECT_EQ(t.compare.relativeTolerance, 0.25);
  EXPECT_TRUE(t.compare.spaceChangeSensitive);
}

// One case for each error: the file, the line, the task and the key named.
TEST_F(Settings, ErrorsNameFileLineTaskAndKey) {
  const std::string F = std::string(kFileName);
  struct Case {
    const char* yaml;
    std::string error;
  } cases[] = {
      {"tasks: [", F + ":1: end of sequence flow not found"},
      {"- a\n", F + ":1: holds no settings: tasks: and languages: are its keys"},
      {"task:\n", F + ":1: key task: unknown key (tasks, languages)"},
      {"tasks:\n  NINCS:\n    check: default\n",
       F + ":2: task NINCS: verseny.dat lists no such task"},
      {"tasks:\n  UT:\n    check: kattis check_ok\n  ut:\n    check: default\n",
       F + ":4: task ut: given twice (also on line 2)"},
      {"tasks:\n  UT:\n    chek: default\n",
       F + ":3: task UT, key chek: unknown key (check, validator_flags, memory, output, "
           "checker_cpu, checker_wall, checker_memory, empty_output, criteria)"},
      {"tasks:\n  UT:\n    check: exact\n",
       F + ":3: task UT, key check: unknown kind 'exact' (placement, default, testlib, kattis "
           "or program)"},
      {"tasks:\n  UT:\n    check: testlib\n",
       F + ":3: task UT, key check: testlib needs the checker program's name"},
      {"tasks:\n  UT:\n    check: default extra\n",
       F + ":3: task UT, key check: default takes no program"},
      {"tasks:\n  UT:\n    check: testlib nincs\n", "(missing)"},
      {"tasks:\n  UT:\n    check: testlib not_exec\n", "(not executable)"},
      {"tasks:\n  GYOK:\n    check: default\n    validator_flags: float_tolerance\n",
       F + ":4: task GYOK, key validator_flags: float_tolerance needs a tolerance, a number 0 or "
           "more"},
      {"tasks:\n  GYOK:\n    check: default\n    validator_flags: float_tolerance -1\n",
       F + ":4: task GYOK, key validator_flags: float_tolerance needs a tolerance, a number 0 or "
           "more"},
      {"tasks:\n  GYOK:\n    check: default\n    validator_flags: ignore_case\n",
       F + ":4: task GYOK, key validator_flags: unknown flag 'ignore_case' (case_sensitive, "
           "space_change_sensitive, float_tolerance E, float_absolute_tolerance E, "
           "float_relative_tolerance E)"},
      {"tasks:\n  UT:\n    check: testlib check_ok\n    validator_flags: case_sensitive\n",
       F + ":4: task UT, key validator_flags: is for default and kattis checks only"},
      {"tasks:\n  GYOK:\n    check: default\n    checker_cpu: 3\n",
       F + ":4: task GYOK, key checker_cpu: is for testlib and kattis checks only"},
      {"tasks:\n  GYOK:\n    check: testlib check_ok\n",
       F + ":3: task GYOK, key check: testlib checks judge one criterion; verseny.dat gives 2"},
      {"tasks:\n  Sajat:\n    check: placement\n",
       F + ":3: task Sajat, key check: the placement check judges 2 criteria; verseny.dat gives 3"},
      {"tasks:\n  GYOK:\n    criteria: [a]\n",
       F + ":3: task GYOK, key criteria: 1 names for 2 criteria in verseny.dat"},
      {"tasks:\n  GYOK:\n    memory: 1M\n",
       F + ":3: task GYOK, key memory: takes a size from 4194304 to 17592186044416 bytes (a "
           "number, or with K, M or G)"},
      {"tasks:\n  GYOK:\n    output: lots\n",
       F + ":3: task GYOK, key output: takes a size from 0 to 1099511627776 bytes (a number, or "
           "with K, M or G)"},
      {"tasks:\n  UT:\n    check: kattis check_ok\n    checker_wall: 0\n",
       F + ":4: task UT, key checker_wall: takes seconds, from 0.001 to 86400"},
      {"tasks:\n  UT:\n    empty_output: yes\n",
       F + ":3: task UT, key empty_output: takes answer or missing"},
      {"tasks:\n  UT:\n    memory: [1]\n", F + ":3: task UT, key memory: takes a single value"},
      {"tasks:\n  UT:\n    memory: 8M\n    memory: 9M\n",
       F + ":4: task UT, key memory: given twice"},
      {"languages: nincs.yaml\n", "(languages)"},
  };
  // Each case overwrites the same grading.yaml; the YAML is printed on a mismatch to tell which
  // case failed.
  for (const Case& c : cases) {
    const std::string got = ErrorOf(c.yaml);
    if (c.error == "(missing)") {
      EXPECT_EQ(got, F + ":3: task UT, key check: program " + (dir_ / "nincs").string() +
                         ": No such file or directory")
          << c.yaml;
    } else if (c.error == "(not executable)") {
      EXPECT_EQ(got, F + ":3: task UT, key check: program " + (dir_ / "not_exec").string() +
                         " is not executable")
          << c.yaml;
    } else if (c.error == "(languages)") {
      EXPECT_EQ(got, F + ":1: key languages: cannot read " + (dir_ / "nincs.yaml").string())
          << c.yaml;
    } else {
      EXPECT_EQ(got, c.error) << c.yaml;
    }
  }
}

// A check reads its own task; another task's fault is the validator's to report.
TEST_F(Settings, OneTaskSkipsTheOthers) {
  // ReadSettings would refuse this file for its unlisted task NINCS; reading UT alone must pass
  // over that entry.
  Write("tasks:\n  NINCS:\n    check: bogus\n  UT:\n    check: kattis check_ok\n");
  auto r = ReadTaskSettings(dir_, {"ut", 1});
  ASSERT_TRUE(std::holds_alternative<TaskSettings>(r)) << std::get<SettingsError>(r).Text();
  EXPECT_EQ(std::get<TaskSettings>(r).check, CheckKind::kKattis);
  // The result carries the caller's spelling, not the UT of the file.
  EXPECT_EQ(std::get<TaskSettings>(r).task, "ut");

  auto other = ReadTaskSettings(dir_, {"POLC", 2});
  ASSERT_TRUE(std::holds_alternative<TaskSettings>(other));
  EXPECT_EQ(std::get<TaskSettings>(other).check, CheckKind::kPlacement);

  // The task's own faults are still reported: here two criteria names for one criterion.
  Write("tasks: {UT: {check: kattis check_ok, criteria: [a, b]}}\n");
  EXPECT_TRUE(std::holds_alternative<SettingsError>(ReadTaskSettings(dir_, {"UT", 1})));
}

TEST(ParseBytes, UnitsAndBounds) {
  EXPECT_EQ(ParseBytes("0"), 0);
  EXPECT_EQ(ParseBytes("65536"), 65536);
  EXPECT_EQ(ParseBytes("64k"), 65536);
  EXPECT_EQ(ParseBytes("16M"), 16 * kMiB);
  EXPECT_EQ(ParseBytes("1G"), 1024 * kMiB);
  // 1048576 times 2^30 is exactly 2^50, the largest value accepted; one more G is refused.
  EXPECT_EQ(ParseBytes("1048576G"), int64_t{1} << 50);
  EXPECT_EQ(ParseBytes("1048577G"), std::nullopt);
  EXPECT_EQ(ParseBytes("99999999999999999999"), std::nullopt);
  // Refused are a missing number, a sign, a fraction, a unit beyond G, and a space before the
  // number or the unit.
  for (const char* bad : {"", "M", "-1", "+1", "1.5M", "1T", "1 M", " 1"})
    EXPECT_EQ(ParseBytes(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace settings
