#include "common/contestsettings.h"

#include <vector>

namespace tools {

settings::ReadResult ReadContestSettings(const std::string& dir, const ContestFile& contest) {
  std::vector<settings::ContestTask> tasks;
  tasks.reserve(contest.entries.size());
  for (const ContestEntry& e : contest.entries) tasks.push_back({e.name, e.criterionCount});
  return settings::ReadSettings(dir, tasks);
}

}  // namespace tools
