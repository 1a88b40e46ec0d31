// The code pages the programs' fixed texts are written in. The programs
// translate nothing; tools that show these bytes elsewhere need to know which
// page each text is in.
#pragma once

#include <cstdint>
#include <string_view>

namespace textio {

enum class CodePage : uint8_t { k852, k1250 };

// A fixed text, byte for byte, and the code page of its bytes.
struct CodedText {
  std::string_view bytes;
  CodePage codePage;
};

}  // namespace textio
