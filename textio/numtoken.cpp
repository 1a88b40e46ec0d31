#include "numtoken.h"

namespace textio {

namespace {

int HexDigit(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::optional<int32_t> ParseIntegerToken(std::span<const uint8_t> token) {
  std::size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
    negative = token[i] == '-';
    ++i;
  }
  if (i == token.size()) return std::nullopt;  // a sign alone, or nothing
  if (token[i] == '$') {
    ++i;
    if (i == token.size()) return std::nullopt;
    uint32_t bits = 0;
    for (; i < token.size(); ++i) {
      int d = HexDigit(token[i]);
      if (d < 0) return std::nullopt;
      if (bits > 0x0FFFFFFFu) return std::nullopt;  // a 33rd significant bit
      bits = (bits << 4) | static_cast<uint32_t>(d);
    }
    // Two's complement in 32 bits; "-" negates with wrap-around, so
    // -$80000000 stays the most negative value.
    if (negative) bits = 0u - bits;
    return static_cast<int32_t>(bits);
  }
  // Decimal: the magnitude may reach 2^31 only when negative.
  const uint64_t limit = negative ? 2147483648u : 2147483647u;
  uint64_t value = 0;
  for (; i < token.size(); ++i) {
    uint8_t c = token[i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > limit) return std::nullopt;
  }
  if (negative) return static_cast<int32_t>(0 - static_cast<int64_t>(value));
  return static_cast<int32_t>(value);
}

}  // namespace textio
