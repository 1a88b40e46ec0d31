// Real tokens by both readers' rules, their arithmetic and the report's
// formatting, on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "textio/extended.h"
#include "textio/numtoken.h"
#include "textio/realformat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::span<const uint8_t> token(data, size < 64 ? size : 64);
  std::optional<textio::Real6> r6 = textio::ParseRealTokenReal6(token);
  std::optional<textio::Extended> ext = textio::ParseRealTokenExtended(token);
  // Whatever the narrower reader takes, the wider one takes too.
  if (r6 && !ext) __builtin_trap();
  if (r6) {
    textio::Real6Result sec = textio::Real6Div(textio::Real6Mul(*r6, *r6).value, *r6);
    (void)textio::Real6Compare(sec.value, *r6);
    textio::Real6 back = textio::Real6FromBytes(textio::Real6ToBytes(*r6));
    if (textio::Real6Compare(back, *r6) != 0) __builtin_trap();
  }
  if (ext) {
    (void)textio::ExtendedToReal6(*ext);
    std::string text = textio::FormatReal(*ext, 2);
    if (text.empty()) __builtin_trap();
  }
  if (size >= 4) {
    int32_t ticks;
    std::memcpy(&ticks, data, 4);
    std::string seconds = textio::FormatReal(textio::TicksToSeconds(ticks), 2);
    if (seconds.find('.') == std::string::npos) __builtin_trap();
  }
  return 0;
}
