// Converting one number token (the bytes taken by ReadInteger or ReadReal).
// std::nullopt means the conversion fails: the reader then sets 106.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "extended.h"
#include "real6.h"

namespace textio {

// Optional sign, then decimal digits or "$" and hexadecimal digits. Decimal
// must lie in int32; hexadecimal must fit in 32 bits and is two's complement,
// a "-" negating it in 32 bits.
std::optional<int32_t> ParseIntegerToken(std::span<const uint8_t> token);

// Real token by the rules of `checker` (kCheckerRealRules of realtoken.h):
// value in the Real6 range; a value too small becomes 0.
std::optional<Real6> ParseRealTokenReal6(std::span<const uint8_t> token);

// Real token by the rules of `summary` (kSummaryRealRules of realtoken.h):
// value in the extended range.
std::optional<Extended> ParseRealTokenExtended(std::span<const uint8_t> token);

}  // namespace textio
