// Exact non-negative integers of fixed capacity, and the one place where an
// exact value is rounded to a binary significand of a given precision. The
// real forms of the text layer compute every result exactly here and round
// it once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace textio {

// Capacity: the largest exact value in use is a 64-bit significand times
// 10^4950 (the digits of the smallest extended value), about 2^16508, and a
// 213-bit token value times 10^4932; 528 limbs (16896 bits) hold both with
// room to spare. Operations drop bits beyond the capacity instead of writing
// past it, so no input can reach outside the array.
struct ExactNum {
  static constexpr std::size_t kLimbs = 528;
  std::array<uint32_t, kLimbs> limb{};  // least significant first
  std::size_t size = 0;                 // limbs in use; all above are 0
};

void SetExact(ExactNum& n, uint64_t v);
bool IsZero(const ExactNum& n);
// Number of significant bits, 0 for zero.
uint32_t BitLength(const ExactNum& n);
bool TestBit(const ExactNum& n, uint32_t bit);
// The low 64 bits.
uint64_t Low64(const ExactNum& n);

void ShiftLeft(ExactNum& n, uint32_t bits);
// Returns whether a bit that was set fell off the low end.
bool ShiftRight(ExactNum& n, uint32_t bits);
void MulSmall(ExactNum& n, uint32_t m);
void MulU64(ExactNum& n, uint64_t m);
void AddSmall(ExactNum& n, uint32_t a);
// Divides in place; returns the remainder.
uint32_t DivSmall(ExactNum& n, uint32_t d);
// Divides in place by d > 0; returns whether the remainder is not 0.
bool DivU64(ExactNum& n, uint64_t d);
void MulPow10(ExactNum& n, uint32_t power);
// Divides in place by 10^power; returns whether the remainder is not 0.
bool DivPow10(ExactNum& n, uint32_t power);

// A binary format: `precision` significant bits, the rounding of a half, and
// the range of the exponent of the leading bit (value in [2^e, 2^(e+1))).
enum class Rounding { kHalfAwayFromZero, kHalfToEven };
struct BinaryFormat {
  int precision;
  Rounding rounding;
  int64_t min_exponent;
  int64_t max_exponent;
};

// 40 bits, biased exponent 1..255 with bias 129.
inline constexpr BinaryFormat kReal6Format{40, Rounding::kHalfAwayFromZero, -128, 126};
// 64 bits, biased exponent 1..32766 with bias 16383.
inline constexpr BinaryFormat kExtendedFormat{64, Rounding::kHalfToEven, -16382, 16383};

enum class RoundStatus { kFinite, kZero, kOverflow };
struct Rounded {
  RoundStatus status = RoundStatus::kZero;
  uint64_t significand = 0;  // kFinite: exactly `precision` bits, the top one set
  int64_t exponent = 0;      // kFinite: exponent of the leading bit
};

// Rounds the magnitude (mag + s) * 2^exp2 once to the format, where s is 0
// when `sticky` is false and lies strictly between 0 and 1 otherwise; then
// tests the range: kOverflow above it, kZero below it. With `sticky` set,
// mag must hold at least precision + 2 bits, so the half bit is known.
Rounded RoundExact(const ExactNum& mag, int64_t exp2, bool sticky, const BinaryFormat& format);

// A binary value as an integer significand and the exponent of its last bit:
// bits * 2^exp2; bits 0 for zero.
struct Significand {
  uint64_t bits = 0;
  int64_t exp2 = 0;
};

// The exact product or quotient of two magnitudes, rounded once. The divisor
// must not be zero.
Rounded MulSignificands(const Significand& a, const Significand& b, const BinaryFormat& format);
Rounded DivSignificands(const Significand& a, const Significand& b, const BinaryFormat& format);

}  // namespace textio
