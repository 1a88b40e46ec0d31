#include "oserror.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace textio {

uint16_t IoErrorNumber(int err) {
  switch (err) {
    case ENOENT:
      return kErrorFileNotFound;
    case ENOTDIR:
      return kErrorPathNotFound;
    case EMFILE:
    case ENFILE:
      return kErrorTooManyFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case EISDIR:
      return kErrorAccessDenied;
    case ENOSPC:
    case EDQUOT:
      return kErrorDiskFull;
    default:
      return static_cast<uint16_t>(err);
  }
}

uint16_t OpenErrorNumber(int err, const char* path) {
  // 101 is a block that a disk did not take; an open writes none.
  if (err == ENOSPC || err == EDQUOT) return static_cast<uint16_t>(err);
  if (err != ENOENT) return IoErrorNumber(err);
  // A missing file in an existing directory is 2; a missing directory is 3.
  std::string dir(path);
  std::size_t slash = dir.rfind('/');
  if (slash == std::string::npos) return kErrorFileNotFound;
  dir.resize(slash == 0 ? 1 : slash);
  struct stat st;
  if (stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return kErrorFileNotFound;
  return kErrorPathNotFound;
}

}  // namespace textio
