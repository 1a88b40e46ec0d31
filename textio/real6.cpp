/*
 * Packs and unpacks the 6-byte real and does its arithmetic on integer significands.
 * Real6Significand turns an operand into an integer times a power of two, the multiply or divide
 * helper rounds the result once to kReal6Format, and PackReal6 puts the bias and the error number
 * back. Signs travel separately from the magnitudes, and exponent 0 means zero whatever the other
 * fields hold.
 */
#include "real6.h"

#include "realpack.h"

namespace textio {

namespace {

constexpr int kExponentBias = 129;
constexpr int kFractionBits = 39;
constexpr uint64_t kFractionMask = (uint64_t{1} << kFractionBits) - 1;
constexpr uint64_t kHiddenBit = uint64_t{1} << kFractionBits;

}  // namespace

// For example, 5 is stored as exponent 131 and fraction 2^37, which gives (2^39 + 2^37) * 2^-37 =
// 5.
Significand Real6Significand(const Real6& r) {
  if (r.exponent == 0) return Significand{};
  // (1 + f / 2^39) * 2^(e - 129) = (2^39 + f) * 2^(e - 129 - 39)
  return Significand{kHiddenBit | (r.fraction & kFractionMask),
                     static_cast<int64_t>(r.exponent) - kExponentBias - kFractionBits};
}

Real6Result PackReal6(bool negative, const Rounded& r) {
  Real6Result result;
  if (r.status == RoundStatus::kOverflow) {
    result.error = kErrorRealOverflow;
    return result;
  }
  // Returning before the sign is set makes a result that vanishes a plain positive zero, with no
  // error.
  if (r.status == RoundStatus::kZero) return result;
  // The format's exponent range keeps the biased exponent within 1..255.
  result.value.exponent = static_cast<uint8_t>(r.exponent + kExponentBias);
  // The mask drops the leading 1, which the format implies rather than stores.
  result.value.fraction = r.significand & kFractionMask;
  result.value.negative = negative;
  return result;
}

std::array<uint8_t, 6> Real6ToBytes(const Real6& r) {
  // Masking to 39 bits leaves at most 7 bits for the last byte, so a stray high bit cannot reach
  // the sign.
  const uint64_t f = r.fraction & kFractionMask;
  return {r.exponent,
          static_cast<uint8_t>(f),
          static_cast<uint8_t>(f >> 8),
          static_cast<uint8_t>(f >> 16),
          static_cast<uint8_t>(f >> 24),
          static_cast<uint8_t>((f >> 32) | (r.negative ? 0x80u : 0u))};
}

Real6 Real6FromBytes(const std::array<uint8_t, 6>& b) {
  Real6 r;
  r.exponent = b[0];
  // Each byte is widened before shifting, since a shift by 32 would not fit in int.
  r.fraction = static_cast<uint64_t>(b[1]) | static_cast<uint64_t>(b[2]) << 8 |
               static_cast<uint64_t>(b[3]) << 16 | static_cast<uint64_t>(b[4]) << 24 |
               static_cast<uint64_t>(b[5] & 0x7Fu) << 32;
  r.negative = (b[5] & 0x80u) != 0;
  return r;
}

Real6 Real6FromInt(int32_t v) {
  // |v| <= 2^31 fits in 40 bits, so the rounding below is exact.
  ExactNum n;
  SetExact(n, Magnitude(v));
  // The error can be dropped because 2^31 is far below the overflow limit near 2^127.
  return PackReal6(v < 0, RoundExact(n, 0, false, kReal6Format)).value;
}

Real6Result Real6Mul(const Real6& a, const Real6& b) {
  return PackReal6(a.negative != b.negative,
                   MulSignificands(Real6Significand(a), Real6Significand(b), kReal6Format));
}

Real6Result Real6Div(const Real6& a, const Real6& b) {
  // Testing the divisor first makes zero by zero an error too, and keeps a zero divisor away from
  // DivSignificands.
  if (Real6IsZero(b)) return Real6Result{Real6{}, kErrorDivideByZero};
  return PackReal6(a.negative != b.negative,
                   DivSignificands(Real6Significand(a), Real6Significand(b), kReal6Format));
}

int Real6Compare(const Real6& a, const Real6& b) {
  const bool a_zero = Real6IsZero(a);
  const bool b_zero = Real6IsZero(b);
  // Zeros get sign 0 whatever their stored sign, so they compare equal to each other.
  const int a_sign = a_zero ? 0 : (a.negative ? -1 : 1);
  const int b_sign = b_zero ? 0 : (b.negative ? -1 : 1);
  if (a_sign != b_sign) return a_sign < b_sign ? -1 : 1;
  if (a_sign == 0) return 0;
  // Same sign, both non-zero: the biased exponent, then the fraction, orders
  // the magnitudes.
  const uint64_t fa = a.fraction & kFractionMask;
  const uint64_t fb = b.fraction & kFractionMask;
  int magnitude = 0;
  if (a.exponent != b.exponent) {
    magnitude = a.exponent < b.exponent ? -1 : 1;
  } else if (fa != fb) {
    magnitude = fa < fb ? -1 : 1;
  }
  // A larger magnitude means a smaller negative number: -6 and -5 share an exponent, -6 has the
  // larger fraction, and the 1 is flipped to -1.
  return a_sign < 0 ? -magnitude : magnitude;
}

bool Real6IsZero(const Real6& r) { return r.exponent == 0; }

}  // namespace textio
