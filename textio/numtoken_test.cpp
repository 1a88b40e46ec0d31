/*
 * Runs tables of number tokens through ParseIntegerToken, with one test body shared by the
 * decimal, hexadecimal and malformed groups. A new token needs only another Case in the group it
 * belongs to.
 */
#include "numtoken.h"

#include <gtest/gtest.h>

#include <string_view>

namespace textio {
namespace {

std::optional<int32_t> Parse(std::string_view s) {
  return ParseIntegerToken({reinterpret_cast<const uint8_t*>(s.data()), s.size()});
}

// A value of {} is std::nullopt, a refused token, and so differs from an expected 0.
struct Case {
  const char* token;
  std::optional<int32_t> value;
};

void PrintTo(const Case& c, std::ostream* os) { *os << '"' << c.token << '"'; }

class IntegerToken : public ::testing::TestWithParam<Case> {};

TEST_P(IntegerToken, Converts) {
  const Case& c = GetParam();
  EXPECT_EQ(Parse(c.token), c.value) << c.token;
}

INSTANTIATE_TEST_SUITE_P(Decimal, IntegerToken,
                         ::testing::Values(Case{"0", 0}, Case{"+7", 7}, Case{"-0", 0},
                                           Case{"000000000000000000000000000000012", 12},
                                           Case{"2147483647", 2147483647},
                                           Case{"-2147483648", INT32_MIN}));
// Leading zeros leave the accumulator at 0, so the 17 digits of $000000000FFFFFFFF still fit.
// Negating $80000000 wraps to the same bits.
INSTANTIATE_TEST_SUITE_P(Hexadecimal, IntegerToken,
                         ::testing::Values(Case{"$1F", 31}, Case{"$1f", 31}, Case{"-$10", -16},
                                           Case{"$FFFFFFFF", -1}, Case{"$80000000", INT32_MIN},
                                           Case{"-$80000000", INT32_MIN},
                                           Case{"$000000000FFFFFFFF", -1}, Case{"+$A", 10}));
// $100000000 fails at its ninth digit: after eight the accumulator is $10000000, already above
// $0FFFFFFF, and another shift would lose the top bit.
INSTANTIATE_TEST_SUITE_P(Malformed, IntegerToken,
                         ::testing::Values(Case{"12abc", {}}, Case{"1,5", {}}, Case{"1.5", {}},
                                           Case{"-", {}}, Case{"+", {}}, Case{"$", {}},
                                           Case{"-$", {}}, Case{"--1", {}}, Case{"+-1", {}},
                                           Case{"2147483648", {}}, Case{"-2147483649", {}},
                                           Case{"$100000000", {}}, Case{"$G", {}}, Case{"1$", {}},
                                           Case{"$-1", {}}, Case{"", {}}, Case{"\xA0", {}}));

}  // namespace
}  // namespace textio
