#include "read.h"

#include <cstring>

#include "ioerror.h"
#include "numtoken.h"
#include "oserror.h"
#include "token.h"

namespace textio {

namespace {

constexpr uint8_t kCtrlZ = 26;
constexpr uint8_t kCr = 13;
constexpr uint8_t kLf = 10;

bool Readable(TextFile& f) {
  if (PendingIoError() != 0) return false;
  if (f.mode != FileMode::kReading) {
    SetIoError(kErrorNotOpenForInput);
    return false;
  }
  return true;
}

// Eight bytes at a time: true when none is above 32 and none is Ctrl-Z, so
// the whole word is passed over before a number.
bool AllSkippable(uint64_t w) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  // A byte above 32 either has its top bit set or reaches it when 95 is
  // added; bytes up to 32 never carry into their neighbour.
  if ((w | (w + 0x5F5F5F5F5F5F5F5Full)) & kHigh) return false;
  uint64_t z = w ^ (kOnes * kCtrlZ);
  return ((z - kOnes) & ~z & kHigh) == 0;
}

// Passes bytes 0..32 except Ctrl-Z, across buffer refills.
void SkipBlanks(TextFile& f) {
  for (;;) {
    if (PeekByte(f) < 0) return;
    const uint8_t* b = f.buffer.data();
    std::size_t i = f.pos;
    while (i + 8 <= f.end) {
      uint64_t w;
      std::memcpy(&w, b + i, 8);
      if (!AllSkippable(w)) break;
      i += 8;
    }
    while (i < f.end && b[i] <= 32 && b[i] != kCtrlZ) ++i;
    f.pos = i;
    if (i < f.end) return;
  }
}

}  // namespace

bool TakeToken(TextFile& f, std::size_t limit, Token& token) {
  token.size = 0;
  if (!Readable(f)) return false;
  SkipBlanks(f);
  int c = PeekByte(f);
  if (c < 0 || c == kCtrlZ) return false;
  while (token.size < limit) {
    c = PeekByte(f);
    if (c <= 32) break;  // also the end of the file (-1)
    token.bytes[token.size++] = static_cast<uint8_t>(c);
    ++f.pos;
  }
  return true;
}

namespace {

// The fast paths below run only with this many bytes in the buffer, so they
// need no bounds tests: they look at most this far ahead.
constexpr std::size_t kFastWindow = 32;

// The common token, taken in place: at most 15 blanks, then one to nine
// decimal digits ended by a byte 0..32. Such a token always converts and
// cannot overflow. False (nothing taken) for anything else, which the general
// path then reads from the same place.
bool TakeShortDecimal(TextFile& f, int32_t& value) {
  if (f.end - f.pos < kFastWindow) return false;
  const uint8_t* p = f.buffer.data() + f.pos;
  std::size_t n = 0;
  while (p[n] <= 32 && p[n] != kCtrlZ) {
    if (++n == 16) return false;
  }
  const std::size_t start = n;
  unsigned d = static_cast<unsigned>(p[n]) - '0';
  if (d > 9) return false;
  uint32_t v = 0;
  do {
    v = v * 10 + d;
    ++n;
    d = static_cast<unsigned>(p[n]) - '0';
  } while (d <= 9 && n - start < 9);
  if (p[n] > 32) return false;  // a tenth digit, or no number
  f.pos += n;
  value = static_cast<int32_t>(v);
  return true;
}

}  // namespace

int32_t ReadInteger(TextFile& f) {
  int32_t fast = 0;
  if (f.mode == FileMode::kReading && PendingIoError() == 0 && TakeShortDecimal(f, fast)) {
    return fast;
  }
  Token t;
  if (!TakeToken(f, kIntegerTokenMax, t)) return 0;
  std::optional<int32_t> v = ParseIntegerToken(t.view());
  if (!v) {
    SetIoError(kErrorInvalidNumber);
    return 0;
  }
  return *v;
}

std::size_t ReadBytes(TextFile& f, uint8_t* dest, std::size_t max) {
  if (!Readable(f)) return 0;
  std::size_t n = 0;
  while (n < max) {
    int c = PeekByte(f);
    if (c < 0 || c == kCr || c == kCtrlZ) break;
    dest[n++] = static_cast<uint8_t>(c);
    ++f.pos;
  }
  return n;
}

void SkipLine(TextFile& f) {
  if (!Readable(f)) return;
  // A short rest of line, passed byte by byte inside the buffer.
  if (f.end - f.pos >= kFastWindow) {
    const uint8_t* p = f.buffer.data() + f.pos;
    std::size_t n = 0;
    for (; n < kFastWindow - 1; ++n) {
      if (p[n] == kCr) {
        f.pos += n + 1 + (p[n + 1] == kLf ? 1 : 0);
        return;
      }
      if (p[n] == kCtrlZ) {
        f.pos += n;
        return;
      }
    }
    f.pos += n;  // none of the bytes passed is CR or Ctrl-Z
  }
  for (;;) {
    if (PeekByte(f) < 0) return;
    const uint8_t* b = f.buffer.data() + f.pos;
    std::size_t n = f.end - f.pos;
    const void* cr = std::memchr(b, kCr, n);
    std::size_t upto = cr ? static_cast<std::size_t>(static_cast<const uint8_t*>(cr) - b) : n;
    const void* z = std::memchr(b, kCtrlZ, upto);
    if (z) {
      f.pos += static_cast<std::size_t>(static_cast<const uint8_t*>(z) - b);
      return;  // Ctrl-Z stays unread
    }
    f.pos += upto;
    if (cr) {
      ++f.pos;
      if (PeekByte(f) == kLf) ++f.pos;
      return;
    }
  }
}

}  // namespace textio
