// Reading numbers, strings and line skips from a TextFile.
#pragma once

#include <cstdint>

#include "extended.h"
#include "lenstring.h"
#include "real6.h"
#include "textfile.h"

namespace textio {

// Token limits: a longer run of non-blank bytes is split into two tokens.
inline constexpr std::size_t kIntegerTokenMax = 32;
inline constexpr std::size_t kRealTokenMax = 64;

// One integer token. 0 at the end of the file or before Ctrl-Z, without an
// error; a malformed token sets 106 and gives 0. The file stays just after
// the token.
int32_t ReadInteger(TextFile& f);

// One real token by the rules of `checker`: built in Real6 arithmetic.
Real6 ReadReal(TextFile& f);

// One real token by the rules of `summary`: built in extended precision. The
// caller stores it as Real6 (ExtendedToReal6), which is where 205 arises.
Extended ReadRealExtended(TextFile& f);

// Up to n bytes, stopping before CR or Ctrl-Z or at the end of the file.
template <std::size_t N>
LenString<N> ReadString(TextFile& f);

// Passes up to and including the next CR, and an LF right after it; stops
// before Ctrl-Z and at the end of the file.
void SkipLine(TextFile& f);

}  // namespace textio
