// Between the two real forms and their exact significands (private to the
// real-number modules).
#pragma once

#include <cstdint>

#include "exactnum.h"
#include "extended.h"
#include "real6.h"

namespace textio {

// |v| in 64 bits, so the most negative value needs no special case.
inline uint64_t Magnitude(int32_t v) {
  return v < 0 ? uint64_t{0} - static_cast<uint64_t>(static_cast<int64_t>(v))
               : static_cast<uint64_t>(v);
}

// The magnitude of a value; zero gives bits 0.
Significand Real6Significand(const Real6& r);
Significand ExtendedSignificand(const Extended& e);

// A rounded magnitude with its sign, as the form: zero is the all-zero value,
// an overflow gives error 205 and the zero value.
Real6Result PackReal6(bool negative, const Rounded& r);
ExtendedResult PackExtended(bool negative, const Rounded& r);

}  // namespace textio
