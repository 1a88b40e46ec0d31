// The checker's own texts: the messages it stores in the grade file and the
// lines it shows on the screen, byte for byte. Wording and blanks differ
// between a screen line and its message on purpose.
#pragma once

#include <array>
#include <string_view>

#include "textio/codepage.h"

namespace harness {

// Stored messages, code page 1250: o" = F5, u' = FA, e' = E9, a' = E1.
inline constexpr std::string_view kNoProgramMessage = "HIBA: nincs EXE \xE1llom\xE1ny!";
inline constexpr std::string_view kTimeFileMessage = "TEST ERROR: Time file not found";
inline constexpr std::string_view kTimeLimitMessage = "HIBA: Id\xF5limit t\xFAll\xE9p\xE9s";
inline constexpr std::string_view kNoOutputMessage = "HIBA: Nincs output \xE1llom\xE1ny";
inline constexpr std::string_view kTestInputMessage = "TEST ERROR: Test input not found";
inline constexpr std::string_view kReferenceMessage = "TEST ERROR: Test output not found";

// What every check's messages share: a met criterion's message, and the
// beginnings of a contestant's fault, a jury's fault and its screen line.
inline constexpr std::string_view kCorrectMessage = "HELYES";
inline constexpr std::string_view kFaultPrefix = "HIBA: ";
inline constexpr std::string_view kTestErrorPrefix = "TEST ERROR: ";
inline constexpr std::string_view kTestErrorLinePrefix = "Testlib error: ";
// The screen line of a check that cannot use its task settings, followed by
// the fault (the settings reader's own text); the check then ends with 1.
inline constexpr std::string_view kSettingsErrorLine = "Task settings error: ";

// Screen lines, ASCII. "outpout", and the blank after one colon only, are
// the lines as archived screens hold them.
inline constexpr std::string_view kContestFileMissingLine = "verseny.dat file does not exist";
inline constexpr std::string_view kTimeFileLine = "Testlib error: Time file not found";
inline constexpr std::string_view kTestInputLine = "Testlib error:Test input not found";
inline constexpr std::string_view kReferenceLine = "Testlib error:Test outpout not found";

// Every message the harness itself stores, with its code page.
inline constexpr std::array<textio::CodedText, 6> kHarnessMessages = {{
    {kNoProgramMessage, textio::CodePage::k1250},
    {kTimeFileMessage, textio::CodePage::k1250},
    {kTimeLimitMessage, textio::CodePage::k1250},
    {kNoOutputMessage, textio::CodePage::k1250},
    {kTestInputMessage, textio::CodePage::k1250},
    {kReferenceMessage, textio::CodePage::k1250},
}};

// Every line the harness shows on the screen (all ASCII, so any page reads them).
inline constexpr std::array<textio::CodedText, 4> kHarnessScreenLines = {{
    {kContestFileMissingLine, textio::CodePage::k852},
    {kTimeFileLine, textio::CodePage::k852},
    {kTestInputLine, textio::CodePage::k852},
    {kReferenceLine, textio::CodePage::k852},
}};

}  // namespace harness
