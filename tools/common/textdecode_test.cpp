/*
 * Checks the decoders against byte strings written out in hex, so what is fed in does not depend
 * on how this source is stored, while the expected texts stand as readable UTF-8. The first tests
 * cover single pages and control bytes. One table then drives the grade, report and screen line
 * decoders, checking both the text and whether it was guessed. The last tests cover file names,
 * UTF-8 validity and the spelling of page names. The tests share no state but the two page
 * constants.
 */
#include "common/textdecode.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tools {
namespace {

constexpr CodePage k852 = CodePage::k852;
constexpr CodePage k1250 = CodePage::k1250;

// The set is new for each page, so a failed insert means that two bytes of one page came out as
// the same character. U+FFFD is counted apart, since several undefined bytes share it: 1250 must
// give 123 distinct characters and 5 undefined, 852 all 128.
TEST(DecodeAs, EveryDefinedByteIsItsOwnLetter) {
  for (CodePage page : {k852, k1250}) {
    std::set<std::string> seen;
    int undefined = 0;
    // The counter is an int because an 8-bit one could not pass 0xFF and end the loop.
    for (int b = 0x80; b <= 0xFF; ++b) {
      std::string u = DecodeAs(std::string(1, static_cast<char>(b)), page);
      if (u == "\xEF\xBF\xBD") {
        ++undefined;
      } else {
        EXPECT_TRUE(seen.insert(u).second) << CodePageName(page) << " byte " << b;
      }
    }
    EXPECT_EQ(undefined, page == k852 ? 0 : 5) << CodePageName(page);
  }
  // The Hungarian letters where the two pages differ.
  EXPECT_EQ(DecodeAs("\x8B\xFB\xA0\x82\x81\x94\x99\x9A\xA2\xA1", k852), "őűáéüöÖÜóí");
  EXPECT_EQ(DecodeAs("\xF5\xFB\xE1\xE9\xFC\xF6\xD6\xDC\xF3\xED\xD5\xDB", k1250), "őűáéüöÖÜóíŐŰ");
}

TEST(DecodeAs, ControlBytesAreEscapedAndTabKept) {
  // The escape sequence loses only its 1B byte to the escaping; the "[2J" after it stays as plain
  // text. Hex digits come out in upper case and always two of them, as 0D for the carriage return.
  EXPECT_EQ(DecodeAs("a\tb\x1B[2Jc\x7F\r", k1250), "a\tb\\x1B[2Jc\\x7F\\x0D");
}

// One row of the table. The decoder is a function pointer, so that rows for all three kinds of
// line run through the same loop.
struct LineCase {
  const char* what;
  DecodedLine (*decode)(std::string_view, CodePage);
  std::string line;
  CodePage fallback;
  std::string utf8;
  bool guessed;
};

// Rows with a known text name the other page as the fallback, so a right answer cannot come from
// the fallback by luck. The guessed rows show the fallback at work: E1 is á in 1250 but ß in 852,
// so "Fut\xE1si" read as a grade line gives "Futßsi". C2 85 is well-formed UTF-8 for a C1 control,
// yet is expected as two guessed 1250 letters.
TEST(DecodeLines, KnownTextsByTheirOriginOthersGuessed) {
  const LineCase cases[] = {
      // The placement check's 852 messages and its two forms of one text.
      {"852 message", DecodeGradeLine, " 2.1 HIBA: Hib\xA0s \x81ltet\x82s", k1250,
       " 2.1 HIBA: Hibás ültetés", false},
      {"852 format", DecodeGradeLine, " 4.2 HIBA: Output form\xA0tum hiba", k1250,
       " 4.2 HIBA: Output formátum hiba", false},
      {"1250 format", DecodeGradeLine, " 4.1 HIBA: Output form\xE1tum hiba", k852,
       " 4.1 HIBA: Output formátum hiba", false},
      {"852 optimum", DecodeGradeLine, " 3.1 HIBA: A megold\xA0s nem optim\xA0lis", k1250,
       " 3.1 HIBA: A megoldás nem optimális", false},
      // The harness's 1250 messages.
      {"time limit", DecodeGradeLine, "12.1 HIBA: Id\xF5limit t\xFAll\xE9p\xE9s", k852,
       "12.1 HIBA: Időlimit túllépés", false},
      {"no output", DecodeGradeLine, " 1.1 HIBA: Nincs output \xE1llom\xE1ny", k852,
       " 1.1 HIBA: Nincs output állomány", false},
      {"no program", DecodeGradeLine, " 1.1 HIBA: nincs EXE \xE1llom\xE1ny!", k852,
       " 1.1 HIBA: nincs EXE állomány!", false},
      // The testlib and kattis checks' 1250 messages, read so under an 852 fallback.
      {"testlib end of file", DecodeGradeLine, " 3.1 HIBA: V\xE1ratlan f\xE1jlv\xE9g", k852,
       " 3.1 HIBA: Váratlan fájlvég", false},
      {"kattis rejected", DecodeGradeLine, " 3.1 HIBA: Elutas\xEDtott output", k852,
       " 3.1 HIBA: Elutasított output", false},
      {"ascii", DecodeGradeLine, "  1  0  2 ", k852, "  1  0  2 ", false},
      // The default check's pieces, read in 1250 around the numbers and
      // tokens they name, even with 852 as the fallback.
      {"default mismatch", DecodeGradeLine, " 1.2 HIBA: 3. sor 2. sz\xF3: v\xE1rt 1.5, kapott 1.6",
       k852, " 1.2 HIBA: 3. sor 2. szó: várt 1.5, kapott 1.6", false},
      {"default missing", DecodeGradeLine, " 1.1 HIBA: 1. sor 4. sz\xF3: hi\xE1nyzik, v\xE1rt x",
       k852, " 1.1 HIBA: 1. sor 4. szó: hiányzik, várt x", false},
      {"default extra", DecodeGradeLine,
       " 1.1 HIBA: 9. sor 1. sz\xF3: f\xF6l\xF6sleges, kapott \x01...", k852,
       " 1.1 HIBA: 9. sor 1. szó: fölösleges, kapott \\x01...", false},
      {"default spacing", DecodeGradeLine, " 1.1 HIBA: 2. sor elej\xE9n: elt\xE9r\xF5 t\xE9rk\xF6z",
       k852, " 1.1 HIBA: 2. sor elején: eltérő térköz", false},
      // Bytes of no known text: read in the fallback page.
      {"unknown 1250", DecodeGradeLine, " 1.1 \xE1rv\xED", k1250, " 1.1 árví", true},
      {"unknown 852", DecodeGradeLine, " 1.1 \xA0rv\xA1", k852, " 1.1 árví", true},
      // UTF-8 outside the known texts stays UTF-8; a C1 control in it does not.
      {"utf-8 name", DecodeScreenLine,
       "grade-one: \xC3\x81"
       "d\xC3\xA1m",
       k1250, "grade-one: Ádám", false},
      {"utf-8 beside 852", DecodeScreenLine, "\xC3\xA1 \x8B", k1250, "á ‹", true},
      {"c1 control", DecodeGradeLine, "\xC2\x85", k1250, "Â…", true},
      // A message of one page inside a report line of the other.
      {"report message", DecodeReportLine, " 2.1 HIBA: Hib\xA0s \x81ltet\x82s", k1250,
       " 2.1 HIBA: Hibás ültetés", false},
      {"report total", DecodeReportLine,
       "   Max.( 66)                                 \xD6sszpontsz\xE1m = 30", k852,
       "   Max.( 66)                                 Összpontszám = 30", false},
      {"report heading", DecodeReportLine, "\xC9rt\xE9kel\xE9si \xFCzenetek:", k852,
       "Értékelési üzenetek:", false},
      {"report times", DecodeReportLine, "Fut\xE1si id\xF5(mp)/teszteset:", k852,
       "Futási idő(mp)/teszteset:", false},
      {"task name", DecodeReportLine, "\xC1RV------", k1250, "ÁRV------", true},
      // The grade-file set holds no report texts.
      {"grade line of a report text", DecodeGradeLine, "Fut\xE1si", k852, "Futßsi", true},
      // The screen: stamp's line and summary's 852 texts.
      {"progress", DecodeScreenLine, "                     3. tesztesetre. (Id\x8B= 12:05:09)...",
       k1250, "                     3. tesztesetre. (Idő= 12:05:09)...", false},
      {"screen total", DecodeScreenLine,
       "   Max.( 66)                                 \x99sszpontsz\xA0m = 30", k1250,
       "   Max.( 66)                                 Összpontszám = 30", false},
      {"missing grade", DecodeScreenLine, "POLC.GRD \xA0llom\xA0ny nem tal\xA0lhat\xA2!", k1250,
       "POLC.GRD állomány nem található!", false},
      {"control in a message", DecodeGradeLine, " 1.1 a\x1B]0;x\x07", k1250, " 1.1 a\\x1B]0;x\\x07",
       false},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the row's name
  // tells which one failed.
  for (const LineCase& c : cases) {
    DecodedLine d = c.decode(c.line, c.fallback);
    EXPECT_EQ(d.utf8, c.utf8) << c.what;
    EXPECT_EQ(d.guessed, c.guessed) << c.what;
  }
}

// Names have no fallback page, so a byte that is not UTF-8 is shown as its hex value and never
// guessed. Unlike in decoded lines, a tab is escaped too. The bad sequences each break one rule:
// C0 AF would be 2F in two bytes, ED A0 80 would be D800, F4 90 80 80 would be 110000 hex, and E2
// 82 lacks its third byte. A literal is split before a "d" because a hex escape would take that
// letter as another digit.
TEST(DisplayName, ValidUtf8KeptOddBytesEscaped) {
  const struct {
    std::string name;
    std::string shown;
  } cases[] = {
      {"anna", "anna"},
      {"\xC3\x81"
       "d\xC3\xA1m",
       "Ádám"},
      {"a,b \"c\" <script>", "a,b \"c\" <script>"},
      {"\xE1rv", "\\xE1rv"},                         // 1250 bytes
      {"x\xC0\xAF", "x\\xC0\\xAF"},                  // overlong "/"
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},           // a surrogate
      {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // above U+10FFFF
      {"\xE2\x82", "\\xE2\\x82"},                    // cut short
      {"a\nb\tc", "a\\x0Ab\\x09c"},                  // controls
      {"a\xC2\x85", "a\\xC2\\x85"},                  // C1 control U+0085
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},      // 4 bytes
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DisplayName(c.name), c.shown) << c.shown;
  }
  EXPECT_TRUE(IsValidUtf8("Ádám"));
  EXPECT_FALSE(IsValidUtf8("\xE1rv"));
}

// The variable starts at 852 and changes with each accepted name, so a parser that returned true
// without storing the page would fail. The prefix "cp" alone names no page.
TEST(CodePageOption, Names) {
  CodePage p = k852;
  EXPECT_TRUE(ParseCodePage("1250", p));
  EXPECT_EQ(p, k1250);
  EXPECT_TRUE(ParseCodePage("CP852", p));
  EXPECT_EQ(p, k852);
  EXPECT_FALSE(ParseCodePage("437", p));
  EXPECT_FALSE(ParseCodePage("cp", p));
}

}  // namespace
}  // namespace tools
