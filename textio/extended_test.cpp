#include "extended.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

namespace textio {
namespace {

__extension__ typedef unsigned __int128 U128;

// m * 2^p for m > 0, normalized so bit 63 is set.
Extended Make(uint64_t m, int32_t p, bool negative = false) {
  int32_t length = 0;
  while (length < 64 && (m >> length) != 0) ++length;
  return Extended{m << (64 - length), p + length - 1, negative};
}

Extended Max() { return Extended{~uint64_t{0}, kExtendedMaxExponent, false}; }
Extended Min() { return Extended{uint64_t{1} << 63, kExtendedMinExponent, false}; }

void ExpectSame(const Extended& expected, const Extended& actual, const char* what) {
  EXPECT_EQ(expected.significand, actual.significand) << what;
  EXPECT_EQ(expected.exponent, actual.exponent) << what;
  EXPECT_EQ(expected.negative, actual.negative) << what;
}

TEST(ExtendedTest, FromIntIsExact) {
  struct Case {
    int32_t value;
    Extended expected;
  };
  const Case cases[] = {
      {0, Extended{}},
      {1, Make(1, 0)},
      {5, Extended{0xA000000000000000u, 2, false}},
      {91, Make(91, 0)},
      {INT32_MAX, Make(0x7FFFFFFFu, 0)},
      {INT32_MIN, Extended{uint64_t{1} << 63, 31, true}},
      {-3, Make(3, 0, true)},
  };
  for (const Case& c : cases) ExpectSame(c.expected, ExtendedFromInt(c.value), "from int");
}

TEST(ExtendedTest, HalvesGoToEven) {
  struct Case {
    const char* what;
    ExtendedResult actual;
    Extended expected;
  };
  const uint64_t top = uint64_t{1} << 63;
  const Case cases[] = {
      // (2^63 + 3) * 3 = 3 * 2^63 + 9: 66 bits, the dropped bit is an exact
      // half; the kept 3 * 2^62 + 4 is even and stays (away from zero would
      // give + 5).
      {"half, even stays", ExtendedMul(Make(top + 3, 0), ExtendedFromInt(3)),
       Make(3 * (top >> 1) + 4, 1)},
      // (2^63 + 1) * 3: the kept 3 * 2^62 + 1 is odd and goes up to + 2.
      {"half, odd goes up", ExtendedMul(Make(top + 1, 0), ExtendedFromInt(-3)),
       Make(3 * (top >> 1) + 2, 1, true)},
      // (2^63 + 1) * 5 = 5 * 2^63 + 5: 67 bits, dropped bits 101 lie above
      // the half: up to 5 * 2^61 + 1.
      {"above half", ExtendedMul(Make(top + 1, 0), ExtendedFromInt(5)),
       Make(5 * (top >> 2) + 1, 2)},
      // 1/3: 2^65/3 = 12297829382473034410 + 2/3 rounds up to ...411.
      {"1/3", ExtendedDiv(ExtendedFromInt(1), ExtendedFromInt(3)),
       Make(12297829382473034411u, -65)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(0, c.actual.error) << c.what;
    ExpectSame(c.expected, c.actual.value, c.what);
  }
}

TEST(ExtendedTest, RangeLimits) {
  struct Case {
    const char* what;
    ExtendedResult actual;
    uint16_t error;
    Extended expected;
  };
  const Extended half = Make(1, -1);
  const Case cases[] = {
      {"max * 1", ExtendedMul(Max(), ExtendedFromInt(1)), 0, Max()},
      {"max * 2", ExtendedMul(Max(), ExtendedFromInt(2)), kErrorRealOverflow, Extended{}},
      {"max / 0.5", ExtendedDiv(Max(), half), kErrorRealOverflow, Extended{}},
      {"min * 1", ExtendedMul(Min(), ExtendedFromInt(1)), 0, Min()},
      {"min * 0.5", ExtendedMul(Min(), half), 0, Extended{}},
      {"-min / 3", ExtendedDiv(Min(), ExtendedFromInt(-3)), 0, Extended{}},
      // 253921 * 145295143558111 = 2^65 - 1; times 2^-16447 it lies below
      // 2^-16382, but the dropped bit is a half and the kept 2^64 - 1 is odd,
      // so it rounds up to exactly 2^-16382, which holds.
      {"rounds up into range", ExtendedMul(Make(253921, -8000), Make(145295143558111u, -8447)), 0,
       Min()},
      {"divide by zero", ExtendedDiv(ExtendedFromInt(1), Extended{}), kErrorDivideByZero,
       Extended{}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.error, c.actual.error) << c.what;
    ExpectSame(c.expected, c.actual.value, c.what);
  }
}

TEST(ExtendedTest, Compare) {
  struct Case {
    Extended a, b;
    int expected;
  };
  const Case cases[] = {
      {ExtendedFromInt(5), ExtendedFromInt(5), 0},
      {ExtendedFromInt(-5), ExtendedFromInt(5), -1},
      {ExtendedFromInt(-6), ExtendedFromInt(-5), -1},
      {ExtendedFromInt(0), Extended{0, 77, true}, 0},  // zero whatever the rest holds
      {Min(), ExtendedFromInt(0), 1},
      {Max(), Make(~uint64_t{0} - 1, 16320), 1},
      {Make(5, 0), Make((uint64_t{5} << 61) + 1, -61), -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, ExtendedCompare(c.a, c.b));
    EXPECT_EQ(-c.expected, ExtendedCompare(c.b, c.a));
  }
}

TEST(ExtendedTest, ToReal6) {
  struct Case {
    const char* what;
    Extended value;
    uint16_t error;
    std::array<uint8_t, 6> bytes;
  };
  const uint64_t top = uint64_t{1} << 63;
  const Case cases[] = {
      {"5", ExtendedFromInt(5), 0, {0x83, 0, 0, 0, 0, 0x20}},
      {"zero", Extended{}, 0, {0, 0, 0, 0, 0, 0}},
      // Bit 23 is the half of a 40-bit rounding: a half rounds away.
      {"half away", Extended{top | (uint64_t{1} << 23), 0, false}, 0, {0x81, 1, 0, 0, 0, 0}},
      {"-half away", Extended{top | (uint64_t{1} << 23), 0, true}, 0, {0x81, 1, 0, 0, 0, 0x80}},
      {"below half", Extended{top | ((uint64_t{1} << 23) - 1), 0, false}, 0, {0x81, 0, 0, 0, 0, 0}},
      {"max", Extended{~uint64_t{0} << 24, 126, false}, 0, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
      // 40 ones and a half: rounds up to 2^127, beyond the range.
      {"rounds to 2^127", Extended{~uint64_t{0} << 23, 126, false}, kErrorRealOverflow, {}},
      {"2^127", Make(1, 127), kErrorRealOverflow, {}},
      {"2^-128", Make(1, -128), 0, {0x01, 0, 0, 0, 0, 0}},
      {"2^-129", Make(1, -129), 0, {}},
      // 40 ones and a half below 2^-128 round up to it.
      {"rounds to 2^-128", Extended{~uint64_t{0} << 23, -129, false}, 0, {0x01, 0, 0, 0, 0, 0}},
      {"tiny", Min(), 0, {}},
  };
  for (const Case& c : cases) {
    const Real6Result r = ExtendedToReal6(c.value);
    EXPECT_EQ(c.error, r.error) << c.what;
    EXPECT_EQ(c.bytes, Real6ToBytes(r.value)) << c.what;
  }
}

TEST(ExtendedTest, TicksToSeconds) {
  ExpectSame(ExtendedFromInt(5), TicksToSeconds(91), "91 ticks");
  ExpectSame(Extended{}, TicksToSeconds(0), "0 ticks");
  EXPECT_EQ(1, ExtendedCompare(TicksToSeconds(92), ExtendedFromInt(5)));
  // 5/91 = (2^68 * 5 / 91) * 2^-68: 2^68 * 5 = 1475739525896764129280 =
  // 91 * 16216917866997408014 + 6, and 6/91 lies below a half.
  ExpectSame(Make(16216917866997408014u, -68), TicksToSeconds(1), "1 tick");
  ExpectSame(ExtendedFromInt(-5), TicksToSeconds(-91), "-91 ticks");
}

// Rounds x (x > 0) to 64 bits, a half to even, with `sticky` for set bits
// below x; returns the 64 bits and how far they moved.
std::pair<uint64_t, int> Round64(U128 x, bool sticky) {
  int length = 0;
  while (length < 128 && (x >> length) != 0) ++length;
  if (length <= 64) return {static_cast<uint64_t>(x << (64 - length)), length - 64};
  const int drop = length - 64;
  const bool half = ((x >> (drop - 1)) & 1) != 0;
  const bool below = sticky || (x & ((U128{1} << (drop - 1)) - 1)) != 0;
  U128 kept = x >> drop;
  if (half && (below || (kept & 1) != 0)) ++kept;
  if ((kept >> 64) != 0) return {static_cast<uint64_t>(kept >> 1), drop + 1};
  return {static_cast<uint64_t>(kept), drop};
}

// Products and quotients of pseudo-random significands against 128-bit
// integer arithmetic.
TEST(ExtendedTest, MatchesWideIntegerArithmetic) {
  uint64_t state = 0x243F6A8885A308D3u;
  auto next = [&] {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return state ^ (state >> 29);
  };
  for (int i = 0; i < 20000; ++i) {
    const uint64_t a = next() | (uint64_t{1} << 63);
    // Small odd factors drop only a few bits, so exact halves come up often.
    const uint64_t b =
        (i % 4 == 0) ? 3 + 2 * static_cast<uint64_t>(i % 50) : next() | (uint64_t{1} << 63);
    const Extended ea{a, 0, false};  // a * 2^-63
    const Extended eb = Make(b, -63);

    auto [pm, pshift] = Round64(static_cast<U128>(a) * b, false);
    const ExtendedResult p = ExtendedMul(ea, eb);
    ASSERT_EQ(0, p.error);
    ASSERT_EQ(pm, p.value.significand) << a << " * " << b;
    ASSERT_EQ(Make(pm, pshift - 126).exponent, p.value.exponent) << a << " * " << b;

    // a * 2^66 / d for the normalized divisor d, in two steps so every value
    // stays within 128 bits; the quotient is a/d * 2^66 with a/d in (1/2, 2).
    const uint64_t d = eb.significand;
    const U128 high = static_cast<U128>(a) << 63;
    const U128 rest = (high % d) << 3;
    const U128 quotient = ((high / d) << 3) + rest / d;
    auto [qm, qshift] = Round64(quotient, rest % d != 0);
    const ExtendedResult q = ExtendedDiv(ea, eb);
    ASSERT_EQ(0, q.error);
    ASSERT_EQ(qm, q.value.significand) << a << " / " << b;
    ASSERT_EQ(Make(qm, qshift - 66 - eb.exponent).exponent, q.value.exponent) << a << " / " << b;
  }
}

}  // namespace
}  // namespace textio
