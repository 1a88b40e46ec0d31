// The default check's rules that the jury's tools keep too: how it counts
// the lines of a file, and the lines a reference output must have.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace defaultcheck {

// With C criteria, criteria 1..C-1 judge one line each and criterion C the
// rest: a reference output needs C-1 lines (none for C = 1).
constexpr int64_t NeededReferenceLines(int32_t criteria) { return criteria > 1 ? criteria - 1 : 0; }

// Lines as the check reads them: an LF ends a line (a CR before it belongs
// to the line end), and bytes after the last LF are one more line. A lone CR
// is white space inside a line. An empty file has no lines.
class LineCounter {
 public:
  constexpr void Feed(std::span<const uint8_t> bytes) {
    for (uint8_t b : bytes) {
      if (b == '\n') {
        ++ended_;
        open_ = false;
      } else {
        open_ = true;
      }
    }
  }
  constexpr int64_t Lines() const { return ended_ + (open_ ? 1 : 0); }

 private:
  int64_t ended_ = 0;
  bool open_ = false;
};

}  // namespace defaultcheck
