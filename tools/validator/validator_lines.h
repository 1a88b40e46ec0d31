// Splitting a jury's text file into lines for checking, and reporting every
// line end that the checker would read otherwise than an editor shows it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/juryreader.h"

namespace tools {

inline constexpr std::size_t kLineKeep = 4096;

struct Line {
  int32_t number = 0;               // from 1; CR LF, a lone CR and a lone LF each end a line
  std::string text;                 // without its line end, at most kLineKeep bytes
  bool cut = false;                 // the line was longer than kLineKeep
  std::vector<std::string> tokens;  // text split at blanks and tabs
};

// Calls onLine for every line, in order, and adds to `problems` one message
// per fault of the line ends, each starting "line N: ": an LF with no CR
// before it (the first few one by one, then a count, with how to convert), a
// CR with no LF after it, no line end after the last line, bytes after a
// Ctrl-Z, control bytes other than tabs, a line longer than kLineKeep. An
// empty file is a problem too.
// `fileName` is named in the advice on converting line ends.
void ScanLines(JuryReader& in, const std::string& fileName,
               const std::function<void(const Line&)>& onLine, std::vector<std::string>& problems);

}  // namespace tools
