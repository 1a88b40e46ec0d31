// The order of a standings table: equal totals share a rank (1, 2, 2, 4),
// and among them the order is by name in the chosen collation. Entries
// without a total (something kept their figure from being summary's) get no
// rank and follow all ranked ones, by name.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

// How names compare: a locale's collation (ICU's), or the names' bytes.
class NameOrder {
 public:
  // The byte order.
  NameOrder();
  // "C" is the byte order; any other locale must be one ICU collates.
  // Empty with `error` set otherwise.
  static std::optional<NameOrder> ForLocale(const std::string& locale, std::string& error);

  // A key whose bytes compare (unsigned) as the name does: the collation
  // key of the name as shown (DisplayName), or the bytes themselves.
  std::string Key(std::string_view name) const;
  // <0, 0, >0. Names the collation holds equal fall back to their bytes, so
  // that the order is total.
  int Compare(std::string_view a, std::string_view b) const;
  // The locale collated by ("hu"); empty for the byte order.
  const std::string& Locale() const { return locale_; }
  // The locale's name in a language ("Hungarian" in "en", "magyar" in "hu").
  std::string LocaleName(const std::string& language) const;

 private:
  struct Collator;
  std::shared_ptr<const Collator> collator_;  // null: bytes
  std::string locale_;
};

struct RankEntry {
  std::string name;  // bytes
  std::optional<int> total;
};

struct Ranked {
  std::size_t entry;   // index into the entries
  int rank;            // 0: no rank
  std::size_t byName;  // the entry's place in the name order, from 0
};

std::vector<Ranked> RankEntries(const std::vector<RankEntry>& entries,
                                const NameOrder& order = NameOrder());

}  // namespace tools
