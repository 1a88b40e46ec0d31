// The placement task's check: the stated profit (criterion 1) and the
// listed placements (criterion 2).
#pragma once

#include <array>
#include <cstdint>

#include "harness/task_check.h"

namespace placement {

// Limits that the task's test data keeps: at most 300 items, and no item's
// LastPosition above 100, so that every accepted placement stays on the row.
// The check tests neither; the jury's tools do.
inline constexpr int32_t kDataItemLimit = 300;
inline constexpr int32_t kDataPositionLimit = 100;

// Items a test input may hold. An item line beyond them, while the test
// input still holds data, stops the program with 201.
inline constexpr int32_t kItemPlaces = 1 << 20;
// Every position an 8-bit LastPosition allows.
inline constexpr int32_t kPositionPlaces = 127;

// Three parallel arrays, as the item lines give them, each field kept in
// its low 8 bits.
struct ItemTable {
  std::array<int8_t, kItemPlaces> length;
  std::array<int8_t, kItemPlaces> lastPosition;
  std::array<uint8_t, kItemPlaces> profit;
};

struct PlacementItem {
  int8_t length = 0;
  int8_t lastPosition = 0;
  uint8_t profit = 0;
};

// What the check keeps while it judges one test case, zero at start. The
// program holds one in static storage (the item table is 3 MiB; untouched
// pages cost nothing) and hands it to the check.
struct PlacementState {
  ItemTable items{};
  int32_t itemsRead = 0;  // item lines read this test case; the rest are 0 0 0
  std::array<bool, kPositionPlaces + 1> occupied{};  // [1..127]
};

// The check itself, working on the state it is given.
class PlacementCheck {
 public:
  explicit PlacementCheck(PlacementState& state) : state_(state) {}
  void Check(const harness::TestCase& test);

 private:
  PlacementState& state_;
};

// The last position a placement at `start` covers, in 32-bit wrap-around.
int32_t EndPosition(int8_t length, int32_t start);

}  // namespace placement
