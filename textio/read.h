// Reading numbers, strings and line skips from a TextFile.
#pragma once

#include <cstdint>

#include "extended.h"
#include "lenstring.h"
#include "real6.h"
#include "textfile.h"

namespace textio {

// Token limits: a longer run of non-blank bytes is split into two tokens.
inline constexpr std::size_t kIntegerTokenMax = 32;
inline constexpr std::size_t kRealTokenMax = 64;

// One integer token. 0 at the end of the file or before Ctrl-Z, without an
// error; a malformed token sets 106 and gives 0. The file stays just after
// the token.
int32_t ReadInteger(TextFile& f);

// One real token by the rules of `checker`: built in Real6 arithmetic.
Real6 ReadReal(TextFile& f);

// One real token by the rules of `summary`: built in extended precision. The
// caller stores it as Real6 (ExtendedToReal6), which is where 205 arises.
Extended ReadRealExtended(TextFile& f);

// Copies up to `max` bytes into `dest`, stopping before CR or Ctrl-Z or at
// the end of the file; returns how many. Nothing while an error is pending;
// 104 on a file not open for reading.
std::size_t ReadBytes(TextFile& f, uint8_t* dest, std::size_t max);

// The rest of the line, at most N bytes (LF is an ordinary byte here).
template <std::size_t N>
LenString<N> ReadString(TextFile& f) {
  LenString<N> s;
  s.len = static_cast<uint8_t>(ReadBytes(f, s.bytes.data(), N));
  return s;
}

// Passes up to and including the next CR, and an LF right after it; stops
// before Ctrl-Z and at the end of the file.
void SkipLine(TextFile& f);

}  // namespace textio
