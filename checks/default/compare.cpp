#include "checks/default/compare.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "checks/default/messages.h"
#include "checks/default/rules.h"
#include "textio/ioerror.h"
#include "textio/runstop.h"
#include "textio/stopsites.h"

namespace defaultcheck {
namespace {

using textio::TextFile;
using enum textio::stops::DefaultStep;

constexpr int kEnd = -1;
constexpr uint8_t kCr = '\r';
constexpr uint8_t kLf = '\n';
constexpr uint8_t kCtrlZ = 26;
constexpr std::size_t kMessageMax = textio::String80::kCapacity;

// White space as the C locale's isspace has it.
constexpr std::array<bool, 256> kSpace = [] {
  std::array<bool, 256> t{};
  for (char c : {' ', '\t', '\n', '\v', '\f', '\r'}) t[static_cast<uint8_t>(c)] = true;
  return t;
}();

// ASCII letters folded to lower case; other bytes as they are.
constexpr std::array<uint8_t, 256> kFold = [] {
  std::array<uint8_t, 256> t{};
  for (std::size_t i = 0; i < 256; ++i)
    t[i] = static_cast<uint8_t>(i >= 'A' && i <= 'Z' ? i + ('a' - 'A') : i);
  return t;
}();

constexpr uint64_t kOnes = 0x0101010101010101u;
// Whether one of eight bytes is below 33, as every white-space byte is (and
// the control bytes, which the careful path then sorts out).
constexpr bool HasByteBelow33(uint64_t w) { return ((w - kOnes * 33) & ~w & (kOnes * 0x80)) != 0; }
// How many of the first n bytes of a and b, in whole words, are equal and
// hold no byte below 33: a run of a token that is equal in either case rule.
std::size_t EqualWords(const uint8_t* a, const uint8_t* b, std::size_t n) {
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    uint64_t x[2];
    uint64_t y[2];
    std::memcpy(x, a + i, 16);
    std::memcpy(y, b + i, 16);
    if (((x[0] ^ y[0]) | (x[1] ^ y[1])) != 0 || HasByteBelow33(x[0]) || HasByteBelow33(x[1])) break;
  }
  return i;
}

// 0x80 in each byte of w that is an LF, exactly; 0 elsewhere.
constexpr uint64_t LfBytes(uint64_t w) {
  const uint64_t x = w ^ (kOnes * kLf);
  const uint64_t low = kOnes * 0x7F;
  return ~(((x & low) + low) | x | low);
}

// Tokens that begin in b[from, to), which begins outside a token.
int64_t TokenStarts(const uint8_t* b, std::size_t from, std::size_t to) {
  int64_t n = 0;
  bool space = true;
  for (std::size_t i = from; i < to; ++i) {
    const bool s = kSpace[b[i]];
    n += space && !s;
    space = s;
  }
  return n;
}

// One file read as normalised text: CR LF reads as LF, and a last line
// without a line end gets one, so that both spellings of a file read alike.
// Counts the lines and tokens passed, for the messages.
class Stream {
 public:
  Stream(TextFile& f, bool reference) : f_(f), reference_(reference) {}

  // The next byte, not taken; kEnd at the end.
  int Peek() {
    if (pendingCr_) return kCr;
    if (f_.pos < f_.end) {
      const uint8_t b = f_.buffer[f_.pos];
      return b != kCr ? b : PeekCr();
    }
    return PeekSlow();
  }

  // Takes the byte Peek gave (not kEnd).
  void Take() {
    uint8_t b = kLf;
    if (pendingCr_) {
      pendingCr_ = false;
      b = kCr;
    } else if (f_.pos < f_.end) {
      b = f_.buffer[f_.pos++];
    } else {
      addedLf_ = true;
    }
    any_ = true;
    lastLf_ = b == kLf;
    if (b == kLf) NewLine();
  }

  // The raw bytes at hand from the next one on; empty at the end or before
  // a CR split from what follows it. A token never holds CR or LF, so its
  // bytes are taken from here as they are.
  std::span<const uint8_t> Bytes() {
    if (pendingCr_) return {};
    if (f_.pos == f_.end && Refill() < 0) return {};
    return {f_.buffer.data() + f_.pos, f_.end - f_.pos};
  }
  // Takes n bytes of a token from Bytes().
  void Advance(std::size_t n) {
    if (n == 0) return;
    f_.pos += n;
    any_ = true;
    lastLf_ = false;
  }

  bool AtToken() {
    const int c = Peek();
    return c != kEnd && !kSpace[static_cast<uint8_t>(c)];
  }

  // Passes white space; an LF stays when `keepLf`. True when it stopped
  // before a token, the end or the kept LF; false when a new buffer begins
  // with more of it, which the fast paths may take.
  bool SkipSpace(bool keepLf) {
    const uint8_t* b = f_.buffer.data();
    std::size_t p = f_.pos;
    const std::size_t e = pendingCr_ ? p : f_.end;
    while (p < e) {
      const uint8_t x = b[p];
      // A CR is white space either way; only an LF counts.
      if (!kSpace[x]) break;
      if (x == kLf) {
        if (keepLf) break;
        NewLine();
      }
      ++p;
    }
    if (p > f_.pos) {
      any_ = true;
      lastLf_ = b[p - 1] == kLf;
      f_.pos = p;
    }
    for (bool first = true;; first = false) {
      const int c = Peek();
      if (c == kEnd || !kSpace[static_cast<uint8_t>(c)] || (keepLf && c == kLf)) return true;
      if (!first && Ready()) return false;
      Take();
    }
  }

  // Passes the rest of the line and its line end.
  void SkipLine() {
    for (;;) {
      if (!pendingCr_ && f_.pos < f_.end) {
        const uint8_t* from = f_.buffer.data() + f_.pos;
        const void* lf = std::memchr(from, kLf, f_.end - f_.pos);
        if (lf != nullptr) {
          f_.pos += static_cast<std::size_t>(static_cast<const uint8_t*>(lf) - from);
          Take();
          return;
        }
        Advance(f_.end - f_.pos);
        continue;
      }
      const int c = Peek();
      if (c == kEnd) return;
      Take();
      if (c == kLf) return;
    }
  }

  // The buffer as it stands, for the fast lane below; only when Ready().
  bool Ready() const { return !pendingCr_ && f_.pos < f_.end; }
  const uint8_t* Buffer() const { return f_.buffer.data(); }
  std::size_t Pos() const { return f_.pos; }
  std::size_t End() const { return f_.end; }
  // Takes the buffer's bytes up to `pos`, which held `lines` line ends and
  // left `tokens` tokens on the line.
  void Commit(std::size_t pos, int64_t lines, int64_t tokens) {
    if (pos == f_.pos) return;
    f_.pos = pos;
    any_ = true;
    lastLf_ = f_.buffer[pos - 1] == kLf;
    line_ += lines;
    token_ = tokens;
  }

  void BeginToken() { ++token_; }
  int64_t Line() const { return line_; }
  int64_t TokensOnLine() const { return token_; }
  bool Failed() const { return failed_; }

 private:
  void NewLine() {
    ++line_;
    token_ = 0;
  }

  // The buffer is used up: fills it. A failure of the reference output stops
  // the program; the contestant's output ends there.
  int Refill() {
    const int c = textio::PeekByte(f_);
    if (textio::PendingIoError() != 0) {
      if (reference_) textio::CheckStep(Site(kReferenceRead));
      (void)textio::TakeIoError();
      failed_ = true;
    }
    return c;
  }

  // At a CR: LF when an LF follows, which the CR then belongs to.
  int PeekCr() {
    if (f_.pos + 1 < f_.end) {
      if (f_.buffer[f_.pos + 1] != kLf) return kCr;
      ++f_.pos;
      return kLf;
    }
    ++f_.pos;  // the CR ends the buffer: what follows decides
    if (Refill() == kLf) return kLf;
    pendingCr_ = true;
    return kCr;
  }

  int PeekSlow() {
    const int c = Refill();
    if (c >= 0) return c == kCr ? PeekCr() : c;
    if (any_ && !lastLf_ && !addedLf_) return kLf;
    return kEnd;
  }

  TextFile& f_;
  bool reference_;
  bool failed_ = false;
  bool pendingCr_ = false;  // a CR taken from the buffer, not followed by LF
  bool any_ = false;        // a byte was taken
  bool lastLf_ = false;     // the last byte taken was an LF
  bool addedLf_ = false;    // the missing last line end was given
  int64_t line_ = 1;
  int64_t token_ = 0;
};

// What a message shows of a token: its first bytes and its length.
struct Shown {
  std::array<uint8_t, kMessageMax> bytes;  // the first `kept` are set
  std::size_t kept = 0;
  int64_t length = 0;

  void Keep(const uint8_t* p, std::size_t n) {
    if (n == 0) return;  // p may be null then
    const std::size_t k = std::min(n, bytes.size() - kept);
    std::memcpy(bytes.data() + kept, p, k);
    kept += k;
    length += static_cast<int64_t>(n);
  }
  // The bytes that can be shown: a Ctrl-Z would end the grade file's line
  // for its readers, so a token is shown only up to one.
  std::size_t Visible() const {
    const void* z = std::memchr(bytes.data(), kCtrlZ, kept);
    return z ? static_cast<std::size_t>(static_cast<const uint8_t*>(z) - bytes.data()) : kept;
  }
  bool Whole() const { return Visible() == kept && static_cast<int64_t>(kept) == length; }
  // The bytes the token takes in a message with `room` for it.
  std::size_t Width(std::size_t room) const {
    if (Whole() && kept <= room) return kept;
    return room;
  }
};

// Messages are built in 255 bytes and cut to 80 only by SetMessage's rule,
// which the budgets below never reach.
class MessageText {
 public:
  void Add(std::string_view s) { text_.Append(s); }
  void Add(int64_t n) {
    char digits[24];
    const auto r = std::to_chars(digits, digits + sizeof digits, n);
    text_.Append(std::string_view(digits, static_cast<std::size_t>(r.ptr - digits)));
  }
  // The token in `width` bytes, cut with "..." where it does not fit whole.
  void Add(const Shown& t, std::size_t width) {
    if (t.Whole() && t.kept <= width) {
      text_.Append(std::span<const uint8_t>(t.bytes.data(), t.kept));
      return;
    }
    const std::size_t room = width >= kCut.size() ? width - kCut.size() : 0;
    text_.Append(std::span<const uint8_t>(t.bytes.data(), std::min(room, t.Visible())));
    if (width >= kCut.size()) text_.Append(kCut);
  }
  std::size_t size() const { return text_.size(); }
  textio::String80 Result() const { return textio::String80(text_); }

 private:
  textio::String255 text_;
};

struct Position {
  int64_t line = 0;
  int64_t token = 0;  // 0: the line's start
};

void AddPlace(MessageText& m, Position p, bool withToken) {
  m.Add(kWrong);
  m.Add(p.line);
  m.Add(kLineWord);
  if (withToken) {
    m.Add(kBetween);
    m.Add(p.token);
    m.Add(kTokenWord);
  }
}

// "HIBA: L. sor T. szó" + before + first [+ between + second], the tokens
// sharing what is left of the 80 bytes.
textio::String80 TokenMessage(Position p, std::string_view before, const Shown& first,
                              std::string_view between = {}, const Shown* second = nullptr) {
  MessageText m;
  AddPlace(m, p, true);
  m.Add(before);
  const std::size_t fixed = m.size() + between.size();
  const std::size_t room = kMessageMax > fixed ? kMessageMax - fixed : 0;
  if (second == nullptr) {
    m.Add(first, room);
  } else {
    // Each gets half; what one leaves of its half goes to the other.
    const std::size_t half = room / 2;
    const std::size_t a = first.Width(half);
    const std::size_t b = second->Width(room - a);
    const std::size_t a2 = first.Width(room - b);
    m.Add(first, a2);
    m.Add(between);
    m.Add(*second, b);
  }
  return m.Result();
}

textio::String80 SpacingMessage(Position p) {
  MessageText m;
  AddPlace(m, p, p.token > 0);
  m.Add(p.token > 0 ? kAfter : kLineStart);
  m.Add(kSpacing);
  return m.Result();
}

textio::String80 LineMissingMessage(int64_t line) {
  MessageText m;
  AddPlace(m, {line, 0}, false);
  m.Add(kLineMissing);
  return m.Result();
}

class Comparer {
 public:
  Comparer(TextFile& ref, TextFile& out, const settings::CompareFlags& flags)
      : ref_(ref, true),
        out_(out, false),
        flags_(flags),
        numeric_(flags.absoluteTolerance.has_value() || flags.relativeTolerance.has_value()) {}

  void Run(std::span<Verdict> verdicts) {
    const int64_t count = static_cast<int64_t>(verdicts.size());
    for (int64_t c = 1; c <= count; ++c) {
      Verdict& v = verdicts[static_cast<std::size_t>(c - 1)];
      const bool oneLine = c < count;
      if (c <= NeededReferenceLines(static_cast<int32_t>(count)) && ref_.Peek() == kEnd) {
        // No line c: this criterion and the ones after it cannot be judged.
        for (int64_t k = c; k <= count; ++k) {
          Verdict& f = verdicts[static_cast<std::size_t>(k - 1)];
          f.juryFault = true;
          f.message = textio::String80(kFewLinesMessage);
        }
        return;
      }
      v = Scope(oneLine);
      if (out_.Failed()) v = {false, false, textio::String80(kReadError)};
      if (oneLine) {
        ref_.SkipLine();
        out_.SkipLine();
      }
    }
  }

 private:
  Position Here() { return {out_.Line(), out_.TokensOnLine()}; }

  static bool IsSpace(int c) { return c != kEnd && kSpace[static_cast<uint8_t>(c)]; }

  // Takes the bytes that both buffers hold alike, but for CR LF against LF,
  // and ends after white space: whole tokens that are equal and white space
  // that reads alike, in either mode. An output that is the reference's
  // copy, or differs in its line ends, goes at the speed of the buffers.
  void Stretch(bool oneLine) {
    if (!ref_.Ready() || !out_.Ready()) return;
    const uint8_t* const rb = ref_.Buffer();
    const uint8_t* const ob = out_.Buffer();
    const std::size_t re = ref_.End();
    const std::size_t oe = out_.End();
    const std::size_t o0 = out_.Pos();
    const std::size_t r0 = ref_.Pos();
    std::size_t rp = r0;
    std::size_t op = o0;
    int64_t lines = 0;
    for (;;) {
      // Two words a step; the LF bytes of each step counted at once.
      while (rp + 16 <= re && op + 16 <= oe) {
        uint64_t a[2];
        uint64_t b[2];
        std::memcpy(a, rb + rp, 16);
        std::memcpy(b, ob + op, 16);
        if (((a[0] ^ b[0]) | (a[1] ^ b[1])) != 0) break;
        const uint64_t lf = (LfBytes(a[0]) >> 7) + (LfBytes(a[1]) >> 7);
        if (lf != 0) {
          if (oneLine) break;
          lines += static_cast<int64_t>((lf * kOnes) >> 56);  // a byte each, at most 2
        }
        rp += 16;
        op += 16;
      }
      // Short lines end well within two words.
      while (rp + 8 <= re && op + 8 <= oe) {
        uint64_t a;
        uint64_t b;
        std::memcpy(&a, rb + rp, 8);
        std::memcpy(&b, ob + op, 8);
        const uint64_t lf = LfBytes(a);
        if (a != b || (oneLine && lf != 0)) break;
        lines += static_cast<int64_t>(((lf >> 7) * kOnes) >> 56);
        rp += 8;
        op += 8;
      }
      while (rp < re && op < oe && rb[rp] == ob[op] && !(oneLine && rb[rp] == kLf)) {
        lines += rb[rp] == kLf;
        ++rp;
        ++op;
      }
      // A CR taken alike in both may end a line in one only: what follows
      // it decides, so it is left to the careful path.
      if (rp > r0 && rb[rp - 1] == kCr) {
        --rp;
        --op;
        break;
      }
      if (rp == re || op == oe || (oneLine && (rb[rp] == kLf || ob[op] == kLf))) break;
      // A CR before an LF is part of the line end.
      if (rb[rp] == kCr && ob[op] == kLf && rp + 1 < re && rb[rp + 1] == kLf) {
        ++rp;
      } else if (ob[op] == kCr && rb[rp] == kLf && op + 1 < oe && ob[op + 1] == kLf) {
        ++op;
      } else {
        break;
      }
    }
    // Back to the end of the last white space: a token may go on unlike.
    while (op > o0 && !kSpace[ob[op - 1]]) {
      --op;
      --rp;
    }
    if (op == o0) return;
    int64_t tokens = out_.TokensOnLine();
    const void* lf = lines > 0 ? memrchr(ob + o0, kLf, op - o0) : nullptr;
    const std::size_t from =
        lf != nullptr ? static_cast<std::size_t>(static_cast<const uint8_t*>(lf) - ob) + 1 : o0;
    if (lf != nullptr) tokens = 0;
    tokens += TokenStarts(ob, from, op);
    ref_.Commit(rp, 0, 0);
    out_.Commit(op, lines, tokens);
  }

  // Takes whole pairs of equal tokens, with the white space before them,
  // straight from both buffers while they hold them: the common case, at the
  // buffers' speed. Equal tokens match whatever they read as. Stops at the
  // first thing it does not settle (a buffer's end, tokens that differ, white
  // space that differs or is to be read with care), where the careful path
  // goes on.
  void Lane(bool oneLine) {
    if (!ref_.Ready() || !out_.Ready()) return;
    const bool exactSpace = flags_.spaceChangeSensitive;
    const bool caseSensitive = flags_.caseSensitive;
    const uint8_t* const rb = ref_.Buffer();
    const uint8_t* const ob = out_.Buffer();
    const std::size_t re = ref_.End();
    const std::size_t oe = out_.End();
    std::size_t rp = ref_.Pos();
    std::size_t op = out_.Pos();
    int64_t lines = 0;
    int64_t tokens = out_.TokensOnLine();
    for (;;) {
      if (exactSpace) {
        // Raw bytes that are equal read alike, but for a CR, which the byte
        // after it decides.
        const std::size_t from = rp;
        while (rp < re && op < oe && kSpace[rb[rp]] && rb[rp] == ob[op]) {
          if (rb[rp] == kLf) {
            if (oneLine) break;
            ++lines;
            tokens = 0;
          }
          ++rp;
          ++op;
        }
        if (rp > from && rb[rp - 1] == kCr) {
          --rp;
          --op;
          break;
        }
        if (rp == re || op == oe || kSpace[rb[rp]] || kSpace[ob[op]]) break;
      } else {
        while (rp < re && kSpace[rb[rp]] && !(oneLine && rb[rp] == kLf)) ++rp;
        while (op < oe && kSpace[ob[op]]) {
          if (ob[op] == kLf) {
            if (oneLine) break;
            ++lines;
            tokens = 0;
          }
          ++op;
        }
        if (rp == re || op == oe || kSpace[rb[rp]] || kSpace[ob[op]]) break;
      }
      // A new line: the bytes may be alike again.
      if (lines > 0) break;
      ref_.Commit(rp, 0, 0);
      out_.Commit(op, lines, tokens);
      lines = 0;
      // Both at a token.
      const std::size_t n = std::min(re - rp, oe - op);
      std::size_t i = EqualWords(rb + rp, ob + op, n);
      if (caseSensitive) {
        while (i < n && rb[rp + i] == ob[op + i] && !kSpace[rb[rp + i]]) ++i;
      } else {
        while (i < n && kFold[rb[rp + i]] == kFold[ob[op + i]] && !kSpace[rb[rp + i]]) ++i;
      }
      // Settled only when both tokens end here, within the buffers.
      if (i == n || !kSpace[rb[rp + i]] || !kSpace[ob[op + i]]) return;
      rp += i;
      op += i;
      ++tokens;
      ref_.Commit(rp, 0, 0);
      out_.Commit(op, 0, tokens);
    }
    ref_.Commit(rp, 0, 0);
    out_.Commit(op, lines, tokens);
  }

  // One criterion: a line (`oneLine`, the LF ends it and stays) or the rest.
  Verdict Scope(bool oneLine) {
    const bool exactSpace = flags_.spaceChangeSensitive;
    // Fills the buffers, so that the fast paths can begin.
    (void)ref_.Peek();
    (void)out_.Peek();
    for (;;) {
      Stretch(oneLine);
      Lane(oneLine);
      if (exactSpace) {
        bool again = false;
        for (;;) {
          const int r = ref_.Peek();
          const int o = out_.Peek();
          const bool rs = IsSpace(r) && !(oneLine && r == kLf);
          const bool os = IsSpace(o) && !(oneLine && o == kLf);
          if (!rs && !os) break;
          if (r != o) return {false, false, SpacingMessage(Here())};
          ref_.Take();
          out_.Take();
          // Past what stopped the fast paths: back to them.
          again = ref_.Ready() && out_.Ready();
          if (again) break;
        }
        if (again) continue;
      } else {
        const bool refDone = ref_.SkipSpace(oneLine);
        const bool outDone = out_.SkipSpace(oneLine);
        if (!refDone || !outDone) continue;
      }
      const bool refEnds = !ref_.AtToken();
      const bool outEnds = !out_.AtToken();
      if (refEnds && outEnds) {
        if (exactSpace && oneLine && ref_.Peek() == kLf && out_.Peek() == kEnd)
          return {false, false, LineMissingMessage(out_.Line())};
        return {true, false, textio::String80(kCorrect)};
      }
      if (outEnds) {
        Shown expected;
        Drain(ref_, expected, nullptr);
        return {false, false,
                TokenMessage({out_.Line(), out_.TokensOnLine() + 1}, kMissing, expected)};
      }
      out_.BeginToken();
      if (refEnds) {
        Shown found;
        Drain(out_, found, nullptr);
        return {false, false, TokenMessage(Here(), kExtra, found)};
      }
      Shown expected;
      Shown found;
      if (!Tokens(expected, found))
        return {false, false, TokenMessage(Here(), kExpected, expected, kFound, &found)};
    }
  }

  // Takes the rest of a token.
  static void Drain(Stream& s, Shown& shown, NumberScanner* number) {
    for (;;) {
      const std::span<const uint8_t> b = s.Bytes();
      std::size_t i = 0;
      while (i < b.size() && !kSpace[b[i]]) {
        if (number != nullptr) number->Feed(b[i]);
        ++i;
      }
      shown.Keep(b.data(), i);
      s.Advance(i);
      if (i < b.size() || b.empty()) return;
    }
  }

  // Takes a token from each stream, both at one; true when they match.
  bool Tokens(Shown& expected, Shown& found) {
    bool equal = true;
    NumberScanner refNumber;
    NumberScanner outNumber;
    const bool caseSensitive = flags_.caseSensitive;
    for (;;) {
      const std::span<const uint8_t> r = ref_.Bytes();
      const std::span<const uint8_t> o = out_.Bytes();
      const std::size_t n = std::min(r.size(), o.size());
      std::size_t i = 0;
      // Numbers are read only while the reference's token may be one.
      if (numeric_ && refNumber.Open()) {
        for (; i < n; ++i) {
          const uint8_t a = r[i];
          const uint8_t b = o[i];
          if (kSpace[a] || kSpace[b]) break;
          refNumber.Feed(a);
          outNumber.Feed(b);
          if (a != b && (caseSensitive || kFold[a] != kFold[b])) equal = false;
        }
      } else {
        for (i = EqualWords(r.data(), o.data(), n); i < n; ++i) {
          const uint8_t a = r[i];
          const uint8_t b = o[i];
          if (kSpace[a] || kSpace[b]) break;
          if (a != b && (caseSensitive || kFold[a] != kFold[b])) equal = false;
        }
      }
      expected.Keep(r.data(), i);
      found.Keep(o.data(), i);
      ref_.Advance(i);
      out_.Advance(i);
      if (i < n || n == 0) break;
    }
    // One token, or both, ended: the other's rest makes them differ.
    if (ref_.AtToken()) {
      equal = false;
      Drain(ref_, expected, &refNumber);
    }
    if (out_.AtToken()) {
      equal = false;
      Drain(out_, found, &outNumber);
    }
    // Equal tokens match, as numbers too; only different ones are read.
    if (equal || !numeric_ || !refNumber.Valid()) return equal;
    return outNumber.Valid() && WithinTolerance(outNumber.Value(), refNumber.Value(), flags_);
  }

  Stream ref_;
  Stream out_;
  const settings::CompareFlags& flags_;
  const bool numeric_;
};

}  // namespace

bool WithinTolerance(double found, double expected, const settings::CompareFlags& flags) {
  if (found == expected) return true;
  if (!std::isfinite(found) || !std::isfinite(expected)) return false;
  const double difference = std::fabs(found - expected);
  if (flags.absoluteTolerance && difference <= *flags.absoluteTolerance) return true;
  return flags.relativeTolerance && difference <= *flags.relativeTolerance * std::fabs(expected);
}

void NumberScanner::Digit(uint8_t d, bool fraction) {
  if (count_ == 0 && d == '0') {
    if (fraction) --point_;  // a leading zero of the fraction
    return;
  }
  if (!fraction) ++point_;
  if (count_ < kKeep) {
    digits_[count_++] = static_cast<char>(d);
  } else if (d != '0') {
    sticky_ = true;
  }
}

void NumberScanner::Feed(uint8_t b) {
  const bool digit = b >= '0' && b <= '9';
  switch (state_) {
    case State::kStart:
      if (b == '+' || b == '-') {
        negative_ = b == '-';
        state_ = State::kSign;
        return;
      }
      [[fallthrough]];
    case State::kSign:
      if (digit) {
        Digit(b, false);
        state_ = State::kInt;
      } else {
        state_ = b == '.' ? State::kLeadDot : State::kBad;
      }
      return;
    case State::kInt:
      if (digit) {
        Digit(b, false);
      } else if (b == '.') {
        state_ = State::kDot;
      } else {
        state_ = b == 'e' || b == 'E' ? State::kExp : State::kBad;
      }
      return;
    case State::kLeadDot:
      if (digit) {
        Digit(b, true);
        state_ = State::kFrac;
      } else {
        state_ = State::kBad;
      }
      return;
    case State::kDot:
    case State::kFrac:
      if (digit) {
        Digit(b, true);
        state_ = State::kFrac;
      } else {
        state_ = b == 'e' || b == 'E' ? State::kExp : State::kBad;
      }
      return;
    case State::kExp:
      if (b == '+' || b == '-') {
        expNegative_ = b == '-';
        state_ = State::kExpSign;
        return;
      }
      [[fallthrough]];
    case State::kExpSign:
    case State::kExpDigits:
      if (digit) {
        // Held below 10^9: beyond that every value is 0 or infinite anyway.
        exponent_ = std::min<int64_t>(exponent_ * 10 + (b - '0'), 1'000'000'000);
        state_ = State::kExpDigits;
      } else {
        state_ = State::kBad;
      }
      return;
    case State::kBad:
      return;
  }
}

bool NumberScanner::Valid() const {
  return state_ == State::kInt || state_ == State::kDot || state_ == State::kFrac ||
         state_ == State::kExpDigits;
}

double NumberScanner::Value() const {
  if (count_ == 0) return negative_ ? -0.0 : 0.0;
  // 0.DIGITS[1]e(point + exponent), which strtod rounds to nearest; the
  // decimal exponent is held where it still overflows or underflows.
  const int64_t e =
      std::clamp<int64_t>(point_ + (expNegative_ ? -exponent_ : exponent_), -1'000'000, 1'000'000);
  char text[kKeep + 32];
  std::size_t n = 0;
  if (negative_) text[n++] = '-';
  text[n++] = '0';
  text[n++] = '.';
  std::memcpy(text + n, digits_, static_cast<std::size_t>(count_));
  n += static_cast<std::size_t>(count_);
  if (sticky_) text[n++] = '1';
  text[n++] = 'e';
  const auto r = std::to_chars(text + n, text + sizeof text - 1, e);
  *r.ptr = '\0';
  return std::strtod(text, nullptr);
}

void CompareOutputs(TextFile& ref, TextFile& out, const settings::CompareFlags& flags,
                    std::span<Verdict> verdicts) {
  Comparer(ref, out, flags).Run(verdicts);
}

}  // namespace defaultcheck
