// Loading verseny.dat: every task's entry, its points and the maxima.
#pragma once

#include <cstddef>
#include <string_view>

#include "tables.h"

namespace summary {

// The contest file, in the directory of parameter 1 after a "/".
inline constexpr std::string_view kContestFileName = "verseny.dat";
// The longest directory parameter whose contest file path still fits the
// 255 bytes a path holds; a longer one cuts the file name, and no contest
// file is found.
inline constexpr std::size_t kContestDirMax =
    textio::String255::kCapacity - 1 - kContestFileName.size();

// Reads verseny.dat from the directory of parameter 1 into `s`, testing every
// value, index and sum as it is read; any failure is a run-time stop.
void LoadContest(SummaryState& s);

// The same from `s.contestDir`, which ends in "/": for tools that load a
// contest without the program's parameters.
void LoadContestFile(SummaryState& s);

}  // namespace summary
