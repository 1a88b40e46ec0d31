// One write item: a text laid out right-aligned in a field.
#pragma once

#include <cstdint>
#include <span>

#include "textfile.h"

namespace textio {

void WriteItem(TextFile& f, std::span<const uint8_t> text, int16_t width);

}  // namespace textio
