// Program parameters.
#pragma once

#include <cstdint>
#include <string_view>

#include "lenstring.h"

namespace textio {

// n = 0: the absolute path by which the program was started (empty when none
// is known). n >= 1: the n-th word of the command line, words split at every
// byte 0..32; empty when there are fewer words. Quotes are ordinary bytes.
String255 ProgramParam(int16_t n);

// The program's own absolute path from argv[0]: made absolute against the
// current directory when it holds a "/", else looked up on PATH;
// /proc/self/exe as a last resort. Symbolic links are not resolved.
String255 OwnProgramPath(const char* argv0);

// Sets what ProgramParam sees (StartProgram does this from argv).
void SetProgramParams(const String255& ownPath, std::string_view commandLine);

}  // namespace textio
