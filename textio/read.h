// Reading numbers, strings and line skips from a TextFile.
#pragma once

#include <cstddef>
#include <cstdint>

#include "extended.h"
#include "ioerror.h"
#include "lenstring.h"
#include "real6.h"
#include "textfile.h"
#include "token.h"

namespace textio {

// The general paths of ReadInteger and SkipLine.
int32_t ReadIntegerGeneral(TextFile& f);
void SkipLineGeneral(TextFile& f);

namespace detail {

// The fast paths run only with this many bytes in the buffer, so they need
// no bounds tests: they look at most this far ahead.
inline constexpr std::size_t kFastWindow = 32;

inline bool FastReadable(const TextFile& f) {
  // Bytes in the buffer mean the file is open for reading.
  return f.end - f.pos >= kFastWindow && PendingIoError() == 0;
}

// The common token, taken in place: at most 15 bytes 0..32 (not Ctrl-Z),
// then one to nine decimal digits ended by a byte 0..32. Such a token always
// converts. False (nothing taken) for anything else, which the general path
// then reads from the same place.
inline bool TakeShortDecimal(TextFile& f, int32_t& value) {
  const uint8_t* p = f.buffer.data() + f.pos;
  std::size_t n = 0;
  while (p[n] <= 32) {
    if (p[n] == 26 || ++n == 16) return false;
  }
  const std::size_t start = n;
  uint32_t v = 0;
  unsigned d = static_cast<unsigned>(p[n]) - '0';
  if (d > 9) return false;
  do {
    v = v * 10 + d;
    d = static_cast<unsigned>(p[++n]) - '0';
  } while (d <= 9 && n - start < 9);
  if (p[n] > 32) return false;  // a tenth digit, or no number
  f.pos += n;
  value = static_cast<int32_t>(v);
  return true;
}

}  // namespace detail

// One integer token. 0 at the end of the file or before Ctrl-Z, without an
// error; a malformed token sets 106 and gives 0. The file stays just after
// the token.
inline int32_t ReadInteger(TextFile& f) {
  int32_t v;
  if (detail::FastReadable(f) && detail::TakeShortDecimal(f, v)) return v;
  return ReadIntegerGeneral(f);
}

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
inline void SkipLine(TextFile& f) {
  if (detail::FastReadable(f)) {
    // A short rest of line, passed inside the buffer.
    const uint8_t* p = f.buffer.data() + f.pos;
    for (std::size_t n = 0; n < detail::kFastWindow - 1; ++n) {
      if (p[n] == 13) {
        f.pos += n + 1 + (p[n + 1] == 10 ? 1 : 0);
        return;
      }
      if (p[n] == 26) {
        f.pos += n;
        return;
      }
    }
    f.pos += detail::kFastWindow - 1;  // none of them CR or Ctrl-Z
  }
  SkipLineGeneral(f);
}

}  // namespace textio
