/*
 * Cuts a byte stream into numbered lines in a single pass and reports what is wrong with their
 * ends. Each finished line is split into tokens and handed to the callback, after the messages on
 * its own end and control bytes have been added, so a callback adding to the same list keeps them
 * in line order. The summary of bare LF ends comes last, once their total is known.
 */
#include "validator/validator_lines.h"

#include <cstdio>

namespace tools {

namespace {

constexpr int kCr = 13;
constexpr int kLf = 10;
constexpr int kTab = 9;
constexpr int kCtrlZ = 26;
constexpr int32_t kListedLineEnds = 3;  // LF-only lines listed one by one

std::string At(int32_t line) { return "line " + std::to_string(line) + ": "; }

// A run of blanks and tabs separates once, and none at either end makes an empty token; a blank
// line gives an empty list.
std::vector<std::string> Tokens(const std::string& text) {
  std::vector<std::string> tokens;
  std::string token;
  for (char c : text) {
    if (c == ' ' || c == '\t') {
      if (!token.empty()) tokens.push_back(token);
      token.clear();
    } else {
      token.push_back(c);
    }
  }
  if (!token.empty()) tokens.push_back(token);
  return tokens;
}

// `line`, `any` and `controlSeen` are reset after each line; the counters run over the whole file.
struct Scan {
  Line line;
  bool any = false;          // bytes on the current line
  bool controlSeen = false;  // reported once per line
  int32_t loneLf = 0;
  int32_t crLf = 0;
  int32_t firstLoneLf = 0;
};

}  // namespace

void ScanLines(JuryReader& in, const std::string& fileName,
               const std::function<void(const Line&)>& onLine, std::vector<std::string>& problems) {
  Scan s;
  int32_t number = 1;
  // Hands the current line over and starts the next.
  auto emit = [&] {
    s.line.number = number;
    if (s.line.cut) problems.push_back(At(number) + "longer than 4096 bytes");
    s.line.tokens = Tokens(s.line.text);
    onLine(s.line);
    s.line = Line{};
    s.any = false;
    s.controlSeen = false;
    ++number;
  };
  bool empty = true;
  for (int c = in.TakeByte(); c >= 0; c = in.TakeByte()) {
    empty = false;
    if (c == kCtrlZ) {
      // Ctrl-Z as the very last byte is no problem. Text before it on the same line still gets the
      // missing line end message below.
      int64_t after = 0;
      while (in.TakeByte() >= 0) ++after;
      if (after > 0)
        problems.push_back(At(number) + "Ctrl-Z ends the file for the checker; the " +
                           std::to_string(after) + " bytes after it are never read");
      break;
    }
    if (c == kCr) {
      // Peeked, not taken: after a lone CR this byte belongs to the next line.
      if (in.PeekByte() == kLf) {
        in.TakeByte();
        ++s.crLf;
      } else {
        problems.push_back(At(number) + "the line ends in CR alone");
      }
      emit();
      continue;
    }
    if (c == kLf) {
      if (s.loneLf < kListedLineEnds)
        problems.push_back(At(number) +
                           "the line ends in LF alone, which ends no line for the checker");
      if (s.loneLf == 0) s.firstLoneLf = number;
      ++s.loneLf;
      emit();
      continue;
    }
    s.any = true;
    if (c < 32 && c != kTab && !s.controlSeen) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(c));
      problems.push_back(At(number) + "control byte " + hex);
      s.controlSeen = true;
    }
    // Bytes past the limit are dropped but still read, so line numbers stay right.
    if (s.line.text.size() < kLineKeep) {
      s.line.text.push_back(static_cast<char>(c));
    } else {
      s.line.cut = true;
    }
  }
  if (empty) {
    problems.push_back(At(1) + "the file is empty");
    return;
  }
  if (s.any) {
    problems.push_back(At(number) + "no line end (CR LF) after the last line");
    emit();
  }
  if (s.loneLf > kListedLineEnds)
    problems.push_back(At(s.firstLoneLf) + std::to_string(s.loneLf - kListedLineEnds) +
                       " more lines end in LF alone");
  // The sed command adds a CR to every line, which would double it on lines already ending in CR
  // LF; hence the test for none.
  if (s.loneLf > 0)
    problems.push_back(At(s.firstLoneLf) + "convert the line ends with: unix2dos " + fileName +
                       (s.crLf == 0 ? "  (or: sed -i 's/$/\\r/' " + fileName + ")" : ""));
}

}  // namespace tools
