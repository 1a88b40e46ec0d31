// Everything the harness keeps for one run of `checker`, zero at start. The
// program holds one and passes it by reference to every step.
#pragma once

#include <array>
#include <cstdint>

#include "textio/lenstring.h"
#include "textio/real6.h"
#include "textio/recordfile.h"
#include "textio/textfile.h"

namespace harness {

// The run tables hold this many criteria and test cases.
inline constexpr int16_t kCriterionPlaces = 5;
inline constexpr int16_t kTestPlaces = 20;

struct TaskEntry {
  textio::Real6 timeLimit;
  int16_t criterionCount = 0;
  int16_t testCount = 0;
};

struct HarnessState {
  textio::String255 programDir;  // ends with its "/", or empty
  textio::String255 taskName;
  TaskEntry entry;
  int16_t runTestCount = 0;
  int16_t currentTest = 0;

  // Run tables, [criterion - 1][test - 1] and [test - 1]; reached only
  // through the range-tested places of run_tables.h.
  std::array<std::array<int16_t, kTestPlaces>, kCriterionPlaces> results{};
  std::array<std::array<textio::String80, kTestPlaces>, kCriterionPlaces> messages{};
  std::array<int32_t, kTestPlaces> times{};

  textio::TextFile contestFile;
  textio::RecordFile programFile;
  // The files of the current test case.
  textio::RecordFile timeFile;
  textio::TextFile contestantOutput;
  textio::TextFile testInput;
  textio::TextFile referenceOutput;
  textio::TextFile gradeFile;
};

}  // namespace harness
