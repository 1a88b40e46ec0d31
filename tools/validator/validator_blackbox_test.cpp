// The validator program, run for real on a small contest whose references
// come from the solver.
#include <gtest/gtest.h>

#include "blackbox.h"

namespace {

namespace fs = std::filesystem;
using blackbox::TempDir;
using blackbox::WriteFile;

const fs::path kValidator = VALIDATOR_PATH;
const fs::path kSolver = SOLVER_PATH;

// A one-task contest in its own temporary directory: time limit 1, two test cases, two criteria.
// The reference outputs are the solver's standard output, so they agree with the optimum the
// validator computes. Each test builds a fresh one and may overwrite its files.
struct Contest {
  TempDir dir;
  Contest() {
    WriteFile(dir / "verseny.dat", "1\r\nPelda\r\n1\r\n2\r\n2\r\n1 1\r\n2 2\r\n");
    WriteFile(dir / "Pelda.be1", "3 2\r\n3 10 5\r\n1 50 4\r\n");
    WriteFile(dir / "Pelda.be2", "10 3\r\n4 8 9\r\n4 8 9\r\n2 3 1\r\n");
    for (const char* s : {"1", "2"}) {
      blackbox::RunOptions o{.cwd = dir.path(), .args = {std::string("Pelda.be") + s}};
      o.stdoutPath = dir / (std::string("Pelda.ki") + s);
      blackbox::Run(kSolver, o);
    }
  }
  blackbox::RunResult Validate(std::vector<std::string> args) {
    return blackbox::Run(kValidator, {.cwd = dir.path(), .args = std::move(args)});
  }
};

TEST(ValidatorProgram, SoundContestPasses) {
  Contest c;
  // "PELDA" finds the entry "Pelda" whatever the case of its letters.
  blackbox::RunResult r = c.Validate({"task", ".", "PELDA"});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(r.out, "no problems\n");
  EXPECT_EQ(c.Validate({"input", "Pelda.be2", "Pelda.ki2"}).exitCode, 0);
  EXPECT_EQ(c.Validate({"contest", "verseny.dat"}).exitCode, 0);
}

TEST(ValidatorProgram, ProblemsAreNamedByFileAndLine) {
  Contest c;
  // Every line end here is a bare LF. Only parts of the output are looked for, since the other LF
  // lines add messages of their own.
  WriteFile(c.dir / "Pelda.be2", "10 3\n4 8 9\n4 8 9\n2 3 1\n");
  // Both items fit, so the optimum is 5 + 4 = 9 and a stated 8 is wrong.
  WriteFile(c.dir / "Pelda.ki1", "8\r\n");
  blackbox::RunResult r = c.Validate({"task", ".", "pelda"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.out.find("./Pelda.ki1: line 1: the profit 8 is not the optimum 9\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("./Pelda.be2: line 1: the line ends in LF alone"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("unix2dos ./Pelda.be2"), std::string::npos) << r.out;
}

TEST(ValidatorProgram, ATaskOfTheDefaultCheckNeedsItsLines) {
  Contest c;
  // Any output: the placement layout is not asked for. Criterion 1 of 2
  // judges line 1, which Pelda.ki2 lacks.
  WriteFile(c.dir / "grading.yaml", "tasks:\n  Pelda:\n    check: default\n");
  WriteFile(c.dir / "Pelda.ki1", "any words\n");
  WriteFile(c.dir / "Pelda.ki2", "");
  blackbox::RunResult r = c.Validate({"task", ".", "PELDA"});
  EXPECT_EQ(r.exitCode, 1);
  // Compared whole, so this also shows that the bare LF in Pelda.ki1 draws no message under the
  // default check.
  EXPECT_EQ(r.out,
            "./Pelda.ki2: the file has 0 lines; the default check's criterion 1 of 2 judges line "
            "1\n1 problem\n");
}

TEST(ValidatorProgram, UnreadableFilesAndBadArguments) {
  Contest c;
  EXPECT_EQ(c.Validate({"input", "Pelda.be9"}).exitCode, 2);
  EXPECT_EQ(c.Validate({"task", "nowhere", "PELDA"}).exitCode, 2);
  EXPECT_EQ(c.Validate({"check", "Pelda.be1"}).exitCode, 2);
  // The contest opens but has no such task: that counts as a problem (1), not as an unreadable
  // file (2).
  EXPECT_EQ(c.Validate({"task", ".", "OTHER"}).exitCode, 1);
}

}  // namespace
