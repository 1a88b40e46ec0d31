#include "coprocessor.h"

#include <cstdlib>

#include "runstop.h"
#include "textfile.h"
#include "write.h"

namespace textio {

bool CoprocessorPresent(const char* value) {
  // Unset: the probe, which always finds one on this hardware.
  if (value == nullptr) return true;
  return value[0] == 'Y' || value[0] == 'y';
}

void CoprocessorStartTest() {
  if (CoprocessorPresent(std::getenv("87"))) return;
  WriteString(Output(), "Numeric co-processor required");
  WriteLineEnd(Output());
  EndProgram(255);
}

}  // namespace textio
