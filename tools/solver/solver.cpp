#include "solver/solver.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace tools {

namespace {

std::string Field(int32_t number, const char* name, int32_t value, const std::string& rule) {
  return "item " + std::to_string(number) + ": " + name + " " + std::to_string(value) + " " + rule;
}

// The last position an item may cover once the start limit is folded in:
// start = end - Length + 1 <= PositionCount, so end <= PositionCount +
// Length - 1. With that, "start in 1..PositionCount and end <= LastPosition"
// becomes the single bound end <= Deadline.
int32_t Deadline(const PlacementInput& in, const PlacementItem& item) {
  return std::min(item.lastPosition, in.positionCount + item.length - 1);
}

}  // namespace

PlacementInput ReadPlacementInput(JuryReader& r) {
  PlacementInput in;
  in.positionCount = r.ReadInteger();
  in.itemCount = r.ReadInteger();
  r.SkipLine();
  if (in.itemCount < 1 || in.itemCount > kMaxItems) return in;
  for (int32_t j = 1; j <= in.itemCount && !r.Ended() && !r.error(); ++j) {
    PlacementItem item;
    item.length = r.ReadInteger();
    item.lastPosition = r.ReadInteger();
    item.profit = r.ReadInteger();
    r.SkipLine();
    in.items.push_back(item);
  }
  return in;
}

std::vector<std::string> CheckItem(int32_t number, const PlacementItem& item) {
  std::vector<std::string> problems;
  if (item.length < 1 || item.length > 127)
    problems.push_back(Field(number, "Length", item.length, "is not within 1..127"));
  if (item.lastPosition < -128 || item.lastPosition > kMaxPosition)
    problems.push_back(Field(number, "LastPosition", item.lastPosition,
                             "is not within -128.." + std::to_string(kMaxPosition)));
  if (item.profit < 0 || item.profit > 255)
    problems.push_back(Field(number, "Profit", item.profit, "is not within 0..255"));
  return problems;
}

std::vector<std::string> CheckCounts(int32_t positionCount, int32_t itemCount) {
  std::vector<std::string> problems;
  if (positionCount < 1 || positionCount > kMaxPosition)
    problems.push_back("PositionCount " + std::to_string(positionCount) + " is not within 1.." +
                       std::to_string(kMaxPosition));
  if (itemCount < 1 || itemCount > kMaxItems)
    problems.push_back("ItemCount " + std::to_string(itemCount) + " is not within 1.." +
                       std::to_string(kMaxItems));
  return problems;
}

std::vector<std::string> CheckLimits(const PlacementInput& in) {
  std::vector<std::string> problems = CheckCounts(in.positionCount, in.itemCount);
  if (in.itemCount < 1 || in.itemCount > kMaxItems) return problems;
  if (static_cast<int32_t>(in.items.size()) < in.itemCount)
    problems.push_back("the file ends after " + std::to_string(in.items.size()) +
                       " item lines; ItemCount is " + std::to_string(in.itemCount));
  for (std::size_t j = 0; j < in.items.size(); ++j) {
    std::vector<std::string> p = CheckItem(static_cast<int32_t>(j + 1), in.items[j]);
    problems.insert(problems.end(), p.begin(), p.end());
  }
  return problems;
}

// Why the dynamic programme is exact. With every Length >= 1, the rules
// "start in 1..PositionCount, end <= LastPosition" are one bound per item,
// end <= D (see Deadline). Take any valid placement and two neighbouring
// placed items A left of B with D(A) > D(B). Put B at A's start and A so that
// it ends where B ended: B ends no later than before, A ends at B's old end
// <= D(B) < D(A), and both stay inside the span the pair covered, so nothing
// else is touched. Repeating this sorts the placed items by D without losing
// profit. Then sliding every item left until it touches its neighbour (or
// position 1) only moves ends down. So an optimal set can be laid out packed
// from position 1 in order of D, and a set is feasible exactly when every
// prefix of it, so laid out, ends by the D of its last item. Over the items
// sorted by D, best[t] is the largest profit of a chosen set whose lengths sum
// to t; adding an item of length L is allowed when t + L <= D. Since D <= 100,
// t stays in 0..100 and the work is 300 x 101 steps.
Solution Solve(const PlacementInput& in) {
  const std::size_t n = in.items.size();
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return Deadline(in, in.items[a]) < Deadline(in, in.items[b]);
  });

  constexpr std::size_t kSpan = kMaxPosition + 1;
  constexpr int32_t kUnreachable = -1;
  // best[k][t]: the first k items in D order, total length t.
  std::vector<std::array<int32_t, kSpan>> best(n + 1);
  best[0].fill(kUnreachable);
  best[0][0] = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const PlacementItem& item = in.items[order[k]];
    const int32_t deadline = std::min(Deadline(in, item), kMaxPosition);
    best[k + 1] = best[k];
    if (item.length < 1) continue;  // refused before solving; never indexed by it
    for (int32_t t = item.length; t <= deadline; ++t) {
      const int32_t before = best[k][static_cast<std::size_t>(t - item.length)];
      if (before == kUnreachable) continue;
      int32_t& here = best[k + 1][static_cast<std::size_t>(t)];
      here = std::max(here, before + item.profit);
    }
  }

  Solution s;
  std::size_t t = 0;
  for (std::size_t u = 0; u < kSpan; ++u)
    if (best[n][u] > best[n][t]) t = u;
  s.profit = best[n][t];
  std::vector<std::size_t> chosen;  // in reverse D order
  for (std::size_t k = n; k > 0; --k) {
    if (best[k][t] == best[k - 1][t]) continue;
    chosen.push_back(order[k - 1]);
    t -= static_cast<std::size_t>(in.items[order[k - 1]].length);
  }
  int32_t start = 1;
  for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) {
    s.placements.push_back({static_cast<int32_t>(*it + 1), start});
    start += in.items[*it].length;
  }
  return s;
}

std::optional<std::string> JudgePlacements(const PlacementInput& in,
                                           const std::vector<Placement>& placements) {
  std::array<bool, kMaxPosition + 1> occupied{};
  std::vector<bool> used(in.items.size(), false);
  for (std::size_t t = 0; t < placements.size(); ++t) {
    const Placement& p = placements[t];
    const std::string where = "placement " + std::to_string(t + 1) + ": ";
    if (p.item < 1 || p.item > static_cast<int32_t>(in.items.size()))
      return where + "item " + std::to_string(p.item) + " does not exist";
    if (p.start < 1 || p.start > in.positionCount)
      return where + "start " + std::to_string(p.start) + " is not within 1.." +
             std::to_string(in.positionCount);
    const std::size_t index = static_cast<std::size_t>(p.item - 1);
    const PlacementItem& item = in.items[index];
    if (used[index]) return where + "item " + std::to_string(p.item) + " is placed twice";
    used[index] = true;
    // 64-bit: a start near the 32-bit limit must not wrap.
    const int64_t end = int64_t{p.start} + item.length - 1;
    if (item.length < 1 || end > item.lastPosition || end > kMaxPosition)
      return where + "item " + std::to_string(p.item) + " ends at " + std::to_string(end) +
             ", beyond its LastPosition " + std::to_string(item.lastPosition);
    for (int64_t x = p.start; x <= end; ++x) {
      bool& flag = occupied[static_cast<std::size_t>(x)];
      if (flag) return where + "position " + std::to_string(x) + " is already covered";
      flag = true;
    }
  }
  return std::nullopt;
}

int32_t TotalProfit(const PlacementInput& in, const std::vector<Placement>& placements) {
  int32_t sum = 0;
  for (const Placement& p : placements) {
    if (p.item < 1 || p.item > static_cast<int32_t>(in.items.size())) continue;
    sum += in.items[static_cast<std::size_t>(p.item - 1)].profit;
  }
  return sum;
}

std::string FormatSolution(const Solution& s) {
  std::string out =
      std::to_string(s.profit) + "\r\n" + std::to_string(s.placements.size()) + "\r\n";
  for (const Placement& p : s.placements)
    out += std::to_string(p.item) + " " + std::to_string(p.start) + "\r\n";
  return out;
}

}  // namespace tools
