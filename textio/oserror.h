// Turning the system's error numbers into the numbers the programs report.
#pragma once

#include <cstdint>

namespace textio {

// For a failed open of `path`: ENOENT is 2 when the file's directory exists
// and 3 when it does not; ENOTDIR 3; EMFILE, ENFILE 4; EACCES, EPERM, EROFS,
// ETXTBSY, EISDIR 5; anything else (ENOSPC and EDQUOT too) its own number.
uint16_t OpenErrorNumber(int err, const char* path);

// For a failed read, write or close: as above, without the directory test,
// and ENOSPC, EDQUOT 101 (a block the disk did not take).
uint16_t IoErrorNumber(int err);

inline constexpr uint16_t kErrorFileNotFound = 2;
inline constexpr uint16_t kErrorPathNotFound = 3;
inline constexpr uint16_t kErrorAccessDenied = 5;
inline constexpr uint16_t kErrorReadPastEnd = 100;
inline constexpr uint16_t kErrorDiskFull = 101;
inline constexpr uint16_t kErrorFileNotOpen = 103;
inline constexpr uint16_t kErrorNotOpenForInput = 104;
inline constexpr uint16_t kErrorNotOpenForOutput = 105;
inline constexpr uint16_t kErrorInvalidNumber = 106;

}  // namespace textio
