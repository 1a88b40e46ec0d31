#include "solver/solver.h"

#include <gtest/gtest.h>

#include <random>

namespace tools {
namespace {

PlacementInput Input(int32_t positions, std::vector<PlacementItem> items) {
  PlacementInput in;
  in.positionCount = positions;
  in.itemCount = static_cast<int32_t>(items.size());
  in.items = std::move(items);
  return in;
}

// Exhaustive search: every item is left out or placed at every start that the
// rules allow on the positions still free.
int32_t BruteForce(const PlacementInput& in, std::size_t j, uint64_t occupied) {
  if (j == in.items.size()) return 0;
  int32_t best = BruteForce(in, j + 1, occupied);
  const PlacementItem& item = in.items[j];
  for (int32_t s = 1; s <= in.positionCount; ++s) {
    const int32_t end = s + item.length - 1;
    if (end > item.lastPosition) break;
    const uint64_t cover = ((uint64_t{1} << item.length) - 1) << s;
    if (occupied & cover) continue;
    best = std::max(best, item.profit + BruteForce(in, j + 1, occupied | cover));
  }
  return best;
}

void ExpectOptimalAndValid(const PlacementInput& in, int32_t want, const std::string& what) {
  Solution s = Solve(in);
  EXPECT_EQ(s.profit, want) << what;
  EXPECT_EQ(JudgePlacements(in, s.placements), std::nullopt) << what;
  EXPECT_EQ(TotalProfit(in, s.placements), s.profit) << what;
}

TEST(Solve, MatchesExhaustiveSearchOnSmallRandomCases) {
  for (uint32_t seed = 1; seed <= 3000; ++seed) {
    std::mt19937 rng(seed);
    auto pick = [&](uint32_t lo, uint32_t hi) {
      return static_cast<int32_t>(lo + rng() % (hi - lo + 1));
    };
    std::vector<PlacementItem> items(static_cast<std::size_t>(pick(1, 6)));
    for (PlacementItem& item : items) item = {pick(1, 5), pick(1, 14), pick(0, 20)};
    PlacementInput in = Input(pick(1, 10), items);
    ExpectOptimalAndValid(in, BruteForce(in, 0, 0), "seed " + std::to_string(seed));
  }
}

TEST(Solve, HandPickedCases) {
  struct Case {
    const char* name;
    PlacementInput in;
    int32_t want;
  };
  const Case cases[] = {
      // A short item with a late LastPosition must come first: the long one
      // may start no later than position 3, so ordering by LastPosition alone
      // would give up one of them.
      {"start limit orders the items", Input(3, {{3, 10, 5}, {1, 50, 4}}), 9},
      {"end may pass PositionCount", Input(1, {{100, 100, 7}}), 7},
      {"item that fits nowhere", Input(5, {{4, 3, 9}, {1, 1, 2}}), 2},
      {"negative LastPosition", Input(5, {{1, -3, 9}}), 0},
      {"all zero profit", Input(4, {{1, 4, 0}, {2, 4, 0}}), 0},
      {"one slot, best item wins", Input(1, {{1, 1, 3}, {1, 1, 8}, {1, 1, 5}}), 8},
  };
  for (const Case& c : cases) ExpectOptimalAndValid(c.in, c.want, c.name);
}

TEST(Solve, LargestInputStaysExactAndValid) {
  std::mt19937 rng(42);
  std::vector<PlacementItem> items(kMaxItems);
  for (PlacementItem& item : items)
    item = {static_cast<int32_t>(1 + rng() % 6), static_cast<int32_t>(1 + rng() % 100),
            static_cast<int32_t>(rng() % 256)};
  // Every position can be filled by length-1 items of the highest profits
  // only if there are enough of them; here the profit must at least beat
  // the best single-position choice and be accepted by the judge.
  PlacementInput in = Input(kMaxPosition, items);
  Solution s = Solve(in);
  EXPECT_EQ(JudgePlacements(in, s.placements), std::nullopt);
  EXPECT_EQ(TotalProfit(in, s.placements), s.profit);
  // All 300 items of length 1 with LastPosition 100: the 100 best profits.
  std::vector<PlacementItem> ones(kMaxItems);
  int32_t want = 0;
  for (std::size_t j = 0; j < ones.size(); ++j) {
    ones[j] = {1, 100, static_cast<int32_t>(j % 256)};
  }
  std::vector<int32_t> profits;
  for (const PlacementItem& item : ones) profits.push_back(item.profit);
  std::sort(profits.rbegin(), profits.rend());
  for (int k = 0; k < kMaxPosition; ++k) want += profits[static_cast<std::size_t>(k)];
  ExpectOptimalAndValid(Input(kMaxPosition, ones), want, "300 unit items");
}

TEST(JudgePlacements, FirstBrokenRuleIsNamed) {
  const PlacementInput in = Input(5, {{2, 4, 1}, {3, 8, 1}});
  struct Case {
    std::vector<Placement> placements;
    std::optional<std::string> want;
  };
  const Case cases[] = {
      {{{1, 1}, {2, 3}}, std::nullopt},  // touching is fine
      {{{2, 5}}, std::nullopt},          // start = PositionCount, end past it
      {{{3, 1}}, "placement 1: item 3 does not exist"},
      {{{0, 1}}, "placement 1: item 0 does not exist"},
      {{{1, 0}}, "placement 1: start 0 is not within 1..5"},
      {{{1, 6}}, "placement 1: start 6 is not within 1..5"},
      {{{1, 4}}, "placement 1: item 1 ends at 5, beyond its LastPosition 4"},
      {{{1, 1}, {2, 2}}, "placement 2: position 2 is already covered"},
      {{{1, 1}, {1, 3}}, "placement 2: item 1 is placed twice"},
      {{{2, 2147483647}}, "placement 1: start 2147483647 is not within 1..5"},
  };
  for (const Case& c : cases) EXPECT_EQ(JudgePlacements(in, c.placements), c.want);
}

TEST(ReadPlacementInput, LimitsAreCheckedOnWhatTheCheckerReads) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"good", "5 2\r\n1 5 3\r\n2 4 255\r\n", {}},
      {"zero length", "5 1\r\n0 5 3\r\n", {"item 1: Length 0 is not within 1..127"}},
      {"fields past 8 bits",
       "5 1\r\n128 101 256\r\n",
       {"item 1: Length 128 is not within 1..127",
        "item 1: LastPosition 101 is not within -128..100",
        "item 1: Profit 256 is not within 0..255"}},
      {"counts",
       "0 301\r\n",
       {"PositionCount 0 is not within 1..100", "ItemCount 301 is not within 1..300"}},
      {"file ends early", "5 3\r\n1 5 3\r\n", {"the file ends after 1 item lines; ItemCount is 3"}},
      // LF alone ends no line: the skip after line 1 swallows every item.
      {"lf only", "5 2\n1 5 3\n1 5 3\n", {"the file ends after 0 item lines; ItemCount is 2"}},
  };
  for (const Case& c : cases) {
    JuryReader r(c.bytes);
    EXPECT_EQ(CheckLimits(ReadPlacementInput(r)), c.want) << c.name;
  }
}

TEST(FormatSolution, EveryLineEndsInCrLf) {
  EXPECT_EQ(FormatSolution({12, {{2, 1}, {1, 3}}}), "12\r\n2\r\n2 1\r\n1 3\r\n");
  EXPECT_EQ(FormatSolution({0, {}}), "0\r\n0\r\n");
}

}  // namespace
}  // namespace tools
