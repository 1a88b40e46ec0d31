#include "checks/placement/placement_check.h"

#include <cstddef>
#include <string_view>

#include "checks/placement/messages.h"
#include "textio/errors.h"
#include "textio/ioerror.h"
#include "textio/read.h"
#include "textio/runstop.h"
#include "textio/stopsites.h"
#include "textio/textfile.h"

namespace placement {
namespace {

using textio::TextFile;

using enum textio::stops::PlacementStep;

constexpr int16_t kProfitCriterion = 1;
constexpr int16_t kPlacementCriterion = 2;

// Items past the end of the test input read as 0 0 0; they are not stored.
PlacementItem Item(const PlacementState& s, int32_t itemsRead, int32_t number) {
  if (number > itemsRead) return {};
  std::size_t i = static_cast<std::size_t>(number - 1);
  return {s.items.length[i], s.items.lastPosition[i], s.items.profit[i]};
}

struct TestInputHeader {
  int32_t positionCount = 0;
  int32_t itemCount = 0;
};

// Reads the test input; the item lines stop where the file ends.
TestInputHeader ReadTestInput(PlacementState& s, TextFile& in) {
  TestInputHeader header;
  header.positionCount = textio::ReadInteger(in);
  header.itemCount = textio::ReadInteger(in);
  textio::SkipLine(in);
  textio::CheckStep(Site(kTestInputHeader));
  s.itemsRead = 0;
  for (int32_t j = 1; j <= header.itemCount; ++j) {
    bool ended = textio::TextEnded(in);
    textio::CheckStep(Site(kPeek));
    if (ended) break;
    if (j > kItemPlaces) textio::RunStop(textio::kErrorRange, Site(kItemPlace));
    int32_t length = textio::ReadInteger(in);
    int32_t lastPosition = textio::ReadInteger(in);
    int32_t profit = textio::ReadInteger(in);
    textio::SkipLine(in);
    textio::CheckStep(Site(kItemLine));
    std::size_t i = static_cast<std::size_t>(j - 1);
    // Item fields keep the low 8 bits of the number read.
    s.items.length[i] = static_cast<int8_t>(length);
    s.items.lastPosition[i] = static_cast<int8_t>(lastPosition);
    s.items.profit[i] = static_cast<uint8_t>(profit);
    s.itemsRead = j;
  }
  return header;
}

int32_t ReadOptimalProfit(TextFile& ref) {
  int32_t optimal = textio::ReadInteger(ref);
  textio::SkipLine(ref);
  textio::CheckStep(Site(kReferenceLine));
  return optimal;
}

// Contestant's reads are unchecked: a failure is taken and becomes a message.
bool ReadFailed() { return textio::PendingIoError() != 0 && textio::TakeIoError() != 0; }

}  // namespace

int32_t EndPosition(int8_t length, int32_t start) {
  uint32_t end =
      static_cast<uint32_t>(static_cast<int32_t>(length)) + static_cast<uint32_t>(start) - 1u;
  return static_cast<int32_t>(end);  // 32-bit wrap-around
}

void PlacementCheck::Check(const harness::TestCase& test) {
  PlacementState& s = state_;
  s.occupied.fill(false);

  const auto [positionCount, itemCount] = ReadTestInput(s, test.TestInput());
  const int32_t optimalProfit = ReadOptimalProfit(test.ReferenceOutput());

  TextFile& out = test.ContestantOutput();
  int32_t declaredProfit = textio::ReadInteger(out);
  textio::SkipLine(out);
  if (ReadFailed() || declaredProfit != optimalProfit) {
    test.SetMessage(kProfitCriterion, kWrongProfit);
    return;
  }
  test.SetResult(kProfitCriterion, 1);
  test.SetMessage(kProfitCriterion, kCorrect);

  int32_t placementCount = textio::ReadInteger(out);
  textio::SkipLine(out);
  if (ReadFailed()) {
    test.SetMessage(kPlacementCriterion, kFormatError852);
    return;
  }

  // A placement line past the end of the output reads item 0 and fails the
  // range test, so this loop never outruns the file.
  int32_t profitSum = 0;
  // Fixed from here on; a local, so that the reads between do not reload it.
  const int32_t itemsRead = s.itemsRead;
  for (int32_t t = 1; t <= placementCount; ++t) {
    int32_t number = textio::ReadInteger(out);
    int32_t start = textio::ReadInteger(out);
    textio::SkipLine(out);
    if (ReadFailed()) {
      test.SetMessage(kPlacementCriterion, kFormatError1250);
      return;
    }
    // Only the start is tested against PositionCount; the end is bounded by
    // the item's LastPosition alone.
    if (number < 1 || number > itemCount || start < 1 || start > positionCount) {
      // Criterion 1 on purpose, as for every faulty placement below: its result
      // stays 1 and only its message changes; criterion 2 keeps nothing.
      test.SetMessage(kProfitCriterion, kFormatError1250);
      return;
    }
    const PlacementItem item = Item(s, itemsRead, number);
    const int32_t end = EndPosition(item.length, start);
    if (end > item.lastPosition) {
      test.SetMessage(kProfitCriterion, kBadPlacement);  // criterion 1, as above
      return;
    }
    // Added before the overlap test, as the rules order it; an overlap ends
    // the check, so the sum is never used then. The sum wraps around in 32 bits.
    profitSum = static_cast<int32_t>(static_cast<uint32_t>(profitSum) + item.profit);
    // 1 <= start and end <= lastPosition <= 127: every x is a table place.
    for (int32_t x = start; x <= end; ++x) {
      bool& flag = s.occupied[static_cast<std::size_t>(x)];
      if (flag) {
        test.SetMessage(kProfitCriterion, kBadPlacement);  // criterion 1, as above
        return;
      }
      flag = true;
    }
  }
  if (profitSum != optimalProfit) {
    // Criterion 1 again, though criterion 1 (the stated profit) was met.
    test.SetMessage(kProfitCriterion, kNotOptimal);
  } else {
    test.SetResult(kPlacementCriterion, 1);
    test.SetMessage(kPlacementCriterion, kCorrect);
  }
}

}  // namespace placement
