/*
 * Converts, multiplies, divides and compares extended values. Operands become an integer
 * significand with the exponent of its last bit, the exact arithmetic rounds the result once to 64
 * bits, and PackExtended turns the outcome into a value or an error code. A zero is known by its
 * significand alone, so its sign and exponent play no part.
 */
#include "extended.h"

#include "realpack.h"

namespace textio {

namespace {

constexpr int kSignificandBits = 64;

// The significand shifted up until bit 63 is set, and the exponent of that
// bit; for values that come from this module nothing moves.
struct Normal {
  uint64_t bits;
  int64_t lead;
};

Normal Normalize(const Extended& e) {
  Normal n{e.significand, e.exponent};
  // A significand of 0 would loop forever; ExtendedCompare returns for two zeros before it gets
  // here.
  while ((n.bits >> 63) == 0) {
    n.bits <<= 1;
    --n.lead;
  }
  return n;
}

int Sign(const Extended& e) {
  if (e.significand == 0) return 0;
  return e.negative ? -1 : 1;
}

Extended FromRounded(bool negative, const Rounded& r) { return PackExtended(negative, r).value; }

}  // namespace

Significand ExtendedSignificand(const Extended& e) {
  if (e.significand == 0) return Significand{};
  // The stored exponent belongs to bit 63: 5 is 0xA000000000000000 with exponent 2, so its last
  // bit has exponent -61.
  return Significand{e.significand, static_cast<int64_t>(e.exponent) - (kSignificandBits - 1)};
}

ExtendedResult PackExtended(bool negative, const Rounded& r) {
  ExtendedResult result;
  if (r.status == RoundStatus::kOverflow) {
    result.error = kErrorRealOverflow;
    return result;
  }
  // The default value stands here, so a negative result too small to hold becomes zero without a
  // sign.
  if (r.status == RoundStatus::kZero) return result;
  result.value.significand = r.significand;
  // The format's exponent range keeps it within -16382..16383.
  result.value.exponent = static_cast<int32_t>(r.exponent);
  result.value.negative = negative;
  return result;
}

Extended ExtendedFromInt(int32_t v) {
  ExactNum n;
  SetExact(n, Magnitude(v));
  return FromRounded(v < 0, RoundExact(n, 0, false, kExtendedFormat));
}

ExtendedResult ExtendedMul(const Extended& a, const Extended& b) {
  return PackExtended(
      a.negative != b.negative,
      MulSignificands(ExtendedSignificand(a), ExtendedSignificand(b), kExtendedFormat));
}

ExtendedResult ExtendedDiv(const Extended& a, const Extended& b) {
  // Tested first because DivSignificands needs a non-zero divisor; 0 / 0 ends here too.
  if (b.significand == 0) return ExtendedResult{Extended{}, kErrorDivideByZero};
  return PackExtended(
      a.negative != b.negative,
      DivSignificands(ExtendedSignificand(a), ExtendedSignificand(b), kExtendedFormat));
}

int ExtendedCompare(const Extended& a, const Extended& b) {
  const int a_sign = Sign(a);
  const int b_sign = Sign(b);
  if (a_sign != b_sign) return a_sign < b_sign ? -1 : 1;
  if (a_sign == 0) return 0;
  const Normal na = Normalize(a);
  const Normal nb = Normalize(b);
  int magnitude = 0;
  if (na.lead != nb.lead) {
    magnitude = na.lead < nb.lead ? -1 : 1;
  } else if (na.bits != nb.bits) {
    magnitude = na.bits < nb.bits ? -1 : 1;
  }
  // Among negatives the larger magnitude is the smaller value: -6 against -5 has magnitude 1 and
  // returns -1.
  return a_sign < 0 ? -magnitude : magnitude;
}

Real6Result ExtendedToReal6(const Extended& e) {
  const Significand s = ExtendedSignificand(e);
  ExactNum n;
  SetExact(n, s.bits);
  return PackReal6(e.negative, RoundExact(n, s.exp2, false, kReal6Format));
}

Extended TicksToSeconds(int32_t ticks) {
  // 5.0 and 91.0 are exact; |ticks| * 5 < 2^34 is exact too, and neither step
  // can leave the range.
  const Extended product = ExtendedMul(ExtendedFromInt(ticks), ExtendedFromInt(5)).value;
  // Only this step can round: 91 ticks give 455 / 91, exactly 5.
  return ExtendedDiv(product, ExtendedFromInt(91)).value;
}

}  // namespace textio
