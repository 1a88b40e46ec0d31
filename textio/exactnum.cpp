#include "exactnum.h"

namespace textio {

namespace {

constexpr uint32_t kLimbBits = 32;

// Drops leading zero limbs from the count in use.
void Trim(ExactNum& n) {
  while (n.size > 0 && n.limb[n.size - 1] == 0) --n.size;
}

// Stores a carry above the top limb, if there is room.
void PushCarry(ExactNum& n, uint32_t carry) {
  if (carry != 0 && n.size < ExactNum::kLimbs) n.limb[n.size++] = carry;
}

}  // namespace

void SetExact(ExactNum& n, uint64_t v) {
  for (std::size_t i = 0; i < n.size; ++i) n.limb[i] = 0;
  n.limb[0] = static_cast<uint32_t>(v);
  n.limb[1] = static_cast<uint32_t>(v >> 32);
  n.size = 2;
  Trim(n);
}

bool IsZero(const ExactNum& n) { return n.size == 0; }

uint32_t BitLength(const ExactNum& n) {
  if (n.size == 0) return 0;
  uint32_t top = n.limb[n.size - 1];
  uint32_t bits = 0;
  while (top != 0) {
    ++bits;
    top >>= 1;
  }
  return static_cast<uint32_t>(n.size - 1) * kLimbBits + bits;
}

bool TestBit(const ExactNum& n, uint32_t bit) {
  std::size_t index = bit / kLimbBits;
  if (index >= n.size) return false;
  return ((n.limb[index] >> (bit % kLimbBits)) & 1u) != 0;
}

uint64_t Low64(const ExactNum& n) {
  uint64_t lo = n.size > 0 ? n.limb[0] : 0;
  uint64_t hi = n.size > 1 ? n.limb[1] : 0;
  return (hi << 32) | lo;
}

void ShiftLeft(ExactNum& n, uint32_t bits) {
  if (n.size == 0 || bits == 0) return;
  const std::size_t limbs = bits / kLimbBits;
  const uint32_t rest = bits % kLimbBits;
  if (limbs >= ExactNum::kLimbs) {
    SetExact(n, 0);
    return;
  }
  // One limb more than now, plus the whole-limb shift, as far as there is room.
  std::size_t new_size = n.size + limbs + 1;
  if (new_size > ExactNum::kLimbs) new_size = ExactNum::kLimbs;
  for (std::size_t i = new_size; i-- > 0;) {
    uint32_t hi = 0;
    uint32_t lo = 0;
    if (i >= limbs && i - limbs < n.size) hi = n.limb[i - limbs];
    if (i >= limbs + 1 && i - limbs - 1 < n.size) lo = n.limb[i - limbs - 1];
    n.limb[i] = rest == 0 ? hi : (hi << rest) | (lo >> (kLimbBits - rest));
  }
  n.size = new_size;
  Trim(n);
}

bool ShiftRight(ExactNum& n, uint32_t bits) {
  if (n.size == 0 || bits == 0) return false;
  const std::size_t limbs = bits / kLimbBits;
  const uint32_t rest = bits % kLimbBits;
  if (limbs >= n.size) {
    SetExact(n, 0);
    return true;  // n was not zero
  }
  bool lost = false;
  for (std::size_t i = 0; i < limbs; ++i) lost = lost || n.limb[i] != 0;
  if (rest != 0) lost = lost || (n.limb[limbs] & ((1u << rest) - 1u)) != 0;
  const std::size_t old_size = n.size;
  for (std::size_t i = 0; i + limbs < old_size; ++i) {
    uint32_t lo = n.limb[i + limbs];
    uint32_t hi = i + limbs + 1 < old_size ? n.limb[i + limbs + 1] : 0;
    n.limb[i] = rest == 0 ? lo : (lo >> rest) | (hi << (kLimbBits - rest));
  }
  for (std::size_t i = old_size - limbs; i < old_size; ++i) n.limb[i] = 0;
  n.size = old_size - limbs;
  Trim(n);
  return lost;
}

void MulSmall(ExactNum& n, uint32_t m) {
  uint64_t carry = 0;
  for (std::size_t i = 0; i < n.size; ++i) {
    uint64_t p = static_cast<uint64_t>(n.limb[i]) * m + carry;
    n.limb[i] = static_cast<uint32_t>(p);
    carry = p >> 32;
  }
  PushCarry(n, static_cast<uint32_t>(carry));
  Trim(n);
}

void MulU64(ExactNum& n, uint64_t m) {
  ExactNum high = n;
  MulSmall(n, static_cast<uint32_t>(m));
  MulSmall(high, static_cast<uint32_t>(m >> 32));
  ShiftLeft(high, 32);
  // n += high
  uint64_t carry = 0;
  std::size_t size = n.size > high.size ? n.size : high.size;
  for (std::size_t i = 0; i < size; ++i) {
    uint64_t s = static_cast<uint64_t>(n.limb[i]) + high.limb[i] + carry;
    n.limb[i] = static_cast<uint32_t>(s);
    carry = s >> 32;
  }
  n.size = size;
  PushCarry(n, static_cast<uint32_t>(carry));
  Trim(n);
}

void AddSmall(ExactNum& n, uint32_t a) {
  uint64_t carry = a;
  for (std::size_t i = 0; i < n.size && carry != 0; ++i) {
    uint64_t s = static_cast<uint64_t>(n.limb[i]) + carry;
    n.limb[i] = static_cast<uint32_t>(s);
    carry = s >> 32;
  }
  PushCarry(n, static_cast<uint32_t>(carry));
}

uint32_t DivSmall(ExactNum& n, uint32_t d) {
  uint64_t rem = 0;
  for (std::size_t i = n.size; i-- > 0;) {
    uint64_t cur = (rem << 32) | n.limb[i];
    n.limb[i] = static_cast<uint32_t>(cur / d);
    rem = cur % d;
  }
  Trim(n);
  return static_cast<uint32_t>(rem);
}

bool DivU64(ExactNum& n, uint64_t d) {
  // Restoring division a bit at a time; the remainder stays below d, so
  // after each shift it needs 65 bits: the bit shifted out is kept in `top`.
  uint64_t rem = 0;
  for (uint32_t bit = BitLength(n); bit-- > 0;) {
    const std::size_t index = bit / kLimbBits;
    const uint32_t mask = 1u << (bit % kLimbBits);
    const bool top = (rem >> 63) != 0;
    rem = (rem << 1) | ((n.limb[index] & mask) != 0 ? 1u : 0u);
    if (top || rem >= d) {
      rem -= d;  // modulo 2^64 this is the true difference, which is below d
      n.limb[index] |= mask;
    } else {
      n.limb[index] &= ~mask;
    }
  }
  Trim(n);
  return rem != 0;
}

// 10^9 is the largest power of ten in a limb.
constexpr uint32_t kTenToNine = 1000000000u;
constexpr uint32_t kSmallPow10[10] = {1,      10,      100,      1000,      10000,
                                      100000, 1000000, 10000000, 100000000, 1000000000};

void MulPow10(ExactNum& n, uint32_t power) {
  for (; power >= 9; power -= 9) MulSmall(n, kTenToNine);
  MulSmall(n, kSmallPow10[power]);
}

bool DivPow10(ExactNum& n, uint32_t power) {
  // floor(floor(x / a) / b) = floor(x / (a b)), and x is a multiple of a b
  // exactly when every partial remainder is 0.
  bool lost = false;
  for (; power >= 9; power -= 9) lost = DivSmall(n, kTenToNine) != 0 || lost;
  lost = DivSmall(n, kSmallPow10[power]) != 0 || lost;
  return lost;
}

Rounded RoundExact(const ExactNum& mag, int64_t exp2, bool sticky, const BinaryFormat& format) {
  const uint32_t length = BitLength(mag);
  if (length == 0) return Rounded{};
  const uint32_t precision = static_cast<uint32_t>(format.precision);
  uint64_t sig = 0;
  int64_t low_exp = exp2;  // exponent of the last kept bit
  if (length <= precision) {
    sig = Low64(mag) << (precision - length);
    low_exp -= precision - length;
  } else {
    const uint32_t drop = length - precision;
    ExactNum kept = mag;
    const bool half = TestBit(mag, drop - 1);
    bool below_half = sticky;
    if (drop > 1) {
      ExactNum rest = mag;
      below_half = ShiftRight(rest, drop - 1) || below_half;
    }
    ShiftRight(kept, drop);
    sig = Low64(kept);
    low_exp += drop;
    bool up = false;
    if (half) {
      up = format.rounding == Rounding::kHalfAwayFromZero || below_half || (sig & 1u) != 0;
    }
    if (up) {
      // All ones plus one carries into a new leading bit: 2^precision, kept
      // as 2^(precision - 1) one place higher.
      ++sig;
      const bool carried = precision == 64 ? sig == 0 : (sig >> precision) != 0;
      if (carried) {
        sig = uint64_t{1} << (precision - 1);
        ++low_exp;
      }
    }
  }
  Rounded r;
  r.exponent = low_exp + static_cast<int64_t>(precision) - 1;
  if (r.exponent > format.max_exponent) {
    r.status = RoundStatus::kOverflow;
    return r;
  }
  if (r.exponent < format.min_exponent) return Rounded{};
  r.status = RoundStatus::kFinite;
  r.significand = sig;
  return r;
}

Rounded MulSignificands(const Significand& a, const Significand& b, const BinaryFormat& format) {
  ExactNum product;
  SetExact(product, a.bits);
  MulU64(product, b.bits);
  return RoundExact(product, a.exp2 + b.exp2, false, format);
}

Rounded DivSignificands(const Significand& a, const Significand& b, const BinaryFormat& format) {
  ExactNum quotient;
  SetExact(quotient, a.bits);
  if (IsZero(quotient)) return Rounded{};
  // Shift the dividend so the quotient has at least precision + 2 bits:
  // bits(a << k) - bits(b) >= precision + 2.
  const uint32_t a_bits = BitLength(quotient);
  ExactNum divisor;
  SetExact(divisor, b.bits);
  const uint32_t b_bits = BitLength(divisor);
  // floor(2^(m-1) / 2^n) has at least m - n bits, so m = a_bits + k >=
  // b_bits + precision + 2 is enough.
  const int64_t wanted = static_cast<int64_t>(b_bits) + format.precision + 2 - a_bits;
  const uint32_t shift = wanted > 0 ? static_cast<uint32_t>(wanted) : 0;
  ShiftLeft(quotient, shift);
  const bool sticky = DivU64(quotient, b.bits);
  return RoundExact(quotient, a.exp2 - b.exp2 - shift, sticky, format);
}

}  // namespace textio
