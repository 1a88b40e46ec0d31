#include "standings/standings_ranking.h"

#include <algorithm>
#include <numeric>

namespace tools {

std::vector<Ranked> RankEntries(const std::vector<RankEntry>& entries) {
  std::vector<std::size_t> order(entries.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // std::string compares its chars as unsigned bytes.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const RankEntry& x = entries[a];
    const RankEntry& y = entries[b];
    if (x.total.has_value() != y.total.has_value()) return x.total.has_value();
    if (x.total != y.total) return *x.total > *y.total;
    return x.name < y.name;
  });
  std::vector<Ranked> ranked;
  ranked.reserve(order.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    const RankEntry& e = entries[order[i]];
    int rank = 0;
    if (e.total.has_value()) {
      bool tie = i > 0 && entries[order[i - 1]].total == e.total;
      rank = tie ? ranked.back().rank : static_cast<int>(i) + 1;
    }
    ranked.push_back({order[i], rank});
  }
  return ranked;
}

}  // namespace tools
