// The solver program, run for real.
#include <gtest/gtest.h>

#include "blackbox.h"

namespace {

using blackbox::TempDir;
using blackbox::WriteFile;

const std::filesystem::path kSolver = SOLVER_PATH;

TEST(SolverProgram, WritesTheSolutionOrRefuses) {
  struct Case {
    const char* name;
    std::string input;
    int wantExit;
    std::string wantOut;
  };
  // In the first case the end bounds are min(10, 3+3-1) = 5 for item 1 and min(50, 3+1-1) = 3 for
  // item 2, so item 2 goes first. An input where nothing fits is still solved, with exit 0.
  const Case cases[] = {
      {"optimal placement in CR LF lines", "3 2\r\n3 10 5\r\n1 50 4\r\n", 0,
       "9\r\n2\r\n2 1\r\n1 2\r\n"},
      {"nothing fits", "1 1\r\n5 3 7\r\n", 0, "0\r\n0\r\n"},
      {"length 0 is refused", "3 1\r\n0 3 7\r\n", 1, ""},
      {"not a number", "3 1\r\n1 3 7x\r\n", 1, ""},
      {"lf only", "3 2\n1 3 7\n1 3 7\n", 1, ""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // No verseny.dat lies beside the input, so the solver skips the task settings check despite
    // the .be1 name.
    WriteFile(dir / "t.be1", c.input);
    blackbox::RunResult r = blackbox::Run(kSolver, {.cwd = dir.path(), .args = {"t.be1"}});
    EXPECT_EQ(r.exitCode, c.wantExit) << c.name;
    EXPECT_EQ(blackbox::Escape(r.out), blackbox::Escape(c.wantOut)) << c.name;
  }
  // An unopenable file and a missing argument exit with 2, apart from the 1 of refused contents.
  TempDir dir;
  EXPECT_EQ(blackbox::Run(kSolver, {.cwd = dir.path(), .args = {"missing"}}).exitCode, 2);
  EXPECT_EQ(blackbox::Run(kSolver, {.cwd = dir.path(), .args = {}}).exitCode, 2);
}

}  // namespace
