#include "real6.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace textio {
namespace {

__extension__ typedef unsigned __int128 U128;

using Bytes = std::array<uint8_t, 6>;

// m * 2^p for 0 < m < 2^40, built field by field.
Real6 Make(uint64_t m, int p, bool negative = false) {
  int length = 0;
  while ((m >> length) != 0) ++length;
  const uint64_t sig = m << (40 - length);
  Real6 r;
  r.exponent = static_cast<uint8_t>(p + length - 1 + 129);
  r.fraction = sig & ((uint64_t{1} << 39) - 1);
  r.negative = negative;
  return r;
}

Real6 Max() { return Real6FromBytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}); }
Real6 Min() { return Real6FromBytes({0x01, 0, 0, 0, 0, 0}); }

#define EXPECT_REAL6(expected, actual) EXPECT_EQ(Real6ToBytes(expected), Real6ToBytes(actual))

TEST(Real6Test, ByteLayout) {
  struct Case {
    int32_t value;
    Bytes bytes;
  };
  const Case cases[] = {
      {0, {0, 0, 0, 0, 0, 0}},
      {1, {0x81, 0, 0, 0, 0, 0}},
      {-1, {0x81, 0, 0, 0, 0, 0x80}},
      {5, {0x83, 0, 0, 0, 0, 0x20}},
      {91, {0x87, 0, 0, 0, 0, 0x36}},
      // 2^31 - 1 = (2^40 - 2^9) * 2^-9: fraction 2^39 - 2^9.
      {INT32_MAX, {0x9F, 0x00, 0xFE, 0xFF, 0xFF, 0x7F}},
      {INT32_MIN, {0xA0, 0, 0, 0, 0, 0x80}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.bytes, Real6ToBytes(Real6FromInt(c.value))) << c.value;
    EXPECT_REAL6(Real6FromInt(c.value), Real6FromBytes(c.bytes)) << c.value;
  }
}

TEST(Real6Test, EveryInt32ConvertsExactly) {
  const int32_t values[] = {INT32_MIN, INT32_MIN + 1, -16777217,     -3,       3,
                            16777217,  1000000007,    INT32_MAX - 1, INT32_MAX};
  for (int32_t v : values) {
    const Real6 r = Real6FromInt(v);
    const uint64_t sig = (uint64_t{1} << 39) | r.fraction;
    const int shift = 168 - r.exponent;  // value = sig * 2^(e - 168)
    ASSERT_GE(shift, 0);
    EXPECT_EQ(0u, sig & ((uint64_t{1} << shift) - 1)) << v;
    const int64_t magnitude = static_cast<int64_t>(sig >> shift);
    EXPECT_EQ(static_cast<int64_t>(v), r.negative ? -magnitude : magnitude);
  }
}

TEST(Real6Test, ZeroIsTheExponentAlone) {
  const Real6 junk = Real6FromBytes({0x00, 0x12, 0x34, 0x56, 0x78, 0xFF});
  EXPECT_TRUE(Real6IsZero(junk));
  EXPECT_EQ(0, Real6Compare(junk, Real6FromInt(0)));
  EXPECT_EQ(-1, Real6Compare(junk, Real6FromInt(1)));
  const Real6Result product = Real6Mul(junk, Real6FromInt(7));
  EXPECT_EQ(0, product.error);
  EXPECT_TRUE(Real6IsZero(product.value));
}

TEST(Real6Test, Compare) {
  struct Case {
    Real6 a, b;
    int expected;
  };
  const Case cases[] = {
      {Real6FromInt(5), Real6FromInt(5), 0},
      {Real6FromInt(-5), Real6FromInt(5), -1},
      {Real6FromInt(-6), Real6FromInt(-5), -1},
      {Real6FromInt(5), Make((uint64_t{5} << 37) + 1, -37), -1},  // one unit above 5
      {Make(1, -128), Real6FromInt(0), 1},
      {Max(), Real6FromInt(INT32_MAX), 1},
      {Make(3, 0, true), Make(1, 0, true), -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, Real6Compare(c.a, c.b));
    EXPECT_EQ(-c.expected, Real6Compare(c.b, c.a));
  }
}

TEST(Real6Test, TicksToSeconds) {
  const Real6 five = Real6FromInt(5);
  const Real6 ninety_one = Real6FromInt(91);
  auto seconds = [&](int32_t ticks) {
    const Real6Result p = Real6Mul(Real6FromInt(ticks), five);
    EXPECT_EQ(0, p.error);
    EXPECT_REAL6(Real6FromInt(ticks * 5), p.value);  // a tick count times 5 is exact
    const Real6Result q = Real6Div(p.value, ninety_one);
    EXPECT_EQ(0, q.error);
    return q.value;
  };
  EXPECT_EQ(0, Real6Compare(seconds(91), five));
  EXPECT_EQ(1, Real6Compare(seconds(92), five));
  EXPECT_EQ(-1, Real6Compare(seconds(90), five));
  EXPECT_TRUE(Real6IsZero(seconds(0)));
}

TEST(Real6Test, HandRoundedResults) {
  struct Case {
    const char* what;
    Real6Result actual;
    Real6 expected;
  };
  const Case cases[] = {
      // 1/3 = 2^41/3 * 2^-41; 2^41/3 = 733007751850 + 2/3, so the 40 bits
      // round up to 733007751851.
      {"1/3", Real6Div(Real6FromInt(1), Real6FromInt(3)), Make(733007751851, -41)},
      // 2/3 rounds the same way one place higher; -2/3 away from zero.
      {"-2/3", Real6Div(Real6FromInt(-2), Real6FromInt(3)), Make(733007751851, -40, true)},
      // (2^39 + 3) * 3 = 1649267441673: 41 bits, the dropped bit is an exact
      // half and the kept 824633720836 is even; away from zero gives ...837
      // (to even would keep ...836).
      {"half away", Real6Mul(Make((uint64_t{1} << 39) + 3, 0), Real6FromInt(3)),
       Make(824633720837, 1)},
      {"-half away", Real6Mul(Make((uint64_t{1} << 39) + 3, 0, true), Real6FromInt(3)),
       Make(824633720837, 1, true)},
      // (2^39 + 1) * 5 = 2748779069445: 42 bits, low bits 01 below the half:
      // down to 687194767361.
      {"below half", Real6Mul(Make((uint64_t{1} << 39) + 1, 0), Real6FromInt(5)),
       Make(687194767361, 2)},
      // (2^39 + 3) * 5 = 2748779069455: low bits 11 above the half: up to
      // 687194767364.
      {"above half", Real6Mul(Make((uint64_t{1} << 39) + 3, 0), Real6FromInt(5)),
       Make(687194767364, 2)},
      // (2^40 - 1) / (2^40 - 2) = 1 + 1/(2^40 - 2). An ulp at 1 is 2^-39 and
      // 1/(2^40 - 2) lies just above its half, so the quotient rounds up to
      // 1 + 2^-39.
      {"just above half",
       Real6Div(Make((uint64_t{1} << 40) - 1, 0), Make((uint64_t{1} << 40) - 2, 0)),
       Make((uint64_t{1} << 39) + 1, -39)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(0, c.actual.error) << c.what;
    EXPECT_REAL6(c.expected, c.actual.value) << c.what;
  }
}

TEST(Real6Test, RangeLimits) {
  struct Case {
    const char* what;
    Real6Result actual;
    uint16_t error;
    Real6 expected;
  };
  const Real6 half = Make(1, -1);
  const Case cases[] = {
      {"max * 1", Real6Mul(Max(), Real6FromInt(1)), 0, Max()},
      {"max * 2", Real6Mul(Max(), Real6FromInt(2)), kErrorRealOverflow, Real6{}},
      {"max / 0.5", Real6Div(Max(), half), kErrorRealOverflow, Real6{}},
      {"-max * 2", Real6Mul(Max(), Real6FromInt(-2)), kErrorRealOverflow, Real6{}},
      // (2^40 - 1) 2^87 * (1 + 2^-39) = 2^127 + 2^87 - 2^48 rounds to 2^127.
      {"max * (1 + ulp)", Real6Mul(Max(), Make((uint64_t{1} << 39) + 1, -39)), kErrorRealOverflow,
       Real6{}},
      {"min * 1", Real6Mul(Min(), Real6FromInt(1)), 0, Min()},
      {"min * 0.5", Real6Mul(Min(), half), 0, Real6{}},
      {"min / 3", Real6Div(Min(), Real6FromInt(3)), 0, Real6{}},
      {"-min * 0.5", Real6Mul(Min(), Make(1, -1, true)), 0, Real6{}},
      // 13367 * 164511353 = 2^41 - 1; times 2^-169 it lies below 2^-128, but
      // its 40 bits round (the half away) up to exactly 2^-128, which holds.
      {"rounds up into range", Real6Mul(Make(13367, -100), Make(164511353, -69)), 0, Min()},
      {"divide by zero", Real6Div(Real6FromInt(5), Real6FromInt(0)), kErrorDivideByZero, Real6{}},
      {"zero by zero", Real6Div(Real6FromInt(0), Real6FromInt(0)), kErrorDivideByZero, Real6{}},
      {"zero by five", Real6Div(Real6FromInt(0), Real6FromInt(5)), 0, Real6{}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.error, c.actual.error) << c.what;
    EXPECT_REAL6(c.expected, c.actual.value) << c.what;
  }
}

// Rounds x (x < 2^127) to 40 bits, a half away from zero (so whatever lies
// below the half bit does not matter); returns the 40 bits and how far they
// moved.
std::pair<uint64_t, int> Round40(U128 x) {
  int length = 0;
  while ((x >> length) != 0) ++length;
  if (length <= 40) return {static_cast<uint64_t>(x << (40 - length)), length - 40};
  const int drop = length - 40;
  const bool half = ((x >> (drop - 1)) & 1) != 0;
  uint64_t kept = static_cast<uint64_t>(x >> drop);
  if (half) ++kept;
  if (kept >> 40) return {kept >> 1, drop + 1};
  return {kept, drop};
}

// Products and quotients of pseudo-random significands against 128-bit
// integer arithmetic.
TEST(Real6Test, MatchesWideIntegerArithmetic) {
  uint64_t state = 0x9E3779B97F4A7C15u;
  auto next40 = [&] {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return (state >> 24) | (uint64_t{1} << 39);
  };
  for (int i = 0; i < 20000; ++i) {
    const uint64_t a = next40();
    // Small odd factors drop only a few bits, so exact halves come up often.
    const uint64_t b = (i % 4 == 0) ? 3 + 2 * static_cast<uint64_t>(i % 50) : next40();
    const Real6 ra = Make(a, -39);  // in [1, 2)
    const Real6 rb = Make(b, -39);

    auto [pm, pshift] = Round40(static_cast<U128>(a) * b);
    const Real6Result p = Real6Mul(ra, rb);
    ASSERT_EQ(0, p.error);
    ASSERT_EQ(Real6ToBytes(Make(pm, pshift - 78)), Real6ToBytes(p.value)) << a << " * " << b;

    const U128 dividend = static_cast<U128>(a) << 42;
    auto [qm, qshift] = Round40(dividend / b);
    const Real6Result q = Real6Div(ra, rb);
    ASSERT_EQ(0, q.error);
    ASSERT_EQ(Real6ToBytes(Make(qm, qshift - 42)), Real6ToBytes(q.value)) << a << " / " << b;
  }
}

}  // namespace
}  // namespace textio
