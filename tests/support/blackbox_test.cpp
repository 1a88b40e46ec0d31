// The runner itself: a run it could not set up as asked, or whose end it
// could not see, must fail the test rather than report an exit code.
#include "blackbox.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <stdexcept>

namespace {

TEST(Run, AProgramThatCannotStartThrows) {
  blackbox::TempDir dir;
  EXPECT_THROW(blackbox::Run(dir / "missing", {}), std::runtime_error);
}

TEST(Run, StandardOutputThatCannotBeOpenedThrows) {
  blackbox::TempDir dir;
  // Not silently the test's own standard output instead.
  EXPECT_THROW(blackbox::Run(STAMP_PROGRAM, {.stdoutPath = dir / "no" / "out"}),
               std::runtime_error);
}

TEST(Run, AnEndItCannotWaitForThrows) {
  // With SIGCHLD ignored the child is reaped unseen: no status is known, and
  // an exit code of 0 must not be made up.
  struct sigaction ignore {
  }, old{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGCHLD, &ignore, &old);
  EXPECT_THROW(blackbox::Run(STAMP_PROGRAM, {}), std::runtime_error);
  sigaction(SIGCHLD, &old, nullptr);
}

TEST(Run, StandardOutputToAFile) {
  blackbox::TempDir dir;
  blackbox::RunResult r =
      blackbox::Run(STAMP_PROGRAM, {.args = {"x", "4"}, .stdoutPath = dir / "out"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "");
  std::optional<std::string> out = blackbox::ReadFile(dir / "out");
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(out->substr(0, 22), std::string(21, ' ') + "4");
}

}  // namespace
