// The progress line: an indented test-case label and the time of day.
#pragma once

#include <cstdint>

#include "textio/lenstring.h"
#include "textio/textfile.h"

namespace stamp {

struct TimeOfDay {
  int16_t hour = 0;    // 0..23
  int16_t minute = 0;  // 0..59
  int16_t second = 0;  // 0..59
};

// The local time from the system clock.
TimeOfDay ReadTimeOfDay();

// Writes the line. Nothing is checked: a failed write stays pending unnoticed.
void WriteProgressLine(textio::TextFile& out, const textio::String255& label, TimeOfDay t);

}  // namespace stamp
