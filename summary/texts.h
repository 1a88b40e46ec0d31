// The program's fixed texts that hold letters outside ASCII, byte for byte in
// the code page of the output they go to: 852 for the screen, 1250 for the
// report file.
#pragma once

#include <array>
#include <string_view>

#include "textio/codepage.h"

namespace summary {

// ".GRD állomány nem található!" (852), behind the task name on the screen.
inline constexpr std::string_view kMissingGradeText = ".GRD \xA0llom\xA0ny nem tal\xA0lhat\xA2!";
// "Összpontszám = ", the one accented text of the score table.
inline constexpr std::string_view kScoreTotalText1250 = "\xD6sszpontsz\xE1m = ";
inline constexpr std::string_view kScoreTotalText852 = "\x99sszpontsz\xA0m = ";
// "Értékelési üzenetek:" (1250).
inline constexpr std::string_view kMessageHeading = "\xC9rt\xE9kel\xE9si \xFCzenetek:";
// "Futási idő(mp)/teszteset:" (1250).
inline constexpr std::string_view kTimesHeading = "Fut\xE1si id\xF5(mp)/teszteset:";

// The texts above by where they go, for tools that show these bytes in
// another encoding.
inline constexpr std::array<textio::CodedText, 2> kScreenTexts = {{
    {kMissingGradeText, textio::CodePage::k852},
    {kScoreTotalText852, textio::CodePage::k852},
}};
inline constexpr std::array<textio::CodedText, 3> kReportTexts = {{
    {kScoreTotalText1250, textio::CodePage::k1250},
    {kMessageHeading, textio::CodePage::k1250},
    {kTimesHeading, textio::CodePage::k1250},
}};

}  // namespace summary
