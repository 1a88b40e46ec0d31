// Lines and whole numbers as a check written today reads them: the public
// reading API for a jury's own check built on the installed harness. The
// readers of read.h keep the old programs' rules (a line ends at CR alone,
// LF is white space, a missing or malformed number reads as 0); a new check
// wants lines as today's files hold them, and to know when a word is no
// number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "textfile.h"

namespace textio {

// Bytes of a line that ReadLine keeps by default: a line's rest past them is
// passed over, so that a hostile output of one long line costs no memory.
inline constexpr std::size_t kLineKeep = 4096;

enum class LineRead : uint8_t {
  kLine,     // a whole line
  kTooLong,  // a line longer than `keep`: its first `keep` bytes
  kEnd,      // nothing left
};

// The next line of `f`, without its end, in `line`. A line ends at LF (a CR
// right before it is dropped) or where the file ends; a file that ends with
// a line end has no empty line after it, so LF, CR LF and a missing last
// line end read alike. Every other byte, a lone CR and Ctrl-Z included,
// belongs to the line. kEnd at the end of the file and on a file not open
// for reading. A failed read ends the file where it failed; its error is
// taken, so that later reads of any file still run.
LineRead ReadLine(TextFile& f, std::string& line, std::size_t keep = kLineKeep);

// The words of a line: the runs of bytes other than blank, tab, CR, LF, VT
// and FF. The views point into `line`.
std::vector<std::string_view> Words(std::string_view line);

// A whole word as a decimal integer: an optional "+" or "-", then digits
// and nothing else, within 64 bits; nullopt for anything else.
std::optional<int64_t> ParseInteger(std::string_view word);

}  // namespace textio
