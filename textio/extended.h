// Extended precision of `summary`: 64-bit significand, round to nearest with
// ties to even, in the project's own integer arithmetic. Values too small to
// hold become 0; there are no subnormals.
#pragma once

#include <cstdint>

#include "real6.h"

namespace textio {

struct Extended {
  uint64_t significand = 0;  // 0: zero; otherwise bit 63 set
  int32_t exponent = 0;      // value = significand * 2^(exponent - 63)
  bool negative = false;
};

// The range of the 80-bit format: biased exponent 1..32766 with bias 16383.
inline constexpr int32_t kExtendedMinExponent = -16382;
inline constexpr int32_t kExtendedMaxExponent = 16383;

struct ExtendedResult {
  Extended value;
  uint16_t error = 0;  // 0, kErrorDivideByZero or kErrorRealOverflow
};

Extended ExtendedFromInt(int32_t v);  // exact
ExtendedResult ExtendedMul(const Extended& a, const Extended& b);
ExtendedResult ExtendedDiv(const Extended& a, const Extended& b);
int ExtendedCompare(const Extended& a, const Extended& b);

// Stores as Real6: rounded to 40 bits, a half away from zero; 205 beyond the
// Real6 range, 0 below it.
Real6Result ExtendedToReal6(const Extended& e);

// The seconds of a tick count: ticks * 5.0 / 91.0, each step rounded.
Extended TicksToSeconds(int32_t ticks);

}  // namespace textio
