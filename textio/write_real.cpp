/*
 * Turns a real into text with FormatReal, then lets WriteItem pad and buffer it like other items.
 */
#include <string>

#include "realformat.h"
#include "write.h"
#include "writeitem.h"

namespace textio {

void WriteReal(TextFile& f, const Extended& value, int16_t width, int16_t decimals) {
  std::string text = FormatReal(value, decimals);
  WriteItem(f, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, width);
}

}  // namespace textio
