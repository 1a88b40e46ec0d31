// Taking one number token from a text file (shared by the integer and real
// readers).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "textfile.h"

namespace textio {

// Token limits: a longer run of non-blank bytes is split into two tokens.
inline constexpr std::size_t kIntegerTokenMax = 32;
inline constexpr std::size_t kRealTokenMax = 64;

struct Token {
  std::array<uint8_t, std::max(kIntegerTokenMax, kRealTokenMax)> bytes{};
  std::size_t size = 0;
  std::span<const uint8_t> view() const { return {bytes.data(), size}; }
};

// False when nothing is to be converted: an error is pending, the file is not
// open for reading (104 set), or the file has ended or meets Ctrl-Z. Else
// passes bytes 0..32 (but not 26) and takes up to `limit` bytes above 32.
bool TakeToken(TextFile& f, std::size_t limit, Token& token);

}  // namespace textio
