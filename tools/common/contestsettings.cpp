/*
 * Reads a contest's task settings and adds a check that needs the contest directory as well.
 * ReadContestSettings passes the entries' names and criterion counts, in file order, to
 * settings::ReadSettings; when that succeeds, the programs named in the settings are compared with
 * the paths where the tasks' checkers get installed, and the first clash is returned in place of
 * the settings.
 */
#include "common/contestsettings.h"

#include <filesystem>
#include <optional>
#include <variant>
#include <vector>

#include "harness/startup.h"

namespace tools {

namespace {

// Installing writes each task's checker file: a jury's program that lies
// there would be lost (a program check's own is copied onto itself).
std::optional<settings::SettingsError> ProgramAtAChecker(const std::string& dir,
                                                         const ContestFile& contest,
                                                         const settings::ContestSettings& all) {
  namespace fs = std::filesystem;
  std::error_code ec;
  for (std::size_t i = 0; i < all.tasks.size(); ++i) {
    const settings::TaskSettings& t = all.tasks[i];
    if (t.programPath.empty()) continue;
    // weakly_canonical resolves links and ".." but accepts a path whose end does not exist, so the
    // comparison also works before a checker is installed.
    const fs::path program = fs::weakly_canonical(t.programPath, ec);
    if (ec) continue;
    for (std::size_t j = 0; j < contest.entries.size(); ++j) {
      // `i` counts settings and `j` contest entries, so this exemption for a task's own checker
      // relies on both lists having the same order.
      if (j == i && t.check == settings::CheckKind::kProgram) continue;
      const std::string name = harness::CheckerFileName(contest.entries[j].name);
      const fs::path checker = fs::weakly_canonical(fs::path(dir) / name, ec);
      if (ec || checker != program) continue;
      return settings::SettingsError{all.file, t.line, t.task, "check",
                                     "the program " + t.programPath.string() +
                                         " is where the checker of " + contest.entries[j].name +
                                         " is installed, which would overwrite it; name another "
                                         "file"};
    }
  }
  return std::nullopt;
}

}  // namespace

settings::ReadResult ReadContestSettings(const std::string& dir, const ContestFile& contest) {
  std::vector<settings::ContestTask> tasks;
  tasks.reserve(contest.entries.size());
  for (const ContestEntry& e : contest.entries) tasks.push_back({e.name, e.criterionCount});
  settings::ReadResult read = settings::ReadSettings(dir, tasks);
  if (const auto* all = std::get_if<settings::ContestSettings>(&read)) {
    if (std::optional<settings::SettingsError> clash = ProgramAtAChecker(dir, contest, *all))
      return *clash;
  }
  return read;
}

}  // namespace tools
