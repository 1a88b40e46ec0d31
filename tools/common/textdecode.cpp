/*
 * Turns text bytes of mixed or unknown encoding into UTF-8 that can be shown, and supplies the
 * UTF-8 scanning and writing that this needs. The three line decoders share one routine and differ
 * only in the list of known messages they hand it; each list is built on first use and kept until
 * the program ends. A matched message is read in its own code page, and the caller's fallback page
 * serves for bytes that neither a message nor UTF-8 explains. Control bytes come out as visible
 * escapes.
 */
#include "common/textdecode.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "checks/default/messages.h"
#include "checks/external/messages.h"
#include "checks/kattis/messages.h"
#include "checks/placement/messages.h"
#include "checks/testlib/messages.h"
#include "harness/messages.h"
#include "stamp/texts.h"
#include "summary/texts.h"

namespace tools {

namespace {

// Stands in the page tables for a byte the page gives no character, so a lookup always yields
// something that can be written as UTF-8.
constexpr char32_t kUndefined = 0xFFFD;

// Bytes 80..FF of each page.
constexpr std::array<char32_t, 128> k852 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x016F, 0x0107, 0x00E7,  // 80
    0x0142, 0x00EB, 0x0150, 0x0151, 0x00EE, 0x0179, 0x00C4, 0x0106,  // 88
    0x00C9, 0x0139, 0x013A, 0x00F4, 0x00F6, 0x013D, 0x013E, 0x015A,  // 90
    0x015B, 0x00D6, 0x00DC, 0x0164, 0x0165, 0x0141, 0x00D7, 0x010D,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x0104, 0x0105, 0x017D, 0x017E,  // A0
    0x0118, 0x0119, 0x00AC, 0x017A, 0x010C, 0x015F, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x011A,  // B0
    0x015E, 0x2563, 0x2551, 0x2557, 0x255D, 0x017B, 0x017C, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x0102, 0x0103,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  // C8
    0x0111, 0x0110, 0x010E, 0x00CB, 0x010F, 0x0147, 0x00CD, 0x00CE,  // D0
    0x011B, 0x2518, 0x250C, 0x2588, 0x2584, 0x0162, 0x016E, 0x2580,  // D8
    0x00D3, 0x00DF, 0x00D4, 0x0143, 0x0144, 0x0148, 0x0160, 0x0161,  // E0
    0x0154, 0x00DA, 0x0155, 0x0170, 0x00FD, 0x00DD, 0x0163, 0x00B4,  // E8
    0x00AD, 0x02DD, 0x02DB, 0x02C7, 0x02D8, 0x00A7, 0x00F7, 0x00B8,  // F0
    0x00B0, 0x00A8, 0x02D9, 0x0171, 0x0158, 0x0159, 0x25A0, 0x00A0,  // F8
};
constexpr std::array<char32_t, 128> k1250 = {
    0x20AC,     kUndefined, 0x201A, kUndefined, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    kUndefined, 0x2030,     0x0160, 0x2039,     0x015A, 0x0164, 0x017D, 0x0179,  // 88
    kUndefined, 0x2018,     0x2019, 0x201C,     0x201D, 0x2022, 0x2013, 0x2014,  // 90
    kUndefined, 0x2122,     0x0161, 0x203A,     0x015B, 0x0165, 0x017E, 0x017A,  // 98
    0x00A0,     0x02C7,     0x02D8, 0x0141,     0x00A4, 0x0104, 0x00A6, 0x00A7,  // A0
    0x00A8,     0x00A9,     0x015E, 0x00AB,     0x00AC, 0x00AD, 0x00AE, 0x017B,  // A8
    0x00B0,     0x00B1,     0x02DB, 0x0142,     0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00B8,     0x0105,     0x015F, 0x00BB,     0x013D, 0x02DD, 0x013E, 0x017C,  // B8
    0x0154,     0x00C1,     0x00C2, 0x0102,     0x00C4, 0x0139, 0x0106, 0x00C7,  // C0
    0x010C,     0x00C9,     0x0118, 0x00CB,     0x011A, 0x00CD, 0x00CE, 0x010E,  // C8
    0x0110,     0x0143,     0x0147, 0x00D3,     0x00D4, 0x0150, 0x00D6, 0x00D7,  // D0
    0x0158,     0x016E,     0x00DA, 0x0170,     0x00DC, 0x00DD, 0x0162, 0x00DF,  // D8
    0x0155,     0x00E1,     0x00E2, 0x0103,     0x00E4, 0x013A, 0x0107, 0x00E7,  // E0
    0x010D,     0x00E9,     0x0119, 0x00EB,     0x011B, 0x00ED, 0x00EE, 0x010F,  // E8
    0x0111,     0x0144,     0x0148, 0x00F3,     0x00F4, 0x0151, 0x00F6, 0x00F7,  // F0
    0x0159,     0x016F,     0x00FA, 0x0171,     0x00FC, 0x00FD, 0x0163, 0x02D9,  // F8
};

// Two upper-case digits always, so 1B becomes \x1B. A backslash already in the text is not
// doubled, so the result is for reading and cannot be turned back into bytes with certainty.
void AppendEscape(std::string& out, uint8_t b) {
  constexpr std::string_view kHex = "0123456789ABCDEF";
  out += "\\x";
  out += kHex[b >> 4];
  out += kHex[b & 0xF];
}

// Tab passes as it is, but LF and CR count as controls: a line handed over with its line end would
// show \x0A.
bool IsControl(uint8_t b) { return (b < 0x20 && b != '\t') || b == 0x7F; }

void AppendByte(std::string& out, uint8_t b, CodePage page) {
  if (b >= 0x80) {
    // The tables start at byte 80, hence the offset; the test above keeps the index in 0..127.
    const auto& table = page == CodePage::k852 ? k852 : k1250;
    AppendUtf8(out, table[b - 0x80]);
  } else if (IsControl(b)) {
    AppendEscape(out, b);
  } else {
    out += static_cast<char>(b);
  }
}

bool HasHighByte(std::string_view s) {
  for (char c : s) {
    // The cast matters where char is signed: byte B5 would otherwise be negative and never reach
    // 80.
    if (static_cast<uint8_t>(c) >= 0x80) return true;
  }
  return false;
}

// Only texts with a byte outside ASCII need a page; the rest read alike in both.
using KnownTexts = std::vector<textio::CodedText>;

void Add(KnownTexts& known, std::span<const textio::CodedText> texts) {
  for (const textio::CodedText& t : texts) {
    if (HasHighByte(t.bytes)) known.push_back(t);
  }
}

const KnownTexts& GradeTexts() {
  // Built once, at the first call, and safely so if threads race for it; the reference returned
  // stays valid from then on.
  static const KnownTexts known = [] {
    KnownTexts k;
    Add(k, harness::kHarnessMessages);
    Add(k, placement::kPlacementMessages);
    Add(k, defaultcheck::kDefaultMessages);
    Add(k, external::kExternalMessages);
    Add(k, testlib::kTestlibMessages);
    Add(k, kattis::kKattisMessages);
    return k;
  }();
  return known;
}

const KnownTexts& ReportTexts() {
  static const KnownTexts known = [] {
    // Starts from a copy of the grade texts, so a message added there is recognised in reports
    // too.
    KnownTexts k = GradeTexts();
    Add(k, summary::kReportTexts);
    return k;
  }();
  return known;
}

const KnownTexts& ScreenTexts() {
  static const KnownTexts known = [] {
    KnownTexts k;
    // This text is a single object, not an array, so it is wrapped as a span of one.
    Add(k, std::span(&stamp::kProgressCodedText, 1));
    Add(k, harness::kHarnessScreenLines);
    Add(k, defaultcheck::kDefaultScreenLines);
    Add(k, external::kExternalScreenLines);
    Add(k, summary::kScreenTexts);
    return k;
  }();
  return known;
}

// Each position takes the longest known text that starts there. Bytes
// outside ASCII that no known text covers are kept when they form UTF-8 (no
// Hungarian text of either page does: in 1250 its letters are no
// continuation bytes), else read in the fallback page.
DecodedLine Decode(std::string_view line, const KnownTexts& known, CodePage fallback) {
  DecodedLine d;
  // A first guess at the growth, since a high byte becomes two or three bytes of UTF-8; the string
  // still grows if it falls short.
  d.utf8.reserve(line.size() + line.size() / 4);
  std::size_t i = 0;
  while (i < line.size()) {
    const textio::CodedText* best = nullptr;
    for (const textio::CodedText& t : known) {
      // Strictly longer, so of two equal texts in different pages the one added first wins. Near
      // the end of the line substr is cut short and a longer text cannot match. No known text is
      // empty, as each holds a high byte, so a match always moves i forward.
      if ((best == nullptr || t.bytes.size() > best->bytes.size()) &&
          line.substr(i, t.bytes.size()) == t.bytes) {
        best = &t;
      }
    }
    if (best != nullptr) {
      for (char c : best->bytes) AppendByte(d.utf8, static_cast<uint8_t>(c), best->codePage);
      i += best->bytes.size();
      continue;
    }
    uint8_t b = static_cast<uint8_t>(line[i]);
    char32_t c = 0;
    // ASCII is given length 0 on purpose: it must go through AppendByte below, which escapes
    // controls.
    std::size_t n = b >= 0x80 ? Utf8Sequence(line.substr(i), c) : 0;
    // U+0080..U+009F are controls, so such a pair is read as page bytes instead: C2 85 with
    // fallback 1250 gives U+00C2 and U+2026.
    if (n > 0 && c > 0x9F) {
      d.utf8.append(line.substr(i, n));
      i += n;
      continue;
    }
    // Set only when the fallback page decided a character; ASCII, matched texts and kept UTF-8
    // leave it alone.
    if (b >= 0x80) d.guessed = true;
    AppendByte(d.utf8, b, fallback);
    ++i;
  }
  return d;
}

}  // namespace

std::string_view CodePageName(CodePage page) { return page == CodePage::k852 ? "852" : "1250"; }

// Takes "852", "cp852" or "CP1250"; on false, page is left as it was.
bool ParseCodePage(std::string_view text, CodePage& page) {
  if (text.size() > 2 && (text[0] == 'c' || text[0] == 'C') && (text[1] == 'p' || text[1] == 'P')) {
    text.remove_prefix(2);
  }
  if (text == "852") {
    page = CodePage::k852;
  } else if (text == "1250") {
    page = CodePage::k1250;
  } else {
    return false;
  }
  return true;
}

// Every high byte is read in the given page, even where the bytes would form UTF-8 or a known
// message.
std::string DecodeAs(std::string_view bytes, CodePage page) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) AppendByte(out, static_cast<uint8_t>(c), page);
  return out;
}

DecodedLine DecodeGradeLine(std::string_view line, CodePage fallback) {
  return Decode(line, GradeTexts(), fallback);
}

DecodedLine DecodeReportLine(std::string_view line, CodePage fallback) {
  return Decode(line, ReportTexts(), fallback);
}

DecodedLine DecodeScreenLine(std::string_view line, CodePage fallback) {
  return Decode(line, ScreenTexts(), fallback);
}

// Length of the well-formed sequence at the start of s, or 0. s must not be empty, as its first
// byte is read unchecked. After a 0, c may be untouched or half built and must not be used. E2 82
// AC gives c = 2, then 82, then 20AC, and returns 3.
std::size_t Utf8Sequence(std::string_view s, char32_t& c) {
  auto byte = [&](std::size_t i) { return static_cast<uint8_t>(s[i]); };
  uint8_t b0 = byte(0);
  if (b0 < 0x80) {
    c = b0;
    return 1;
  }
  std::size_t n;
  char32_t min;
  // C0 and C1 are left out because they could only start an overlong form; 80..BF are continuation
  // bytes and start nothing.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    n = 2, min = 0x80, c = b0 & 0x1Fu;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 3, min = 0x800, c = b0 & 0x0Fu;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 4, min = 0x10000, c = b0 & 0x07u;
  } else {
    return 0;
  }
  // Must come before the loop, which reads up to byte n - 1.
  if (s.size() < n) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (byte(i) & 0x3Fu);
  }
  // The minimum catches overlong forms the lead byte lets through: E0 80 AF gives 2F, below 800.
  // F4 90 80 80 gives 110000, past the last code point, and ED A0 80 gives the surrogate D800.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return n;
}

// Writes whatever it is given: surrogates and values past 10FFFF are not checked, so the caller
// must not pass them. U+0151 becomes C5 91.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool IsValidUtf8(std::string_view bytes) {
  while (!bytes.empty()) {
    char32_t c = 0;
    std::size_t n = Utf8Sequence(bytes, c);
    if (n == 0) return false;
    bytes.remove_prefix(n);
  }
  return true;
}

std::string DisplayName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  while (!name.empty()) {
    char32_t c = 0;
    std::size_t n = Utf8Sequence(name, c);
    // Unlike IsControl this includes tab, and also the two-byte controls: U+0085 shows as
    // \xC2\x85. When n is 0 the value means nothing, which is why n is tested first below.
    bool control = c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F);
    if (n == 0) {
      AppendEscape(out, static_cast<uint8_t>(name[0]));
      // Only the one bad byte is dropped, so a valid sequence starting right after it is still
      // found.
      n = 1;
    } else if (control) {
      for (std::size_t i = 0; i < n; ++i) AppendEscape(out, static_cast<uint8_t>(name[i]));
    } else {
      out.append(name.substr(0, n));
    }
    name.remove_prefix(n);
  }
  return out;
}

}  // namespace tools
