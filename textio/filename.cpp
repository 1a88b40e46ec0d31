/*
 * Opens a named file read-only and leaves a refusal as the pending error.
 */
#include "filename.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "ioerror.h"
#include "oserror.h"

namespace textio {

int OpenExisting(const FileName& name) {
  int fd = open(name.path.data(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    SetIoError(OpenErrorNumber(errno, name.path.data()));
    return -1;
  }
  struct stat st;
  // A read-only open succeeds on a directory, so the type is tested afterwards.
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    SetIoError(kErrorAccessDenied);
    return -1;
  }
  return fd;
}

}  // namespace textio
