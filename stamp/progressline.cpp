/*
 * Reads the local time of day and writes it on one line after a label and a fixed text. The writer
 * takes the time as a value, so its output does not depend on the clock.
 */
#include "progressline.h"

#include <ctime>

#include "textio/write.h"
#include "texts.h"

namespace stamp {

TimeOfDay ReadTimeOfDay() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // Narrowing loses nothing: hours reach 23, minutes 59 and seconds 60.
  return {static_cast<int16_t>(local.tm_hour), static_cast<int16_t>(local.tm_min),
          static_cast<int16_t>(local.tm_sec)};
}

void WriteProgressLine(textio::TextFile& out, const textio::String255& label, TimeOfDay t) {
  using textio::WriteInteger;
  using textio::WriteString;
  WriteString(out, "", 21);
  WriteString(out, label);
  WriteString(out, kProgressText);
  // Blank-padded, not zero-padded: 9:05:07 shows as " 9: 5: 7".
  WriteInteger(out, t.hour, 2);
  WriteString(out, ":");
  WriteInteger(out, t.minute, 2);
  WriteString(out, ":");
  WriteInteger(out, t.second, 2);
  WriteString(out, ")...");
  textio::WriteLineEnd(out);
}

}  // namespace stamp
