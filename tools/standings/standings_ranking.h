// The order of a standings table: equal totals share a rank (1, 2, 2, 4),
// and among them the order is by name in byte order. Entries without a total
// (something kept their figure from being summary's) get no rank and follow
// all ranked ones, by name.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tools {

struct RankEntry {
  std::string name;  // bytes, compared unsigned
  std::optional<int> total;
};

struct Ranked {
  std::size_t entry;  // index into the entries
  int rank;           // 0: no rank
};

std::vector<Ranked> RankEntries(const std::vector<RankEntry>& entries);

}  // namespace tools
