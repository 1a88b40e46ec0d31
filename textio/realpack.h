// Between the two real forms and their exact significands (private to the
// real-number modules).
#pragma once

#include "exactnum.h"
#include "extended.h"
#include "real6.h"

namespace textio {

// The magnitude of a value; zero gives bits 0.
Significand Real6Significand(const Real6& r);
Significand ExtendedSignificand(const Extended& e);

// A rounded magnitude with its sign, as the form: zero is the all-zero value,
// an overflow gives error 205 and the zero value.
Real6Result PackReal6(bool negative, const Rounded& r);
ExtendedResult PackExtended(bool negative, const Rounded& r);

}  // namespace textio
