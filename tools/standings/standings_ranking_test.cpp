#include "standings/standings_ranking.h"

#include <gtest/gtest.h>

#include <string>

namespace tools {
namespace {

// "name:rank" in table order.
std::string Table(const std::vector<RankEntry>& entries) {
  std::string s;
  for (const Ranked& r : RankEntries(entries)) {
    if (!s.empty()) s += ' ';
    s += entries[r.entry].name + ":" + (r.rank == 0 ? "-" : std::to_string(r.rank));
  }
  return s;
}

TEST(RankEntries, TiesShareARankAndTheNextSkips) {
  EXPECT_EQ(Table({{"d", 5}, {"c", 7}, {"b", 5}, {"a", 9}, {"e", 1}}), "a:1 c:2 b:3 d:3 e:5");
  EXPECT_EQ(Table({{"b", 3}, {"a", 3}, {"c", 3}}), "a:1 b:1 c:1");
  EXPECT_EQ(Table({{"x", 0}, {"y", 10}, {"z", 10}, {"w", 0}}), "y:1 z:1 w:3 x:3");
  EXPECT_EQ(Table({}), "");
}

TEST(RankEntries, UnrankedFollowByName) {
  EXPECT_EQ(Table({{"b", std::nullopt}, {"c", 2}, {"a", std::nullopt}, {"d", 2}}),
            "c:1 d:1 a:- b:-");
}

TEST(RankEntries, NamesCompareAsUnsignedBytes) {
  // 0xC3 (UTF-8 lead of an accented letter) sorts after every ASCII byte.
  EXPECT_EQ(Table({{"\xC3\x81gi", 4}, {"Zoli", 4}, {"abel", 4}}), "Zoli:1 abel:1 \xC3\x81gi:1");
}

}  // namespace
}  // namespace tools
