#include "standings/standings_ranking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace tools {
namespace {

NameOrder Order(const std::string& locale) {
  std::string error;
  std::optional<NameOrder> order = NameOrder::ForLocale(locale, error);
  EXPECT_TRUE(order) << locale << ": " << error;
  return order.value_or(NameOrder());
}

// "name:rank" in table order.
std::string Table(const std::vector<RankEntry>& entries, const NameOrder& order = NameOrder()) {
  std::string s;
  for (const Ranked& r : RankEntries(entries, order)) {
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

TEST(RankEntries, ByteOrderComparesUnsignedBytes) {
  // 0xC3 (UTF-8 lead of an accented letter) sorts after every ASCII byte.
  EXPECT_EQ(Table({{"\xC3\x81gi", 4}, {"Zoli", 4}, {"abel", 4}}, Order("C")),
            "Zoli:1 abel:1 \xC3\x81gi:1");
}

// Hungarian as its dictionaries order it: an accent counts only between
// words otherwise equal (a = á, e = é, o = ó, but ö and ő after o, ü and ű
// after u); cs, dz, dzs, gy, ly, ny, sz, ty and zs are letters of their own,
// after c, d, g, l, n, s, t and z.
TEST(NameOrder, HungarianCollation) {
  const NameOrder hu = Order("hu");
  const std::vector<std::string> ordered = {
      "ágnes", "anna",  "cukor", "csaba", "dudu",   "dzéta", "dzsó",   "éva",  "ezra",
      "gubó",  "gyula", "lujza", "lyuk",  "nulla",  "nyúl",  "oszkár", "ödön", "őz",
      "sün",   "szél",  "tüske", "tyúk",  "uszoda", "üst",   "űz",     "zoli", "zsófia"};
  for (std::size_t i = 0; i + 1 < ordered.size(); ++i) {
    EXPECT_LT(hu.Compare(ordered[i], ordered[i + 1]), 0) << ordered[i] << " < " << ordered[i + 1];
    EXPECT_GT(hu.Compare(ordered[i + 1], ordered[i]), 0) << ordered[i + 1] << " > " << ordered[i];
  }
  const struct {
    std::string a, b;
    int sign;
  } pairs[] = {
      {"eta", "éta", -1},       // the accent decides only here
      {"éva", "Éva", -1},       // and then the letter's case
      {"ödön", "őz", -1},       // ö = ő: the next letter decides
      {"ürge", "űr", 1},        // ü = ű
      {"kasza", "kassza", -1},  // ssz is sz twice
      {"ödön", "ödön", 0},
      // Equal to the collation (á precomposed, and a with a combining
      // accent): then by bytes.
      {"\xC3\xA1gi", "a\xCC\x81gi", 1},
  };
  for (const auto& p : pairs) {
    int c = hu.Compare(p.a, p.b);
    EXPECT_EQ((c > 0) - (c < 0), p.sign) << p.a << " vs " << p.b;
  }
  // The byte order puts every accented name after z.
  EXPECT_GT(Order("C").Compare("ágnes", "zsófia"), 0);
}

TEST(NameOrder, TiesAndTheNameOrderFollowTheCollation) {
  const NameOrder hu = Order("hu");
  std::vector<RankEntry> entries = {{"zsófia", 10},         {"ödön", 10}, {"éva", 10},
                                    {"ágnes", 10},          {"zoli", 12}, {"csaba", std::nullopt},
                                    {"cecil", std::nullopt}};
  EXPECT_EQ(Table(entries, hu), "zoli:1 ágnes:2 éva:2 ödön:2 zsófia:2 cecil:- csaba:-");
  EXPECT_EQ(Table(entries, Order("C")), "zoli:1 zsófia:2 ágnes:2 éva:2 ödön:2 cecil:- csaba:-");
  // byName: every entry's place among all names.
  std::vector<std::string> byName(entries.size());
  for (const Ranked& r : RankEntries(entries, hu)) byName[r.byName] = entries[r.entry].name;
  EXPECT_EQ(byName,
            (std::vector<std::string>{"ágnes", "cecil", "csaba", "éva", "ödön", "zoli", "zsófia"}));
}

TEST(NameOrder, ALocaleWithoutACollationIsRefused) {
  std::string error;
  EXPECT_FALSE(NameOrder::ForLocale("", error));
  EXPECT_FALSE(NameOrder::ForLocale("xx", error));
  EXPECT_NE(error.find("no collation is known for the locale xx"), std::string::npos) << error;
  EXPECT_TRUE(NameOrder::ForLocale("de", error));
  EXPECT_EQ(Order("hu").LocaleName("en"), "Hungarian");
  EXPECT_EQ(Order("hu").LocaleName("hu"), "magyar");
  // A name that is no UTF-8 is collated as shown, and never equal to another.
  const NameOrder hu = Order("hu");
  EXPECT_NE(hu.Compare("\xE1rv\xFF", "\\xE1rv\\xFF"), 0);
  EXPECT_LT(hu.Compare("\xE1rv\xFF", "anna"), 0);
}

}  // namespace
}  // namespace tools
