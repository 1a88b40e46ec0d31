// The progress line's fixed text, byte for byte.
#pragma once

#include <string_view>

#include "textio/codepage.h"

namespace stamp {

// After the label: 0x8B is o with double acute in code page 852.
inline constexpr std::string_view kProgressText = ". tesztesetre. (Id\x8B= ";
inline constexpr textio::CodedText kProgressCodedText = {kProgressText, textio::CodePage::k852};

}  // namespace stamp
