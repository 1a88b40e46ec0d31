// The layer's state for one run of a program, kept in one place.
#pragma once

#include <cstdint>
#include <string>

#include "lenstring.h"
#include "textfile.h"

namespace textio {

struct RuntimeState {
  TextFile input;
  TextFile output;
  String255 ownPath;
  std::string commandLine;  // argv[1..] joined by one blank
};

RuntimeState& Runtime();

}  // namespace textio
