/*
 * Builds the order of a standings table in two sorts: entries are first put in name order, then
 * stably sorted by falling total, so ties keep the name order. Names compare through collation
 * keys, or through their own bytes when no collator is held. ForLocale is the way to an order with
 * a collator; a default NameOrder compares bytes. Compare makes its keys anew on each call, while
 * RankEntries makes one per entry up front and sorts indices, leaving the entries in place.
 */
#include "standings/standings_ranking.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <numeric>

#include "common/textdecode.h"

namespace tools {

struct NameOrder::Collator {
  std::unique_ptr<icu::Collator> icu;
};

NameOrder::NameOrder() = default;

// On failure the result is empty and only then is `error` written; on success it keeps what it
// held.
std::optional<NameOrder> NameOrder::ForLocale(const std::string& locale, std::string& error) {
  NameOrder order;
  if (locale == "C") return order;
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale loc(locale.c_str());
  std::unique_ptr<icu::Collator> icu(icu::Collator::createInstance(loc, status));
  // ICU falls back to its root order for a locale it does not know; a valid
  // locale left empty says so.
  std::string valid = icu && U_SUCCESS(status) ? icu->getLocale(ULOC_VALID_LOCALE, status).getName()
                                               : std::string();
  // An empty one would be the environment's.
  if (locale.empty() || loc.isBogus() || valid.empty() || U_FAILURE(status)) {
    // The locale came from outside, so it goes through DisplayName before it enters the message.
    error = "no collation is known for the locale " + DisplayName(locale) +
            " (try hu, en, de, or C for the byte order)";
    return std::nullopt;
  }
  order.collator_ = std::make_shared<const Collator>(Collator{std::move(icu)});
  order.locale_ = locale;
  return order;
}

std::string NameOrder::LocaleName(const std::string& language) const {
  icu::UnicodeString name;
  icu::Locale(locale_.c_str()).getDisplayName(icu::Locale(language.c_str()), name);
  std::string utf8;
  name.toUTF8String(utf8);
  return utf8;
}

std::string NameOrder::Key(std::string_view name) const {
  if (!collator_) return std::string(name);
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(DisplayName(name));
  // A first guess at the size. getSortKey returns the length it needs, so a key of 90 bytes makes
  // the first pass grow the buffer to 90 and the second fill it.
  std::string key(64, '\0');
  for (;;) {
    int32_t n = collator_->icu->getSortKey(text, reinterpret_cast<uint8_t*>(key.data()),
                                           static_cast<int32_t>(key.size()));
    // An empty key makes ByKey fall back to the names' bytes.
    if (n <= 0) return {};
    if (static_cast<std::size_t>(n) <= key.size()) {
      key.resize(static_cast<std::size_t>(n));
      return key;
    }
    key.resize(static_cast<std::size_t>(n));
  }
}

namespace {

// By key, then by bytes (std::string_view compares its chars unsigned).
int ByKey(std::string_view keyA, std::string_view a, std::string_view keyB, std::string_view b) {
  int c = keyA.compare(keyB);
  return c != 0 ? c : a.compare(b);
}

}  // namespace

int NameOrder::Compare(std::string_view a, std::string_view b) const {
  return ByKey(Key(a), a, Key(b), b);
}

std::vector<Ranked> RankEntries(const std::vector<RankEntry>& entries, const NameOrder& order) {
  // One key per name, and the names in their order once.
  std::vector<std::string> keys;
  keys.reserve(entries.size());
  for (const RankEntry& e : entries) keys.push_back(order.Key(e.name));
  std::vector<std::size_t> byName(entries.size());
  std::iota(byName.begin(), byName.end(), std::size_t{0});
  std::sort(byName.begin(), byName.end(), [&](std::size_t a, std::size_t b) {
    int c = ByKey(keys[a], entries[a].name, keys[b], entries[b].name);
    // Entries with the same name fall back to their index, so the result does not depend on how
    // std::sort treats equals.
    return c != 0 ? c < 0 : a < b;
  });
  std::vector<std::size_t> place(entries.size());
  // The inverse of byName: {2, 0, 1} gives place[2] = 0, place[0] = 1 and place[1] = 2.
  for (std::size_t i = 0; i < byName.size(); ++i) place[byName[i]] = i;

  std::vector<std::size_t> table(byName);
  std::stable_sort(table.begin(), table.end(), [&](std::size_t a, std::size_t b) {
    const RankEntry& x = entries[a];
    const RankEntry& y = entries[b];
    if (x.total.has_value() != y.total.has_value()) return x.total.has_value();
    // Both have a total or neither has here, so unequal totals mean both can be dereferenced.
    return x.total != y.total && *x.total > *y.total;
  });
  std::vector<Ranked> ranked;
  ranked.reserve(table.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    const RankEntry& e = entries[table[i]];
    int rank = 0;
    if (e.total.has_value()) {
      // Totals 9, 7, 5, 5, 1 give ranks 1, 2, 3, 3, 5. Ranked entries come first, so the one
      // before a ranked entry is ranked too.
      bool tie = i > 0 && entries[table[i - 1]].total == e.total;
      rank = tie ? ranked.back().rank : static_cast<int>(i) + 1;
    }
    ranked.push_back({table[i], rank, place[table[i]]});
  }
  return ranked;
}

}  // namespace tools
