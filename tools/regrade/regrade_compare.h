// Comparing a stored result file with a new one, byte for byte, and finding
// the first line where they part, for showing it to the jury.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>

namespace tools {

// Bytes of a differing line kept for showing it; the comparison itself
// always runs over whole lines.
inline constexpr std::size_t kShownLineMax = 4096;

struct ComparedLine {
  bool present = false;  // false: the file ends before this line
  std::string text;      // without its line end, at most kShownLineMax bytes
  bool cut = false;      // the line was longer than kShownLineMax
  std::string end;       // "\r\n", "\r", "\n", or "" at the end of the file
};

struct Comparison {
  bool same = true;
  int64_t line = 0;  // the first line that differs, from 1 (CR LF, CR or LF end one)
  ComparedLine stored;
  ComparedLine fresh;
};

// Reads both streams to the first difference. A stream that cannot be read
// on is taken to end there.
Comparison CompareText(std::istream& stored, std::istream& fresh);

// The total a report states after its score table's "Összpontszám = ", or
// nullopt when it holds none that can be read.
std::optional<int64_t> ReportTotal(std::istream& report);

}  // namespace tools
