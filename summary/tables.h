// All state of one run: the contest's and the grades' tables, fixed in size
// and zero at start, and the two files the program opens itself.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "textio/lenstring.h"
#include "textio/real6.h"
#include "textio/runstop.h"
#include "textio/textfile.h"

namespace summary {

// The program's limits; a count read may declare more, and the first table
// access beyond a limit stops with 201.
inline constexpr uint32_t kTaskLimit = 5;
inline constexpr uint32_t kTestLimit = 15;
inline constexpr uint32_t kCriterionLimit = 6;

using PerTest = std::array<std::array<int16_t, kCriterionLimit>, kTestLimit>;
using MessagesPerTest = std::array<std::array<textio::String80, kCriterionLimit>, kTestLimit>;

struct SummaryState {
  textio::String255 contestDir;
  uint16_t taskCount = 0;
  uint16_t maxTotal = 0;
  uint16_t scoreTotal = 0;

  // Per task, indexed task - 1.
  std::array<textio::String255, kTaskLimit> taskName{};
  std::array<textio::Real6, kTaskLimit> timeLimit{};  // kept, never used
  std::array<uint8_t, kTaskLimit> testCount{};
  std::array<uint8_t, kTaskLimit> criterionCount{};
  std::array<int16_t, kTaskLimit> taskMax{};
  std::array<int16_t, kTaskLimit> taskScore{};

  // Per task, test case and criterion, each indexed from 0.
  std::array<PerTest, kTaskLimit> points{};
  std::array<PerTest, kTaskLimit> earned{};
  std::array<MessagesPerTest, kTaskLimit> messageLine{};
  std::array<std::array<int32_t, kTestLimit>, kTaskLimit> testTime{};

  textio::TextFile input;   // verseny.dat, then each grade file in turn
  textio::TextFile report;  // EREDMENY.TXT
};

// Index tests: a 1-based index inside its range gives its 0-based place;
// outside it the program stops with 201 at `site`.
std::size_t TaskIndex(uint32_t task, textio::StopSite site);
std::size_t TestIndex(uint32_t test, textio::StopSite site);
std::size_t CriterionIndex(uint32_t criterion, textio::StopSite site);

}  // namespace summary
