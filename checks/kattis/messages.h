// The kattis check's own message, code page 1250 (i' = ED): what it stores
// for a rejected output whose validator wrote no judge message.
#pragma once

#include <array>
#include <string_view>

#include "textio/codepage.h"

namespace kattis {

inline constexpr std::string_view kRejected = "HIBA: Elutas\xEDtott output";

inline constexpr std::array<textio::CodedText, 1> kKattisMessages = {{
    {kRejected, textio::CodePage::k1250},
}};

}  // namespace kattis
