// The runner with a box configuration of its own (--box-config, or the file
// GRADING_BOX_CONFIG names): the box users and the lock directory it gives
// are the ones used, and a file the runner cannot use is bad use.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "blackbox.h"
#include "runnerbox.h"

namespace {

namespace fs = std::filesystem;
using blackbox::ReadFile;
using blackbox::TempDir;
using blackbox::WriteFile;

const fs::path kRunner = RUNNER_PATH;

// A minimal contest in a temporary directory: one task with one input file, and a contestant's
// program that reports which user runs it. `tmp` must stay the first member, since the
// initialisers of the two paths below read it.
struct Fixture {
  TempDir tmp;
  fs::path contest = tmp / "contest";
  fs::path contestant = tmp / "contestant";
  Fixture() {
    fs::create_directories(contest);
    fs::create_directories(contestant);
    WriteFile(contest / "verseny.dat", "1\r\nPELDA\r\n1\r\n1\r\n1\r\n1\r\n");
    WriteFile(contest / "PELDA.be1", "1\r\n");
    const fs::path program = contestant / "PELDA.exe";
    // The script prints its effective uid, its effective gid and then its whole group list, so the
    // output file shows which identity the runner gave it.
    WriteFile(program, "#!/bin/sh\nid -u; id -g; id -G\n");
    // The box user is not the file's owner, so others need read as well as execute permission: the
    // shell has to open the script to interpret it.
    chmod(program.c_str(), 0755);
  }
  // The runner's standard error joined to its standard output.
  blackbox::RunResult Run(std::vector<std::string> options, blackbox::RunOptions extra = {}) {
    for (const char* a : {"contest", "PELDA", "contestant"}) options.emplace_back(a);
    // The directory and the arguments in `extra` are overwritten here; a caller's other settings,
    // such as `env`, are kept. The relative names above resolve against this directory.
    extra.cwd = tmp.path();
    // The word after the script becomes `$0` and the rest `$@`, so options holding spaces arrive
    // whole. `exec` puts the runner in the shell's place, which makes the exit code its own.
    extra.args = {"-c", "exec \"$0\" \"$@\" 2>&1", kRunner.string()};
    extra.args.insert(extra.args.end(), options.begin(), options.end());
    return blackbox::Run("/bin/sh", extra);
  }
};

// The first uid from `first` on that has no account, as the runner skips them.
unsigned FirstFreeUid(unsigned first) {
  // A number is taken if either a user or a group has it. With a user 64200 and a group 64201, the
  // result is 64202. The search has no upper end, so the caller checks the range.
  unsigned uid = first;
  while (getpwuid(uid) != nullptr || getgrgid(uid) != nullptr) ++uid;
  return uid;
}

TEST(RunnerBoxConfig, TheConfiguredBoxUsersAndLockDirectoryAreUsed) {
  if (geteuid() != 0)
    GTEST_SKIP() << "not root: only as root does the runner start each box as a user of the "
                    "configured range (CI runs as root)";
  if (std::optional<std::string> why = blackbox::WhyNoRunnerBox(kRunner))
    GTEST_SKIP() << "the runner cannot set up a box here:\n" << *why;
  // Far from the default range, 60000..60999, which other runners may use meanwhile.
  constexpr unsigned kFirst = 64200;
  const unsigned want = FirstFreeUid(kFirst);
  // The configuration below has 8 boxes, uids 64200 to 64207, so a free uid of 64208 or more would
  // lie outside it.
  ASSERT_LT(want, kFirst + 8) << "uids " << kFirst << ".." << kFirst + 7 << " all have accounts";
  for (const char* how : {"option", "variable"}) {
    SCOPED_TRACE(how);
    // A new fixture for each pass, so that output or a lock left by the first cannot satisfy the
    // second.
    Fixture f;
    const fs::path locks = f.tmp / "locks";  // made by the runner
    const fs::path config = f.tmp / "box.conf";
    WriteFile(config, "# a test's own boxes\nfirst_uid = " + std::to_string(kFirst) +
                          "\nboxes = 8\nlock_dir = " + locks.string() + "\n");
    const bool byOption = std::string(how) == "option";
    blackbox::RunResult r = byOption
                                ? f.Run({"--box-config=" + config.string()})
                                : f.Run({}, {.env = {{"GRADING_BOX_CONFIG", config.string()}}});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const std::string id = std::to_string(want);
    // The third line is a single number only if the program has no supplementary groups left from
    // root. The script ends its lines with \n, while the file is expected to have \r\n.
    EXPECT_EQ(ReadFile(f.contestant / "PELDA.ki1"), id + "\r\n" + id + "\r\n" + id + "\r\n")
        << r.out;
    // Locks are numbered from the start of the range, not by uid: 64202 gives box-2.lock.
    EXPECT_TRUE(fs::exists(locks / ("box-" + std::to_string(want - kFirst) + ".lock")));
  }
}

TEST(RunnerBoxConfig, AFileItCannotUseIsBadUseNamingFileLineAndKey) {
  Fixture f;
  // The runner's bad-use exit code, whatever its number.
  const int badUse = f.Run({"--no-such-option"}).exitCode;
  // With a zero here, the comparisons below would accept a run that succeeded.
  ASSERT_NE(badUse, 0);
  const fs::path bad = f.tmp / "bad.conf";
  WriteFile(bad, "first_uid = 64200\nboxes = many\n");
  const fs::path missing = f.tmp / "missing.conf";
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::optional<std::string> variable;
    std::string wantMessage;
  };
  // In the last case both sources are unusable in different ways, so the message tells which one
  // was read: bad.conf means the option won.
  const Case cases[] = {
      {"a bad value, by option",
       {"--box-config=" + bad.string()},
       std::nullopt,
       "runner: " + bad.string() + ": line 2: boxes: \"many\" is not a number of boxes"},
      {"a bad value, by the variable",
       {},
       bad.string(),
       "runner: " + bad.string() + ": line 2: boxes: \"many\" is not a number of boxes"},
      {"a missing file, by option",
       {"--box-config", missing.string()},
       std::nullopt,
       "runner: cannot read the box configuration " + missing.string()},
      {"a missing file, by the variable",
       {},
       missing.string(),
       "runner: cannot read the box configuration " + missing.string()},
      {"the option before the variable",
       {"--box-config=" + bad.string()},
       missing.string(),
       "runner: " + bad.string() + ": line 2: boxes:"},
  };
  for (const Case& c : cases) {
    blackbox::RunOptions extra;
    if (c.variable) extra.env = {{"GRADING_BOX_CONFIG", *c.variable}};
    blackbox::RunResult r = f.Run(c.options, extra);
    EXPECT_EQ(r.exitCode, badUse) << c.name << "\n" << r.out;
    EXPECT_NE(r.out.find(c.wantMessage), std::string::npos) << c.name << "\n" << r.out;
    // The cases share one fixture, so a file left by one would also fail those after it.
    EXPECT_FALSE(fs::exists(f.contestant / "PELDA.ki1")) << c.name;
    EXPECT_FALSE(fs::exists(f.contestant / "PELDA.run")) << c.name;
  }
}

}  // namespace
