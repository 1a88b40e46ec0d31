// The placement task: its test input, its limits, an exact solver and a
// judge of placements by the task's rules.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "checks/placement/placement_check.h"
#include "common/juryreader.h"

namespace tools {

inline constexpr int32_t kMaxItems = placement::kDataItemLimit;
inline constexpr int32_t kMaxPosition = placement::kDataPositionLimit;

// One item as read, before the checker narrows it to 8 bits.
struct PlacementItem {
  int32_t length = 0;
  int32_t lastPosition = 0;
  int32_t profit = 0;
};

struct PlacementInput {
  int32_t positionCount = 0;
  int32_t itemCount = 0;
  std::vector<PlacementItem> items;  // the item lines the file holds, at most kMaxItems
};

struct Placement {
  int32_t item = 0;  // from 1, in the order of the item lines
  int32_t start = 0;
};

struct Solution {
  int32_t profit = 0;
  std::vector<Placement> placements;  // in increasing start order
};

// Reads a test input as the checker does. Item lines are read while the file
// lasts, for at most min(ItemCount, kMaxItems) items; none when ItemCount is
// out of 1..kMaxItems. A bad token is left in r.error().
PlacementInput ReadPlacementInput(JuryReader& r);

// The problems of a test input against the limits, one line each, empty when
// it keeps them: 1..kMaxItems items, all present, PositionCount 1..kMaxPosition,
// Length 1..127 and LastPosition -128..kMaxPosition (kept as signed 8-bit),
// Profit 0..255 (kept as unsigned 8-bit).
std::vector<std::string> CheckLimits(const PlacementInput& in);
std::vector<std::string> CheckCounts(int32_t positionCount, int32_t itemCount);
std::vector<std::string> CheckItem(int32_t number, const PlacementItem& item);

// An optimal placement. Requires an input that keeps the limits.
Solution Solve(const PlacementInput& in);

// Why the placements break the task's rules (item number or start out of
// range, an end beyond LastPosition, a shared position, an item placed
// twice); nullopt when they keep them.
std::optional<std::string> JudgePlacements(const PlacementInput& in,
                                           const std::vector<Placement>& placements);

// The total profit of placements that JudgePlacements accepts.
int32_t TotalProfit(const PlacementInput& in, const std::vector<Placement>& placements);

// The solver's output: the profit, the number of placements, then one
// "item start" line each; every line ends in CR LF.
std::string FormatSolution(const Solution& s);

}  // namespace tools
