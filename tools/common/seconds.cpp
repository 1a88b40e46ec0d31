#include "common/seconds.h"

#include <span>
#include <string>

#include "textio/numtoken.h"
#include "textio/realtoken.h"

namespace tools {

namespace {

constexpr int kMicroDigits = 6;
// kMaxLimitMicros has 13 digits: a value with more integer digits in
// microseconds is above it.
constexpr std::size_t kMaxLimitDigits = 13;

}  // namespace

namespace {

std::span<const uint8_t> Bytes(std::string_view token) {
  return {reinterpret_cast<const uint8_t*>(token.data()), token.size()};
}

}  // namespace

std::optional<textio::Real6> TimeLimitReal6(std::string_view token) {
  return textio::ParseRealTokenReal6(Bytes(token));
}

std::optional<int64_t> TimeLimitMicros(std::string_view token) {
  const std::span<const uint8_t> bytes = Bytes(token);
  // What the checker reads, and the parts of it for the exact value here.
  const std::optional<textio::RealSyntax> s =
      textio::ScanRealToken(bytes, textio::kCheckerRealRules);
  if (!s || !textio::ParseRealTokenReal6(bytes)) return std::nullopt;
  std::string digits;  // integer and fraction digits together
  for (uint8_t c : s->digits) {
    if (c != '.') digits.push_back(static_cast<char>(c));
  }
  const std::size_t firstNonZero = digits.find_first_not_of('0');
  if (firstNonZero == std::string::npos) return 0;
  if (s->negative) return 0;
  digits.erase(0, firstNonZero);
  // value in microseconds = digits x 10^shift
  const int64_t shift = s->scale() + kMicroDigits;
  const int64_t integerDigits = static_cast<int64_t>(digits.size()) + shift;
  if (integerDigits > static_cast<int64_t>(kMaxLimitDigits)) return kMaxLimitMicros;
  if (integerDigits <= 0) return 1;  // below one microsecond, rounded up
  const std::size_t keep = static_cast<std::size_t>(integerDigits);
  int64_t micros = 0;
  for (std::size_t k = 0; k < keep; ++k)
    micros = micros * 10 + (k < digits.size() ? digits[k] - '0' : 0);
  if (keep < digits.size() && digits.find_first_not_of('0', keep) != std::string::npos) ++micros;
  return micros < kMaxLimitMicros ? micros : kMaxLimitMicros;
}

int32_t TicksFromNanos(int64_t nanos) {
  constexpr int64_t kMaxTicks = 2147483647;
  if (nanos <= 0) return 0;
  // ticks = nanos x 91 / (5 x 10^9), plus a half: (nanos x 182 + 5 x 10^9) /
  // 10^10. nanos x 182 fits 64 bits up to 5 x 10^16 ns (about 19 months);
  // beyond that whole microseconds are exact enough.
  int64_t ticks = 0;
  if (nanos <= 50'000'000'000'000'000) {
    ticks = (nanos * 182 + 5'000'000'000) / 10'000'000'000;
  } else {
    ticks = (nanos / 1000 * 182 + 5'000'000) / 10'000'000;
  }
  return static_cast<int32_t>(ticks < kMaxTicks ? ticks : kMaxTicks);
}

}  // namespace tools
