// The task settings (grading.yaml) of a contest directory, read for the
// tasks of its verseny.dat as the tools read that file.
#pragma once

#include <string>

#include "common/contestreader.h"
#include "settings/task_settings.h"

namespace tools {

// settings::ReadSettings on DIR for every entry of `contest`; a jury's
// program where a task's checker is installed (which installing would
// overwrite) is an error too.
settings::ReadResult ReadContestSettings(const std::string& dir, const ContestFile& contest);

}  // namespace tools
