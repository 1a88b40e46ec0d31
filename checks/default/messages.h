// The default check's texts, byte for byte. Stored messages are in code page
// 1250 (a' = E1, o: = F6, o' = F3, e' = E9, o" = F5); a message is built from
// these pieces and the numbers and tokens it names, and the tools decode each
// piece by its origin. Screen lines are ASCII.
#pragma once

#include <array>
#include <string_view>

#include "harness/messages.h"
#include "textio/codepage.h"

namespace defaultcheck {

inline constexpr std::string_view kCorrect = harness::kCorrectMessage;
inline constexpr std::string_view kWrong = harness::kFaultPrefix;
// "3. sor 2. szó": the line of the contestant's output and the token's place in it.
inline constexpr std::string_view kLineWord = ". sor";
inline constexpr std::string_view kBetween = " ";
inline constexpr std::string_view kTokenWord = ". sz\xF3";
// ": várt 12, kapott 13"
inline constexpr std::string_view kExpected = ": v\xE1rt ";
inline constexpr std::string_view kFound = ", kapott ";
// ": hiányzik, várt 12": the output ended before the token.
inline constexpr std::string_view kMissing = ": hi\xE1nyzik, v\xE1rt ";
// ": fölösleges, kapott 7": output after the reference's last token.
inline constexpr std::string_view kExtra = ": f\xF6l\xF6sleges, kapott ";
// "3. sor hiányzik": with space_change_sensitive, a line the output lacks.
inline constexpr std::string_view kLineMissing = " hi\xE1nyzik";
// "3. sor elején" / "3. sor 2. szó után", then ": eltérő térköz".
inline constexpr std::string_view kLineStart = " elej\xE9n";
inline constexpr std::string_view kAfter = " ut\xE1n";
inline constexpr std::string_view kSpacing = ": elt\xE9r\xF5 t\xE9rk\xF6z";
// Ends a token shown cut.
inline constexpr std::string_view kCut = "...";
inline constexpr std::string_view kReadError = "HIBA: Output olvas\xE1si hiba";
// A jury fault: the reference output lacks a line a criterion judges.
inline constexpr std::string_view kFewLinesMessage = "TEST ERROR: Test output has too few lines";

// Screen lines.
inline constexpr std::string_view kFewLinesLine = "Testlib error: Test output has too few lines";
// Followed by the settings reader's own text.
inline constexpr std::string_view kSettingsLine = harness::kSettingsErrorLine;

inline constexpr std::array<textio::CodedText, 16> kDefaultMessages = {{
    {kCorrect, textio::CodePage::k1250},
    {kWrong, textio::CodePage::k1250},
    {kLineWord, textio::CodePage::k1250},
    {kBetween, textio::CodePage::k1250},
    {kTokenWord, textio::CodePage::k1250},
    {kExpected, textio::CodePage::k1250},
    {kFound, textio::CodePage::k1250},
    {kMissing, textio::CodePage::k1250},
    {kExtra, textio::CodePage::k1250},
    {kLineMissing, textio::CodePage::k1250},
    {kLineStart, textio::CodePage::k1250},
    {kAfter, textio::CodePage::k1250},
    {kSpacing, textio::CodePage::k1250},
    {kCut, textio::CodePage::k1250},
    {kReadError, textio::CodePage::k1250},
    {kFewLinesMessage, textio::CodePage::k1250},
}};

inline constexpr std::array<textio::CodedText, 2> kDefaultScreenLines = {{
    {kFewLinesLine, textio::CodePage::k852},
    {kSettingsLine, textio::CodePage::k852},
}};

}  // namespace defaultcheck
