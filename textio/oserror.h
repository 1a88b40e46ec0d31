// Turning the system's error numbers into the numbers the programs report.
#pragma once

#include <cstdint>

#include "errors.h"

namespace textio {

// For a failed open of `path`: ENOENT is 2 when the file's directory exists
// and 3 when it does not; ENOTDIR 3; EMFILE, ENFILE 4; EACCES, EPERM, EROFS,
// ETXTBSY, EISDIR 5; anything else (ENOSPC and EDQUOT too) its own number.
uint16_t OpenErrorNumber(int err, const char* path);

// For a failed read, write or close: as above, without the directory test,
// and ENOSPC, EDQUOT 101 (a block the disk did not take).
uint16_t IoErrorNumber(int err);

}  // namespace textio
