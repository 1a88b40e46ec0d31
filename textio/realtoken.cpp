// Real tokens: the syntax is shared; `checker` builds the value in Real6
// arithmetic and `summary` in extended precision, by the same steps.
#include "realtoken.h"

#include "exactnum.h"
#include "numtoken.h"
#include "realpack.h"
#include "token.h"

namespace textio {

namespace {

// The reader takes at most kRealTokenMax bytes into a real token, so a value
// holds at most 64 digits (below 10^64); the exact numbers are sized for that.
static_assert(kRealTokenMax <= 64);

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// The exact integer held by a rounded value built from whole numbers.
void ToInteger(const Rounded& value, const BinaryFormat& format, ExactNum& n) {
  SetExact(n, value.status == RoundStatus::kFinite ? value.significand : 0);
  const int64_t low_exp = value.exponent - (format.precision - 1);
  if (low_exp >= 0) {
    ShiftLeft(n, static_cast<uint32_t>(low_exp));
  } else {
    ShiftRight(n, static_cast<uint32_t>(-low_exp));  // only zero bits: the value is whole
  }
}

// Each digit as value * 10 + digit, rounded; the point is skipped. Leaving
// the range fails.
std::optional<Rounded> AccumulateDigits(std::span<const uint8_t> digits,
                                        const BinaryFormat& format) {
  Rounded value;
  ExactNum n;
  for (uint8_t c : digits) {
    if (c == '.') continue;
    ToInteger(value, format, n);
    MulSmall(n, 10);
    AddSmall(n, static_cast<uint32_t>(c - '0'));
    value = RoundExact(n, 0, false, format);
    if (value.status == RoundStatus::kOverflow) return std::nullopt;
  }
  return value;
}

// The value times 10^scale: the power is exact, the product or quotient
// rounded once.
Rounded ApplyScale(const Rounded& value, int64_t scale, const BinaryFormat& format) {
  if (value.status != RoundStatus::kFinite || scale == 0) return value;
  ExactNum n;
  ToInteger(value, format, n);
  if (scale > 0) {
    MulPow10(n, static_cast<uint32_t>(scale));
    return RoundExact(n, 0, false, format);
  }
  const uint32_t power = static_cast<uint32_t>(-scale);
  // Shift the dividend so the quotient keeps precision + 2 bits; 10^power has
  // at most floor(power * log2 10) + 1 bits, and log2 10 < 3.322.
  const int64_t divisor_bits = static_cast<int64_t>(power) * 3322 / 1000 + 1;
  const int64_t wanted = divisor_bits + format.precision + 2 - BitLength(n);
  const uint32_t shift = wanted > 0 ? static_cast<uint32_t>(wanted) : 0;
  ShiftLeft(n, shift);
  const bool sticky = DivPow10(n, power);
  return RoundExact(n, -static_cast<int64_t>(shift), sticky, format);
}

}  // namespace

// Sign, digits, "." and digits (at least one digit, or the "." alone where
// the rules allow it), then "E" or "e" and an exponent in integer syntax.
// Anything else fails.
std::optional<RealSyntax> ScanRealToken(std::span<const uint8_t> token,
                                        const RealTokenRules& rules) {
  if (token.size() > kRealTokenMax) return std::nullopt;
  RealSyntax s;
  std::size_t i = 0;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
    s.negative = token[i] == '-';
    ++i;
  }
  const std::size_t first_digit = i;
  while (i < token.size() && IsDigit(token[i])) ++i;
  std::size_t integer_end = i;
  bool point = false;
  if (i < token.size() && token[i] == '.') {
    point = true;
    ++i;
    while (i < token.size() && IsDigit(token[i])) ++i;
  }
  if (i == first_digit) return std::nullopt;  // neither a digit nor the "."
  if (!rules.pointAlone && i == first_digit + 1 && point) return std::nullopt;
  // The digits without the point: the point sits at integer_end.
  const std::size_t digits_end = i;
  if (i < token.size()) {
    if (token[i] != 'E' && token[i] != 'e') return std::nullopt;
    const std::span<const uint8_t> exponent_text = token.subspan(i + 1);
    if (!rules.hexExponent) {
      for (uint8_t c : exponent_text) {
        if (c == '$') return std::nullopt;
      }
    }
    const std::optional<int32_t> exponent = ParseIntegerToken(exponent_text);
    if (!exponent) return std::nullopt;
    s.exponent = *exponent;
  }
  s.digits = token.subspan(first_digit, digits_end - first_digit);
  if (point) s.fractionDigits = static_cast<int64_t>(digits_end - integer_end - 1);
  if (s.exponent < rules.minExponent || s.exponent > rules.maxExponent) return std::nullopt;
  if (rules.scaleLimited && (s.scale() < rules.minScale || s.scale() > rules.maxScale))
    return std::nullopt;
  return s;
}

std::optional<Real6> ParseRealTokenReal6(std::span<const uint8_t> token) {
  const RealTokenRules& rules = kCheckerRealRules;
  const std::optional<RealSyntax> s = ScanRealToken(token, rules);
  if (!s) return std::nullopt;
  const std::optional<Rounded> digits = AccumulateDigits(s->digits, *rules.format);
  if (!digits) return std::nullopt;
  const Real6Result r = PackReal6(s->negative, ApplyScale(*digits, s->scale(), *rules.format));
  if (r.error != 0) return std::nullopt;
  return r.value;
}

std::optional<Extended> ParseRealTokenExtended(std::span<const uint8_t> token) {
  const RealTokenRules& rules = kSummaryRealRules;
  const std::optional<RealSyntax> s = ScanRealToken(token, rules);
  if (!s) return std::nullopt;
  const int64_t scale = s->scale();
  const std::optional<Rounded> digits = AccumulateDigits(s->digits, *rules.format);
  if (!digits) return std::nullopt;
  // Scales whose result is known keep the exact numbers within their
  // capacity: a whole value of 1 or more times 10^4933 exceeds the largest
  // extended value (about 1.19 * 10^4932); one below 10^64 over 10^5000 lies
  // far below the smallest (about 3.36 * 10^-4932).
  Rounded scaled;
  if (digits->status != RoundStatus::kFinite) {
    scaled = *digits;
  } else if (scale > 4932) {
    return std::nullopt;
  } else if (scale >= -5000) {
    scaled = ApplyScale(*digits, scale, *rules.format);
  }
  const ExtendedResult r = PackExtended(s->negative, scaled);
  if (r.error != 0) return std::nullopt;
  return r.value;
}

}  // namespace textio
