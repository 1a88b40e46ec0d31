/*
 * Builds a solved contest in a temporary directory, damages it as a fault case asks, runs the
 * checker or the summary program on it and compares what is left. RunFaultCase drives this: it
 * opens permissions if needed, applies the setup, runs the chosen Contest method, then checks exit
 * code, screen and file in that order.
 */
#include "faults.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace faults {
namespace fs = std::filesystem;
using fixture::Lines;
using fixture::TimeFile;

std::optional<unsigned> Unprivileged() {
  if (geteuid() == 0) return 65534u;  // nobody
  return std::nullopt;
}

void OpenUp(const fs::path& dir) {
  fs::permissions(dir, fs::perms::all, fs::perm_options::add);
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    // Setting permissions follows links, so a link is skipped to leave its target's mode alone.
    if (e.is_symlink()) continue;
    fs::permissions(e.path(), fs::perms::all, fs::perm_options::add);
  }
}

blackbox::RunOptions FaultRunOptions(bool unprivileged, std::optional<unsigned> maxOpenFiles) {
  blackbox::RunOptions o;
  if (unprivileged) o.uid = Unprivileged();
  o.maxOpenFiles = maxOpenFiles;
  return o;
}

// Item 1 covers 3 positions up to position 5 and earns 7; placing it at 1
// is optimal.
const std::string kCorrectOutput = Lines({"7", "1", "1 1"});
const std::string kSolvedGrade = Lines(
    {"  1  1", "  1  1", " 1.1 HELYES", " 1.2 HELYES", " 2.1 HELYES", " 2.2 HELYES", "10 10 "});

Contest::Contest() {
  program = dir / "PELDA";
  blackbox::Install(CHECKER_PROGRAM, program);
  blackbox::WriteFile(dir / "verseny.dat", Lines({"1", "PELDA", "1", "2", "2", "1 1", "1 1"}));
  entry = dir / "entry";
  for (char s : {'1', '2'}) {
    const std::string suffix(1, s);
    blackbox::WriteFile(dir / ("PELDA.be" + suffix), Lines({"10 1", "3 5 7"}));
    blackbox::WriteFile(dir / ("PELDA.ki" + suffix), Lines({"7"}));
    blackbox::WriteFile(entry / ("PELDA.ki" + suffix), kCorrectOutput);
    // The value 10 for both test cases is what ends kSolvedGrade as "10 10 ".
    blackbox::WriteFile(entry / ("PELDA.st" + suffix), TimeFile(10));
  }
  blackbox::WriteFile(entry / "PELDA.exe", "MZ");
}

blackbox::RunResult Contest::Check(blackbox::RunOptions options) const {
  // Replaces any directory the caller set; options is a copy, so the caller's own stays unchanged.
  options.cwd = entry;
  return blackbox::Run(program, options);
}

blackbox::RunResult Contest::Summarize(blackbox::RunOptions options) const {
  options.cwd = entry;
  options.args = {dir.path().string()};
  options.env.push_back({"87", std::nullopt});
  return blackbox::Run(SUMMARY_PROGRAM, options);
}

std::optional<std::string> Contest::Entry(const std::string& name) const {
  return blackbox::ReadFile(entry / name);
}

void RunFaultCase(const FaultCase& c, Contest& contest,
                  blackbox::RunResult (Contest::*program)(blackbox::RunOptions) const,
                  const std::string& leftName) {
  // Must come before the setup: a case that strips PELDA.ki1 of all its permissions would
  // otherwise get them back here.
  if (c.unprivileged) OpenUp(contest.dir.path());
  if (c.setup) c.setup(contest);
  blackbox::RunResult r = (contest.*program)(FaultRunOptions(c.unprivileged, c.maxOpenFiles));
  EXPECT_EQ(r.exitCode, c.exitCode) << blackbox::Escape(r.out);
  EXPECT_EQ(blackbox::Escape(r.out), blackbox::Escape(c.out));
  // A link or a directory put in its place by the case stays as it was.
  std::optional<std::string> left = contest.RegularEntry(leftName);
  // Stops on a mismatch, so c.left is known to hold a value when it is dereferenced below.
  ASSERT_EQ(left.has_value(), c.left.has_value());
  if (left) {
    EXPECT_EQ(blackbox::Escape(*left), blackbox::Escape(*c.left));
  }
}

std::optional<std::string> Contest::RegularEntry(const std::string& name) const {
  // symlink_status looks at the link itself, so even a link to a regular file gives nullopt, as
  // does a missing name.
  if (!fs::is_regular_file(fs::symlink_status(entry / name))) return std::nullopt;
  return Entry(name);
}

}  // namespace faults
