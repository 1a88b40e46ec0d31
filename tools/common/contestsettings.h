// The task settings (grading.yaml) of a contest directory, read for the
// tasks of its verseny.dat as the tools read that file.
#pragma once

#include <string>

#include "common/contestreader.h"
#include "settings/task_settings.h"

namespace tools {

// settings::ReadSettings on DIR for every entry of `contest`.
settings::ReadResult ReadContestSettings(const std::string& dir, const ContestFile& contest);

}  // namespace tools
