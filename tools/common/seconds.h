// Times for the runner: a time-limit token in microseconds, and a measured
// wall time in ticks (seconds = ticks x 5 / 91).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "textio/real6.h"

namespace tools {

// Limits above this are held as this: a million seconds, far beyond any
// contest, keeps every later product inside 64 bits.
inline constexpr int64_t kMaxLimitMicros = int64_t{1'000'000} * 1'000'000;

// A real token as the checker reads a time limit (textio's kCheckerRealRules,
// and a value within the 6-byte real's range), or nullopt when the checker
// cannot read it. The value is rounded up to whole microseconds; a negative
// one gives 0 and a larger one than kMaxLimitMicros gives kMaxLimitMicros.
std::optional<int64_t> TimeLimitMicros(std::string_view token);

// The same token as the checker holds it, or nullopt when it cannot read it.
std::optional<textio::Real6> TimeLimitReal6(std::string_view token);

// round(nanos x 91 / (5 x 10^9)), a half rounding up; a negative time counts
// as 0 and the result is capped at the largest 32-bit value.
int32_t TicksFromNanos(int64_t nanos);

}  // namespace tools
