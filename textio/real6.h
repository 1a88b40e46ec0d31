// The 6-byte real: 40 significant bits (a hidden 1 and 39 fraction bits),
// biased exponent 1..255 (bias 129), exponent 0 meaning zero. Every result is
// rounded once to 40 bits, to the nearest, a half away from zero.
#pragma once

#include <array>
#include <cstdint>

#include "errors.h"

namespace textio {

struct Real6 {
  uint8_t exponent = 0;   // 0: the value is zero, whatever the rest holds
  uint64_t fraction = 0;  // low 39 bits used
  bool negative = false;
};

struct Real6Result {
  Real6 value;
  uint16_t error = 0;  // 0, kErrorDivideByZero or kErrorRealOverflow
};

// Byte 0 the exponent, bytes 1..4 the low 32 fraction bits (least significant
// first), byte 5 the high 7 fraction bits and the sign in bit 7.
std::array<uint8_t, 6> Real6ToBytes(const Real6& r);
Real6 Real6FromBytes(const std::array<uint8_t, 6>& b);

// Exact for every 32-bit integer.
Real6 Real6FromInt(int32_t v);
// Rounded once; 205 above the range, 0 below it.
Real6Result Real6Mul(const Real6& a, const Real6& b);
// As Real6Mul; 200 for a zero divisor.
Real6Result Real6Div(const Real6& a, const Real6& b);
// -1, 0 or 1 by numeric value.
int Real6Compare(const Real6& a, const Real6& b);
bool Real6IsZero(const Real6& r);

}  // namespace textio
