// The text of a real written with d decimals (before its field layout).
#pragma once

#include <cstdint>
#include <string>

#include "extended.h"

namespace textio {

// Rounds the exact value to 18 significant digits (ties to even), cuts that
// decimal after `decimals` places rounding the cut half up (away from zero),
// and writes "-" for a negative value (also when it rounded to zero), the
// integer digits ("0" when none) and, for decimals > 0, "." and the decimals.
std::string FormatReal(const Extended& value, int16_t decimals);

}  // namespace textio
