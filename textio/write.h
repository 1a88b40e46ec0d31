// Writing values in right-aligned fields, and line ends.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "extended.h"
#include "lenstring.h"
#include "textfile.h"

namespace textio {

// Each write is one item of a step: it does nothing while an error is
// pending, sets 105 on a file not open for writing, and 101 when a disk
// takes fewer bytes than a block holds. Width pads with blanks in front; a
// text longer than the width is written whole.
void WriteInteger(TextFile& f, int32_t value, int16_t width = 0);
void WriteChar(TextFile& f, uint8_t c, int16_t width = 0);
void WriteString(TextFile& f, std::span<const uint8_t> text, int16_t width = 0);
void WriteString(TextFile& f, std::string_view text, int16_t width = 0);
template <std::size_t N>
void WriteString(TextFile& f, const LenString<N>& text, int16_t width = 0) {
  WriteString(f, text.view(), width);
}
// A real with `decimals` places (the report's times).
void WriteReal(TextFile& f, const Extended& value, int16_t width, int16_t decimals);
// CR LF.
void WriteLineEnd(TextFile& f);

}  // namespace textio
