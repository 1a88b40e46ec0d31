#include "realtoken.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "numtoken.h"

namespace textio {
namespace {

std::span<const uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

std::optional<Real6> Read6(const std::string& s) { return ParseRealTokenReal6(Bytes(s)); }
std::optional<Extended> ReadExt(const std::string& s) { return ParseRealTokenExtended(Bytes(s)); }

// m * 2^p for 0 < m < 2^40.
Real6 Make6(uint64_t m, int p, bool negative = false) {
  int length = 0;
  while ((m >> length) != 0) ++length;
  Real6 r;
  r.exponent = static_cast<uint8_t>(p + length - 1 + 129);
  r.fraction = (m << (40 - length)) & ((uint64_t{1} << 39) - 1);
  r.negative = negative;
  return r;
}

// m * 2^p for m > 0.
Extended MakeExt(uint64_t m, int32_t p, bool negative = false) {
  int32_t length = 0;
  while (length < 64 && (m >> length) != 0) ++length;
  return Extended{m << (64 - length), p + length - 1, negative};
}

Real6 Quotient6(int32_t a, int32_t b) { return Real6Div(Real6FromInt(a), Real6FromInt(b)).value; }

#define EXPECT_READ6(expected, text)                                   \
  do {                                                                 \
    const std::optional<Real6> actual_ = Read6(text);                  \
    ASSERT_TRUE(actual_.has_value()) << text;                          \
    EXPECT_EQ(Real6ToBytes(expected), Real6ToBytes(*actual_)) << text; \
  } while (0)

#define EXPECT_READ_EXT(expected, text)                              \
  do {                                                               \
    const std::optional<Extended> actual_ = ReadExt(text);           \
    ASSERT_TRUE(actual_.has_value()) << text;                        \
    EXPECT_EQ((expected).significand, actual_->significand) << text; \
    EXPECT_EQ((expected).exponent, actual_->exponent) << text;       \
    EXPECT_EQ((expected).negative, actual_->negative) << text;       \
  } while (0)

TEST(RealTokenTest, BadSyntaxFailsInBoth) {
  const std::string bad[] = {
      "",    "+",   "-",    "E5",           "e",
      "1E",  "1E+", "1E-",  "1e$",          "12abc",
      "1,5", "--1", "+-1",  "1.5.2",        "1..",
      "$A",  "1$A", "1E5x", "1EE5",         "1E1.5",
      ".E",  "-E1", "1 ",   "1E2147483648", std::string(65, '1')};  // longer than a reader's token
  for (const std::string& text : bad) {
    EXPECT_FALSE(Read6(text).has_value()) << text;
    EXPECT_FALSE(ReadExt(text).has_value()) << text;
  }
}

TEST(RealTokenTest, Syntax) {
  EXPECT_READ6(Real6FromInt(5), "5");
  EXPECT_READ6(Real6FromInt(5), "+5");
  EXPECT_READ6(Real6FromInt(-5), "-5");
  EXPECT_READ6(Make6(3, -1), "1.5");
  EXPECT_READ6(Real6{}, ".");
  EXPECT_READ6(Real6{}, "-.");
  EXPECT_READ6(Real6{}, "-0");
  EXPECT_READ6(Real6FromInt(5), "5.");
  EXPECT_READ6(Make6(1, -1), ".5");
  EXPECT_READ6(Make6(1, -1, true), "-.5");
  EXPECT_READ6(Real6{}, ".E5");
  EXPECT_READ6(Real6FromInt(10000), "1E4");
  EXPECT_READ6(Real6FromInt(10000), "1e+4");
  EXPECT_READ6(Real6FromInt(12000), "1.2E4");
  EXPECT_READ6(Real6FromInt(5), "500E-2");
  EXPECT_READ6(Real6FromInt(5), "0005.000");
  EXPECT_READ6(Real6FromInt(1000000000), "1E$9");
  // 1E$A is 10^10 = 9765625 * 2^10.
  EXPECT_READ6(Make6(9765625, 10), "1E$A");
  EXPECT_READ6(Make6(9765625, 10), "1E+$a");
  EXPECT_READ6(Quotient6(1, 10), "1E-1");

  const Extended five = ExtendedFromInt(5);
  EXPECT_READ_EXT(five, "5");
  EXPECT_READ_EXT(MakeExt(3, -1), "1.5");
  EXPECT_READ_EXT(Extended{}, ".");
  EXPECT_READ_EXT(Extended{}, "-.");
  EXPECT_READ_EXT(five, "5.");
  EXPECT_READ_EXT(MakeExt(1, -1), ".5");
  EXPECT_READ_EXT(MakeExt(9765625, 10), "1E$A");
  EXPECT_READ_EXT(MakeExt(5, 0, true), "-500e-2");
}

TEST(RealTokenTest, Real6Rounding) {
  // 2^40 + 1 = 1099511627777: 41 bits, the dropped bit a half, away from zero
  // to 2^40 + 2.
  EXPECT_READ6(Make6(549755813889, 1), "1099511627777");
  // Each digit step rounds: 1099511627777 became 2^40 + 2, so the next step
  // is 10 * 2^40 + 20 + 4; ulps are 16 there and 24 is a half, away from
  // zero to 10 * 2^40 + 32. Rounding the exact 10 * 2^40 + 14 once would
  // give 10 * 2^40 + 16.
  EXPECT_READ6(Make6(687194767362, 4), "10995116277774");
  // 1099511627764 = 2^40 - 12 is exact; times 10 it is 10 * 2^40 - 120,
  // whose 4 dropped bits (-120 mod 16 = 8) are a half over an even kept
  // part: away from zero to 10 * 2^40 - 112 (to even would give - 128).
  EXPECT_READ6(Make6(687194767353, 4), "1099511627764E1");
  EXPECT_READ6(Make6(687194767353, 4, true), "-1099511627764E1");
  // The division by the power of ten is one rounded quotient.
  EXPECT_READ6(Quotient6(1, 10000), "0.0001");
  EXPECT_READ6(Quotient6(1, 10), "0.1");
  EXPECT_READ6(Real6Div(Real6FromInt(22), Real6FromInt(100000000)).value, "22E-8");
}

TEST(RealTokenTest, Real6Range) {
  const char* fail[] = {
      "1E39",                                     // scale above 38
      "0E39",                                     // the scale test holds whatever the value
      "1E64",                                     // exponent beyond 63
      "1E-64",                                    //
      "0.1E-74",                                  // scale -75
      "1.8E38",                                   // above the largest, about 1.7014 * 10^38
      "170141183460469231731687303715884105728",  // 2^127 leaves the range
      // 10^39 leaves the range while the digits accumulate, even though the
      // scaled value would hold.
      "1000000000000000000000000000000000000000E-10",
  };
  for (const char* text : fail) EXPECT_FALSE(Read6(text).has_value()) << text;

  EXPECT_READ6(Real6FromInt(0), "0E38");
  EXPECT_READ6(Real6{}, "1E-50");
  EXPECT_READ6(Real6{}, "-1E-50");
  EXPECT_READ6(Real6{}, "1E-63");
  EXPECT_READ6(Real6{}, "2E-39");  // below 2^-128, about 2.94 * 10^-39
  EXPECT_TRUE(Read6("3E-39").has_value());
  EXPECT_FALSE(Real6IsZero(*Read6("3E-39")));
  EXPECT_TRUE(Read6("1.7E38").has_value());
  EXPECT_TRUE(Read6("1E-37").has_value());
}

TEST(RealTokenTest, ExtendedRounding) {
  // 2^64 + 1: 65 bits, the dropped bit a half over an even kept part: stays
  // 2^64.
  EXPECT_READ_EXT(MakeExt(1, 64), "18446744073709551617");
  // The next step is 10 * 2^64 + 8 (not the exact + 18): ulps are 16, 8 is a
  // half over an even kept part, so it stays 10 * 2^64.
  EXPECT_READ_EXT(MakeExt(5, 65), "184467440737095516178");
  // 2^64 - 12 is exact; times 10 it is 10 * 2^64 - 120: a half (-120 mod 16
  // = 8) over the even 10 * 2^60 - 8, which stays.
  EXPECT_READ_EXT(MakeExt(10 * (uint64_t{1} << 60) - 8, 4), "18446744073709551604E1");
  // 0.1: 2^67 / 10 = 14757395258967641292.8 rounds up.
  EXPECT_READ_EXT(MakeExt(14757395258967641293u, -67), "0.1");
}

TEST(RealTokenTest, ExtendedRange) {
  const char* fail[] = {"1E4999", "1E-4999", "0E4999", "1E4933", "1.2E4932", "10E4932"};
  for (const char* text : fail) EXPECT_FALSE(ReadExt(text).has_value()) << text;

  EXPECT_READ_EXT(Extended{}, "0E4998");
  EXPECT_READ_EXT(Extended{}, "1E-4998");
  EXPECT_READ_EXT(Extended{}, "-1E-4998");
  EXPECT_READ_EXT(Extended{}, "3.3E-4932");  // below 2^-16382, about 3.3621 * 10^-4932
  const std::optional<Extended> small = ReadExt("3.4E-4932");
  ASSERT_TRUE(small.has_value());
  EXPECT_EQ(kExtendedMinExponent, small->exponent);
  const std::optional<Extended> large = ReadExt("1.1E4932");
  ASSERT_TRUE(large.has_value());
  EXPECT_EQ(kExtendedMaxExponent, large->exponent);
  EXPECT_TRUE(ReadExt("99999999999999999999999999999999999999999999999999999999999E4873"));
}

// What `summary` does with a time limit: read in extended precision, then
// store as Real6.
TEST(RealTokenTest, ExtendedThenStored) {
  struct Case {
    const char* text;
    uint16_t error;
    std::array<uint8_t, 6> bytes;
  };
  const Case cases[] = {
      {"5", 0, {0x83, 0, 0, 0, 0, 0x20}},
      {"1E39", kErrorRealOverflow, {}},  // fails in checker, reads here
      {"1E-50", 0, {}},
      // 10 * 2^40 - 120 is exact in 64 bits; stored, its half rounds away.
      {"1099511627764E1", 0, Real6ToBytes(Make6(687194767353, 4))},
  };
  for (const Case& c : cases) {
    const std::optional<Extended> e = ReadExt(c.text);
    ASSERT_TRUE(e.has_value()) << c.text;
    const Real6Result r = ExtendedToReal6(*e);
    EXPECT_EQ(c.error, r.error) << c.text;
    EXPECT_EQ(c.bytes, Real6ToBytes(r.value)) << c.text;
  }
  EXPECT_FALSE(Read6("1E39").has_value());
}

// Random tokens under the sanitizers, most of them well formed: whatever
// checker reads, summary reads too, since its limits are wider on every side.
TEST(RealTokenTest, HostileTokens) {
  uint64_t state = 0xA4093822299F31D0u;
  auto next = [&](uint64_t n) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return (state >> 33) % n;
  };
  auto digits = [&](std::string& t, uint64_t most) {
    for (uint64_t n = next(most + 1); n > 0; --n) t.push_back(static_cast<char>('0' + next(10)));
  };
  const std::string noise = "0123456789.eE+-$AaFf";
  int read = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string token;
    if (next(2) == 0) token.push_back(next(2) == 0 ? '-' : '+');
    digits(token, 30);
    if (next(2) == 0) token.push_back('.');
    digits(token, 30);
    if (next(2) == 0) {
      token.push_back(next(2) == 0 ? 'E' : 'e');
      if (next(2) == 0) token.push_back('-');
      digits(token, 4);
    }
    if (next(8) == 0) token.insert(next(token.size() + 1), 1, noise[next(noise.size())]);
    if (token.size() > 64) token.resize(64);
    if (Read6(token).has_value()) {
      ++read;
      EXPECT_TRUE(ReadExt(token).has_value()) << token;
    }
  }
  EXPECT_GT(read, 1000);  // the cases above reach the arithmetic
}

// The scanner under each rule set, and each leniency switched off on its own:
// a rule set that no reader uses, so the fields are seen to decide.
TEST(ScanRealToken, EachRuleIsAField) {
  RealTokenRules strict = kCheckerRealRules;
  strict.pointAlone = false;
  strict.hexExponent = false;
  RealTokenRules unscaled = kCheckerRealRules;
  unscaled.scaleLimited = false;
  struct Case {
    const char* text;
    const RealTokenRules* rules;
    bool accepted;
  };
  const Case cases[] = {
      {"1E63", &kCheckerRealRules, false},  // scale 63 past 38
      {"1.E63", &kCheckerRealRules, false},
      {"1E-63", &kCheckerRealRules, true},
      {"1E64", &kCheckerRealRules, false},
      {"1E64", &unscaled, false},  // the written exponent alone
      {"1E63", &unscaled, true},
      {"0E39", &kCheckerRealRules, false},
      {"0E39", &kSummaryRealRules, true},
      {"1E4998", &kSummaryRealRules, true},
      {"1E4999", &kSummaryRealRules, false},
      {"1E-4999", &kSummaryRealRules, false},
      {".", &kCheckerRealRules, true},
      {"-.E1", &kCheckerRealRules, true},
      {".", &strict, false},
      {"+.E1", &strict, false},
      {".5", &strict, true},
      {"5.", &strict, true},
      {"1E$A", &kCheckerRealRules, true},
      {"1E$A", &strict, false},
      {"1E10", &strict, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScanRealToken(Bytes(c.text), *c.rules).has_value(), c.accepted) << c.text;
  }
  const std::string text = "-12.345e2";  // the parts point into it
  const std::optional<RealSyntax> s = ScanRealToken(Bytes(text), kCheckerRealRules);
  ASSERT_TRUE(s);
  EXPECT_TRUE(s->negative);
  EXPECT_EQ(std::string(s->digits.begin(), s->digits.end()), "12.345");
  EXPECT_EQ(s->fractionDigits, 3);
  EXPECT_EQ(s->exponent, 2);
  EXPECT_EQ(s->scale(), -1);
}

}  // namespace
}  // namespace textio
