#include "realformat.h"

#include <gtest/gtest.h>

#include <string>

#include "exactnum.h"
#include "numtoken.h"

namespace textio {
namespace {

// m * 2^p for m > 0.
Extended Make(uint64_t m, int32_t p, bool negative = false) {
  int32_t length = 0;
  while (length < 64 && (m >> length) != 0) ++length;
  return Extended{m << (64 - length), p + length - 1, negative};
}

Extended Quotient(int32_t a, int32_t b) {
  return ExtendedDiv(ExtendedFromInt(a), ExtendedFromInt(b)).value;
}

Extended Read(const std::string& s) {
  const std::optional<Extended> e =
      ParseRealTokenExtended({reinterpret_cast<const uint8_t*>(s.data()), s.size()});
  EXPECT_TRUE(e.has_value()) << s;
  return e.value_or(Extended{});
}

#define EXPECT_FORMAT(expected, value, decimals) \
  EXPECT_EQ(std::string(expected), FormatReal(value, decimals))

TEST(FormatRealTest, TickSeconds) {
  EXPECT_FORMAT("0.00", TicksToSeconds(0), 2);
  EXPECT_FORMAT("0.05", TicksToSeconds(1), 2);
  EXPECT_FORMAT("0.99", TicksToSeconds(18), 2);  // 0.989010989...
  EXPECT_FORMAT("5.00", TicksToSeconds(91), 2);
  EXPECT_FORMAT("54.89", TicksToSeconds(999), 2);
  EXPECT_FORMAT("54.95", TicksToSeconds(1000), 2);  // 54.945054945...
  EXPECT_FORMAT("1000.00", TicksToSeconds(18200), 2);
  // 10737418235 / 91 = 117993606 + 89/91; -10737418240 / 91 = -(117993607 + 3/91).
  EXPECT_FORMAT("117993606.98", TicksToSeconds(INT32_MAX), 2);
  EXPECT_FORMAT("-117993607.03", TicksToSeconds(INT32_MIN), 2);
}

TEST(FormatRealTest, Signs) {
  EXPECT_FORMAT("-0.00", Quotient(-1, 1000), 2);
  EXPECT_FORMAT("-0.00", Quotient(-4, 1000), 2);
  EXPECT_FORMAT("-0.00", Make(1, -16000, true), 2);
  EXPECT_FORMAT("-0", Quotient(-1, 3), 0);
  EXPECT_FORMAT("-5.00", ExtendedFromInt(-5), 2);
  EXPECT_FORMAT("0.00", (Extended{0, 0, true}), 2);  // a zero has no sign
}

TEST(FormatRealTest, CutRoundsHalfUp) {
  // Binary fractions are exact, so these are true halves at the cut.
  EXPECT_FORMAT("0.13", Make(1, -3), 2);         // 0.125
  EXPECT_FORMAT("0.38", Make(3, -3), 2);         // 0.375
  EXPECT_FORMAT("-0.13", Make(1, -3, true), 2);  // -0.125
  EXPECT_FORMAT("3", Make(5, -1), 0);            // 2.5
  EXPECT_FORMAT("2", Make(3, -1), 0);            // 1.5
  EXPECT_FORMAT("1", Make(1, -1), 0);            // 0.5
  EXPECT_FORMAT("0.0", Make(1, -5), 1);          // 0.03125
  EXPECT_FORMAT("0.03", Make(1, -5), 2);         // 0.03125
  EXPECT_FORMAT("0.0313", Make(1, -5), 4);       // 0.03125
  EXPECT_FORMAT("0.03125", Make(1, -5), 5);
  EXPECT_FORMAT("0.0312500", Make(1, -5), 7);
  EXPECT_FORMAT("1.00", Make(1023, -10), 2);  // 0.9990234375
  EXPECT_FORMAT("10.00", Make(2559, -8), 2);  // 9.99609375
  EXPECT_FORMAT("0.00", Make(1, -8), 2);      // 0.00390625
}

TEST(FormatRealTest, EighteenDigitsFirst) {
  // 1/200 = 2^68/25 * 2^-76, and 2^68 = 25k + 6: the nearest 64 bits lie
  // below 0.005 by 0.24 of an ulp. Its 18 digits are 5.00000000000000000e-3,
  // so the cut then rounds up.
  EXPECT_FORMAT("0.01", Read("0.005"), 2);
  EXPECT_FORMAT("0.01", Read("0.004" + std::string(19, '9')), 2);  // 20 digits
  EXPECT_FORMAT("0.00", Read("0.0049999999999999"), 2);
  // Ties at the 18th digit go to even.
  EXPECT_FORMAT("1000000000000000000", Read("1000000000000000005"), 0);
  EXPECT_FORMAT("1000000000000000020", Read("1000000000000000015"), 0);
  EXPECT_FORMAT("1000000000000000020", Read("1000000000000000025"), 0);
  EXPECT_FORMAT("1000000000000000010", Read("1000000000000000006"), 0);
  EXPECT_FORMAT("-1000000000000000040.00", Read("-1000000000000000035"), 2);
  // 2^64 = 18446744073709551616: the two digits past 18 are below a half.
  EXPECT_FORMAT("18446744073709551600", Make(1, 64), 0);
  // 2^63 - 1 rounded to 64 bits is exact: 9223372036854775807 -> ...780.
  EXPECT_FORMAT("9223372036854775810", Make(0x7FFFFFFFFFFFFFFFu, 0), 0);
  // 10^18 - 1 + about 0.9: the 19th digit carries into a 19-digit 10^18.
  EXPECT_FORMAT("1000000000000000000", Read("999999999999999999.9"), 0);
}

// The exact decimal digits of m * 2^p, and the power of ten of the last.
std::pair<std::string, int64_t> ExactDigits(uint64_t m, int32_t p) {
  ExactNum n;
  SetExact(n, m);
  int64_t exponent = 0;
  if (p >= 0) {
    ShiftLeft(n, static_cast<uint32_t>(p));
  } else {
    // m / 2^k = m * 5^k / 10^k
    for (int32_t i = 0; i < -p; ++i) MulSmall(n, 5);
    exponent = p;
  }
  std::string digits;
  while (!IsZero(n)) digits.insert(digits.begin(), static_cast<char>('0' + DivSmall(n, 10)));
  return {digits, exponent};
}

// Adds one in the last place of a decimal digit string.
void Increment(std::string& digits) {
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return;
    }
    digits[i] = '0';
  }
  digits.insert(digits.begin(), '1');
}

// The text by string arithmetic on the exact digits.
std::string Reference(uint64_t m, int32_t p, int decimals) {
  auto [digits, exponent] = ExactDigits(m, p);
  if (digits.size() > 18) {
    const std::string rest = digits.substr(18);
    digits.resize(18);
    exponent += static_cast<int64_t>(rest.size());
    const bool beyond = rest.find_first_not_of('0', 1) != std::string::npos;
    const bool odd = (digits.back() - '0') % 2 != 0;
    if (rest[0] > '5' || (rest[0] == '5' && (beyond || odd))) Increment(digits);
  }
  // As integer digits and decimals.
  if (exponent >= 0) {
    digits.append(static_cast<std::size_t>(exponent), '0');
    exponent = 0;
  }
  const std::size_t frac = static_cast<std::size_t>(-exponent);
  if (digits.size() <= frac) digits.insert(0, frac + 1 - digits.size(), '0');
  std::string whole = digits.substr(0, digits.size() - frac);
  std::string part = digits.substr(digits.size() - frac);
  const std::size_t keep = static_cast<std::size_t>(decimals);
  if (part.size() > keep) {
    const bool up = part[keep] >= '5';
    part.resize(keep);
    std::string joined = whole + part;
    if (up) Increment(joined);
    whole = joined.substr(0, joined.size() - keep);
    part = joined.substr(joined.size() - keep);
  } else {
    part.append(keep - part.size(), '0');
  }
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
  return decimals > 0 ? whole + "." + part : whole;
}

TEST(FormatRealTest, MatchesExactDecimalsOverTheRange) {
  uint64_t state = 0x13198A2E03707344u;
  auto next = [&] {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return state ^ (state >> 31);
  };
  // The reference needs m * 5^k exactly, which fits the exact numbers down
  // to about 2^-7000; below that every value writes as zeros anyway.
  const int32_t exponents[] = {-4000, -300, -70, -64, -20, -7,  -1,   0,    3,
                               10,    59,   60,  63,  64,  100, 1000, 8000, kExtendedMaxExponent};
  for (int32_t e : exponents) {
    for (int i = 0; i < 4; ++i) {
      const uint64_t m = next() | (uint64_t{1} << 63);
      const int decimals = static_cast<int>(next() % 6);
      const Extended v{m, e, false};
      ASSERT_EQ(Reference(m, e - 63, decimals), FormatReal(v, static_cast<int16_t>(decimals)))
          << m << " * 2^" << e - 63 << ", " << decimals;
    }
  }
  // The largest value, written whole with its 4933 digits.
  const Extended max{~uint64_t{0}, kExtendedMaxExponent, false};
  const std::string text = FormatReal(max, 2);
  EXPECT_EQ(Reference(~uint64_t{0}, kExtendedMaxExponent - 63, 2), text);
  EXPECT_EQ(4933u + 3u, text.size());
  EXPECT_FORMAT("0.00", (Extended{uint64_t{1} << 63, kExtendedMinExponent, false}), 2);
  EXPECT_FORMAT("-0.00000", (Extended{~uint64_t{0}, -16000, true}), 5);
}

// Values no operation builds (a significand without its top bit, an exponent
// beyond the format) and any count of decimals still give a well-formed text.
TEST(FormatRealTest, AnyInputGivesAWellFormedText) {
  const Extended values[] = {
      {1, INT32_MAX, false}, {1, INT32_MIN, true}, {~uint64_t{0}, INT32_MAX, true},
      {3, 0, false},         {1, -16440, false},   {uint64_t{1} << 63, 0, false},
  };
  const int16_t counts[] = {INT16_MIN, -1, 0, 1, 2, 40, 400};
  for (const Extended& v : values) {
    for (int16_t d : counts) {
      const std::string text = FormatReal(v, d);
      std::size_t i = text[0] == '-' ? 1 : 0;
      const std::size_t whole = text.find('.') == std::string::npos ? text.size() : text.find('.');
      ASSERT_LT(i, whole) << text;
      EXPECT_TRUE(whole - i == 1 || text[i] != '0') << text;  // no leading zeros
      for (; i < text.size(); ++i) {
        if (i != whole) {
          ASSERT_TRUE(text[i] >= '0' && text[i] <= '9') << text;
        }
      }
      EXPECT_EQ(d > 0 ? static_cast<std::size_t>(d) + 1 : 0, text.size() - whole) << text;
    }
  }
  EXPECT_FORMAT("3.00", (Extended{3, 63, false}), 2);  // 3 * 2^0, not normalized
}

}  // namespace
}  // namespace textio
