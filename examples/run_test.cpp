// The example's programs, run anew through the runner, earn the recorded
// scores (the sources built first): the contestants are self-contained, and the sandbox keeps what
// a program needs (its own file, the test input, /usr).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "blackbox.h"

namespace {

namespace fs = std::filesystem;

TEST(ExampleRun, ProgramsRunAnewEarnTheRecordedScores) {
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root: the runner's sandbox runs each program under a uid of its own";
  if (!fs::exists("/usr/bin/bwrap"))
    GTEST_SKIP() << "no /usr/bin/bwrap for the runner's sandbox (apt-get install bubblewrap)";
  // Standard error joined to the output, so a failure shows the runner's and
  // the comparison's messages.
  blackbox::RunResult r = blackbox::Run(
      "/bin/bash", {.args = {"-c", "exec \"$0\" \"$@\" 2>&1", GRADE_EXAMPLE, "--quiet", "--run",
                             "--bin", BIN_DIR, "--tools", TOOLS_DIR, OUT_DIR}});
  EXPECT_EQ(r.exitCode, 0) << r.out;

  // Every test case ran in a box: 26 programs (ede has no VASAR program,
  // hajni's POLC.c does not build, gabor and hajni have none for GYOK and
  // SZINEZ); and every source was built in one: 4.
  int records = 0;
  int compiled = 0;
  for (const fs::directory_entry& dir : fs::directory_iterator(fs::path(OUT_DIR) / "contestants"))
    for (const fs::directory_entry& f : fs::directory_iterator(dir.path())) {
      if (f.path().extension() == ".compile") {
        ++compiled;
        const std::string record = blackbox::ReadFile(f.path()).value_or("");
        EXPECT_NE(record.find("\"sandbox\": true"), std::string::npos) << record;
        const bool fails = f.path() == fs::path(OUT_DIR) / "contestants/hajni/POLC.compile";
        EXPECT_NE(record.find(fails ? "\"status\": \"CE\"" : "\"status\": \"OK\""),
                  std::string::npos)
            << record;
      }
      if (f.path().extension() != ".run") continue;
      ++records;
      std::istringstream lines(blackbox::ReadFile(f.path()).value_or(""));
      for (std::string line; std::getline(lines, line);)
        EXPECT_NE(line.find("\"sandbox\": true"), std::string::npos) << f.path() << ": " << line;
    }
  EXPECT_EQ(records, 26);
  EXPECT_EQ(compiled, 4);
  // feri's two empty outputs are no outputs, as recorded.
  for (const char* name : {"POLC.ki5", "POLC.kib"})
    EXPECT_FALSE(fs::exists(fs::path(OUT_DIR) / "contestants/feri" / name)) << name;
}

}  // namespace
