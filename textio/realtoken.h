// Real tokens: one syntax for both readers, and each program's rules for
// them as data, side by side.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "exactnum.h"

namespace textio {

// What a reader accepts of the shared syntax (optional sign, digits with an
// optional ".", then "E" or "e" and an exponent in integer syntax) and where
// it builds the value. Each leniency is a field of its own.
struct RealTokenRules {
  // The written exponent must lie in this range.
  int32_t minExponent;
  int32_t maxExponent;
  // The decimal scale (the exponent less the digits after the point) must
  // lie in minScale..maxScale, whatever the value: "0E39" fails too.
  bool scaleLimited;
  int32_t minScale;
  int32_t maxScale;
  // "." with no digit around it is a number, 0.
  bool pointAlone;
  // The exponent may be hexadecimal ("1E$A"), as in any integer token.
  bool hexExponent;
  // Each digit step (value * 10 + digit) and the scaling are rounded to this
  // format; a value too small for it becomes 0, one too large fails.
  const BinaryFormat* format;
};

// `checker`: the 6-byte real.
inline constexpr RealTokenRules kCheckerRealRules{
    .minExponent = -63,
    .maxExponent = 63,
    .scaleLimited = true,
    .minScale = -74,
    .maxScale = 38,
    .pointAlone = true,
    .hexExponent = true,
    .format = &kReal6Format,
};

// `summary`: extended precision, stored as a 6-byte real afterwards.
inline constexpr RealTokenRules kSummaryRealRules{
    .minExponent = -4998,
    .maxExponent = 4998,
    .scaleLimited = false,
    .minScale = 0,
    .maxScale = 0,
    .pointAlone = true,
    .hexExponent = true,
    .format = &kExtendedFormat,
};

// The parts of a well-formed real token.
struct RealSyntax {
  bool negative = false;
  // From the first digit to the last, with the "." among them where written.
  std::span<const uint8_t> digits;
  int64_t fractionDigits = 0;  // how many digits follow the "."
  int32_t exponent = 0;        // 0 when there is none
  int64_t scale() const { return exponent - fractionDigits; }
};

// The parts of `token` (at most kRealTokenMax bytes) when its syntax is sound
// and it keeps the exponent and scale limits of `rules`; nullopt otherwise.
// Whether the value fits the format is the builder's test.
std::optional<RealSyntax> ScanRealToken(std::span<const uint8_t> token,
                                        const RealTokenRules& rules);

}  // namespace textio
