// Program parameters.
#pragma once

#include <cstdint>

#include "lenstring.h"

namespace textio {

// n = 0: the absolute path by which the program was started (empty when none
// is known). n >= 1: the n-th word of the command line, words split at every
// byte 0..32; empty when there are fewer words. Quotes are ordinary bytes.
String255 ProgramParam(int16_t n);

// Sets what ProgramParam sees (StartProgram does this from argv).
void SetProgramParams(const String255& ownPath, std::string_view commandLine);

}  // namespace textio
