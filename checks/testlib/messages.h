// The testlib check's own messages, code page 1250 (a' = E1, e' = E9):
// what it stores for a verdict whose checker wrote no message.
#pragma once

#include <array>
#include <string_view>

#include "textio/codepage.h"

namespace testlib {

inline constexpr std::string_view kWrongAnswer = "HIBA: Rossz v\xE1lasz";
inline constexpr std::string_view kPresentationError = "HIBA: Formai hiba";
inline constexpr std::string_view kPartialPoints = "HIBA: Nem teljes pontsz\xE1m";
inline constexpr std::string_view kUnexpectedEnd = "HIBA: V\xE1ratlan f\xE1jlv\xE9g";

// The screen line's end for exit code 3, the checker's own failure.
inline constexpr std::string_view kFailedLine = " failed (exit code 3)";

inline constexpr std::array<textio::CodedText, 4> kTestlibMessages = {{
    {kWrongAnswer, textio::CodePage::k1250},
    {kPresentationError, textio::CodePage::k1250},
    {kPartialPoints, textio::CodePage::k1250},
    {kUnexpectedEnd, textio::CodePage::k1250},
}};

}  // namespace testlib
