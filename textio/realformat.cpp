#include "realformat.h"

#include "exactnum.h"

namespace textio {

namespace {

constexpr uint64_t kTenTo17 = 100000000000000000u;
constexpr uint64_t kTenTo18 = 1000000000000000000u;
constexpr uint64_t kTenTo19 = 10000000000000000000u;

// A decimal with 18 significant digits: digits * 10^exponent, digits in
// [10^17, 10^18); digits 0 for zero.
struct Decimal18 {
  uint64_t digits = 0;
  int64_t exponent = 0;
};

// floor(e * log10 2): 1292913986 / 2^32 is log10 2 to within 2e-11, so for
// the exponents of the extended range the result is off by at most one.
int64_t FloorLog10Pow2(int64_t e) { return (e * 1292913986) >> 32; }

// The exact value sig * 2^exp2 to 18 significant digits, a tie to even.
Decimal18 ToDecimal18(uint64_t sig, int64_t exp2) {
  int64_t lead = exp2 + 63;
  while ((sig >> 63) == 0) {
    sig <<= 1;
    --lead;
  }
  // The format cannot hold a value outside its exponent range; keep the
  // exact numbers within their capacity for one that was built by hand.
  if (lead > kExtendedFormat.max_exponent) lead = kExtendedFormat.max_exponent;
  if (lead < kExtendedFormat.min_exponent) lead = kExtendedFormat.min_exponent;
  exp2 = lead - 63;

  // q = floor(value / 10^t) with at least 20 digits: value >= 2^lead >=
  // 10^(floor(lead log10 2)), and the estimate is at most one too high.
  int64_t t = FloorLog10Pow2(lead) - 20;
  ExactNum q;
  SetExact(q, sig);
  // Multiply first, then divide: floor(floor(x / a) / b) = floor(x / (a b)),
  // and the remainder is 0 exactly when every partial one is.
  if (exp2 > 0) ShiftLeft(q, static_cast<uint32_t>(exp2));
  if (t < 0) MulPow10(q, static_cast<uint32_t>(-t));
  bool sticky = false;
  if (exp2 < 0) sticky = ShiftRight(q, static_cast<uint32_t>(-exp2));
  if (t > 0) sticky = DivPow10(q, static_cast<uint32_t>(t)) || sticky;
  // Down to 19 digits, then the 19th decides with what lies below it.
  while (BitLength(q) > 64 || Low64(q) >= kTenTo19) {
    sticky = DivSmall(q, 10) != 0 || sticky;
    ++t;
  }
  const uint64_t nineteen = Low64(q);
  const uint64_t last = nineteen % 10;
  Decimal18 d{nineteen / 10, t + 1};
  if (last > 5 || (last == 5 && (sticky || d.digits % 2 != 0))) {
    ++d.digits;
    if (d.digits == kTenTo18) {
      d.digits = kTenTo17;
      ++d.exponent;
    }
  }
  return d;
}

uint64_t Pow10(int64_t n) {
  uint64_t p = 1;
  for (int64_t i = 0; i < n; ++i) p *= 10;
  return p;
}

}  // namespace

std::string FormatReal(const Extended& value, int16_t decimals) {
  // No decimals and no point for a count of 0 or below.
  const int64_t places = decimals > 0 ? decimals : 0;
  const bool negative = value.negative && value.significand != 0;
  Decimal18 d;
  if (value.significand != 0) {
    d = ToDecimal18(value.significand, static_cast<int64_t>(value.exponent) - 63);
  }

  // The text is the integer `kept` followed by `zeros` zeros, read with
  // `places` decimals.
  uint64_t kept = d.digits;
  int64_t zeros = 0;
  const int64_t cut = -places - d.exponent;  // digits after the last kept place
  if (d.digits == 0) {
    kept = 0;
  } else if (cut <= 0) {
    zeros = -cut;
  } else if (cut <= 18) {
    const uint64_t first_cut = d.digits / Pow10(cut - 1) % 10;
    kept = d.digits / Pow10(cut);
    if (first_cut >= 5) ++kept;  // away from zero
  } else {
    kept = 0;  // even the first digit cut off is a leading zero
  }

  std::string digits = std::to_string(kept);
  if (kept != 0) digits.append(static_cast<std::size_t>(zeros), '0');
  const std::size_t frac = static_cast<std::size_t>(places);
  if (digits.size() <= frac) digits.insert(0, frac + 1 - digits.size(), '0');

  std::string text = negative ? "-" : "";
  text.append(digits, 0, digits.size() - frac);
  if (frac > 0) {
    text.push_back('.');
    text.append(digits, digits.size() - frac, frac);
  }
  return text;
}

}  // namespace textio
