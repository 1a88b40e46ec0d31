/*
 * Lays values out as text in right-aligned fields and gathers them in the file's buffer, which
 * goes to the descriptor in 128-byte blocks. The number, character, string and line-end writers
 * reduce their value to bytes for WriteItem, which checks the pending error and the mode before
 * blanks and text go through Put. That error is not kept per file, so a failure on one silences
 * writes to another until it is taken.
 */
#include "write.h"

#include <algorithm>
#include <cstring>

#include "ioerror.h"
#include "oserror.h"
#include "writeitem.h"

namespace textio {

namespace {

// Appends to the buffer, writing out each block of 128 that fills.
void Put(TextFile& f, const uint8_t* data, std::size_t n) {
  while (n > 0 && PendingIoError() == 0) {
    // Fewer than 128 bytes wait between calls. With 127 held and 2 to add, room is 1: the first
    // byte completes the block, the second starts the next.
    std::size_t room = kWriteBlock - f.fill % kWriteBlock;
    std::size_t k = std::min(room, n);
    std::memcpy(f.buffer.data() + f.fill, data, k);
    f.fill += k;
    data += k;
    n -= k;
    if (f.fill % kWriteBlock == 0) FlushText(f, true);
  }
}

void PutBlanks(TextFile& f, std::size_t n) {
  static constexpr uint8_t kBlanks[kWriteBlock] = {
#define B8 ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '
      B8, B8, B8, B8, B8, B8, B8, B8, B8,
      B8, B8, B8, B8, B8, B8, B8
#undef B8
  };
  while (n > 0) {
    std::size_t k = std::min(n, sizeof kBlanks);
    Put(f, kBlanks, k);
    n -= k;
  }
}

}  // namespace

void WriteItem(TextFile& f, std::span<const uint8_t> text, int16_t width) {
  if (PendingIoError() != 0) return;
  if (f.mode != FileMode::kWriting) {
    SetIoError(kErrorNotOpenForOutput);
    return;
  }
  // The sign is tested before the cast, which would turn a negative width into a huge one.
  if (width > 0 && static_cast<std::size_t>(width) > text.size())
    PutBlanks(f, static_cast<std::size_t>(width) - text.size());
  Put(f, text.data(), text.size());
  // The screen shows every write as it happens.
  if (f.charDevice) FlushText(f, false);
}

void WriteInteger(TextFile& f, int32_t value, int16_t width) {
  // Filled from the end; a sign and ten digits take 11 bytes at most.
  uint8_t text[12];
  std::size_t n = sizeof text;
  // Magnitude in 64 bits, so the most negative value needs no special case.
  int64_t v = value;
  uint64_t m = static_cast<uint64_t>(v < 0 ? -v : v);
  do {
    text[--n] = static_cast<uint8_t>('0' + m % 10);
    m /= 10;
  } while (m != 0);
  if (value < 0) text[--n] = '-';
  WriteItem(f, {text + n, sizeof text - n}, width);
}

void WriteChar(TextFile& f, uint8_t c, int16_t width) { WriteItem(f, {&c, 1}, width); }

void WriteString(TextFile& f, std::span<const uint8_t> text, int16_t width) {
  WriteItem(f, text, width);
}

void WriteString(TextFile& f, std::string_view text, int16_t width) {
  WriteItem(f, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, width);
}

void WriteLineEnd(TextFile& f) {
  static constexpr uint8_t kCrLf[2] = {13, 10};
  WriteItem(f, kCrLf, 0);
}

}  // namespace textio
