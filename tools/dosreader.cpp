/*
 * Reads DOS text from a stream it does not own, looking ahead with PeekByte and consuming through
 * Take, which counts a line at each CR. Ctrl-Z ends the text as the real end does and is never
 * consumed. After a bad number the error stays set and the read functions consume nothing more, so
 * a caller can read on and check once.
 */
#include "dosreader.h"

#include <span>

#include "textio/numtoken.h"

namespace tools {

namespace {

constexpr int kCr = 13;
constexpr int kLf = 10;
constexpr int kCtrlZ = 26;
constexpr std::size_t kTokenMax = 32;

void Take(DosReader& r) {
  int c = r.in->get();
  if (c == kCr) ++r.line;
  if (c == kLf && r.previous != kCr) r.sawLoneLf = true;
  r.previous = c;
}

}  // namespace

DosReader MakeDosReader(std::istream& in) {
  DosReader r;
  r.in = &in;
  return r;
}

int PeekByte(DosReader& r) {
  int c = r.in->peek();
  return c == std::char_traits<char>::eof() ? -1 : static_cast<unsigned char>(c);
}

bool Ended(DosReader& r) {
  int c = PeekByte(r);
  return c < 0 || c == kCtrlZ;
}

std::string ReadToken(DosReader& r, std::size_t max) {
  std::string token;
  if (r.error) return token;
  for (int c = PeekByte(r); c >= 0 && c <= 32 && c != kCtrlZ; c = PeekByte(r)) Take(r);
  // A token longer than max is cut, and its rest stays for the next read.
  for (int c = PeekByte(r); c > 32 && token.size() < max; c = PeekByte(r)) {
    token.push_back(static_cast<char>(c));
    Take(r);
  }
  return token;
}

int32_t ReadInteger(DosReader& r) {
  std::string token = ReadToken(r, kTokenMax);
  if (token.empty()) return 0;  // end of file or Ctrl-Z
  std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(token.data()), token.size());
  std::optional<int32_t> value = textio::ParseIntegerToken(bytes);
  if (!value) {
    r.error = BadToken{r.line, token};
    return 0;
  }
  return *value;
}

void SkipLine(DosReader& r) {
  if (r.error) return;
  for (int c = PeekByte(r); c >= 0 && c != kCtrlZ; c = PeekByte(r)) {
    Take(r);
    // Only CR ends a line; a lone LF is skipped like any other byte.
    if (c == kCr) {
      if (PeekByte(r) == kLf) Take(r);
      return;
    }
  }
}

std::string ReadLine(DosReader& r, std::size_t max) {
  std::string line;
  if (r.error) return line;
  for (int c = PeekByte(r); c >= 0 && c != kCr && c != kCtrlZ && line.size() < max;
       c = PeekByte(r)) {
    line.push_back(static_cast<char>(c));
    Take(r);
  }
  return line;
}

}  // namespace tools
