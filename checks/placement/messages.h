// The placement check's messages, byte for byte, each in the code page where
// its path puts it.
#pragma once

#include <array>
#include <string_view>

#include "harness/messages.h"
#include "textio/codepage.h"

namespace placement {

inline constexpr std::string_view kCorrect = harness::kCorrectMessage;
// As written, without accents and with "Az" before a consonant.
inline constexpr std::string_view kWrongProfit = "HIBA: Az haszon hibas";
// The same text in two code pages: a' is A0 in 852 and E1 in 1250.
inline constexpr std::string_view kFormatError852 = "HIBA: Output form\xA0tum hiba";
inline constexpr std::string_view kFormatError1250 = "HIBA: Output form\xE1tum hiba";
// Code page 852: a' = A0, u: = 81, e' = 82.
inline constexpr std::string_view kBadPlacement = "HIBA: Hib\xA0s \x81ltet\x82s";
inline constexpr std::string_view kNotOptimal = "HIBA: A megold\xA0s nem optim\xA0lis";

inline constexpr std::array<textio::CodedText, 6> kPlacementMessages = {{
    {kCorrect, textio::CodePage::k1250},
    {kWrongProfit, textio::CodePage::k1250},
    {kFormatError852, textio::CodePage::k852},
    {kFormatError1250, textio::CodePage::k1250},
    {kBadPlacement, textio::CodePage::k852},
    {kNotOptimal, textio::CodePage::k852},
}};

}  // namespace placement
