/*
 * Reads fixed-size records in order through one descriptor: opening stores the record size that
 * later reads use, and failures go to the pending I/O error, not a return value.
 */
#include "recordfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "filename.h"
#include "ioerror.h"
#include "oserror.h"

namespace textio {

void OpenRecordFile(RecordFile& f, const String255& name, uint16_t recordSize) {
  // Without this, reopening would leak the old descriptor.
  if (f.open) CloseRecordFile(f);
  f.recordSize = recordSize;
  FileName fn = ToFileName(name);
  if (fn.empty()) {
    SetIoError(kErrorFileNotFound);
    return;
  }
  // Read-only: the contestant's program and time files may be read-only, and
  // a running program file cannot be opened for writing here.
  int fd = OpenExisting(fn);
  if (fd < 0) return;
  f.fd = fd;
  f.open = true;
}

void ReadRecord(RecordFile& f, std::span<uint8_t> dest) {
  if (!f.open) {
    SetIoError(kErrorFileNotOpen);
    return;
  }
  std::size_t want = std::min<std::size_t>(f.recordSize, dest.size());
  std::size_t got = 0;
  // read may deliver fewer bytes than asked. With 6-byte records in a 10-byte file, the second
  // call fills 4 bytes of dest, then gets 0 and fails.
  while (got < want) {
    ssize_t n = read(f.fd, dest.data() + got, want - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      SetIoError(IoErrorNumber(errno));
      return;
    }
    if (n == 0) {
      SetIoError(kErrorReadPastEnd);
      return;
    }
    got += static_cast<std::size_t>(n);
  }
}

void CloseRecordFile(RecordFile& f) {
  if (!f.open) {
    SetIoError(kErrorFileNotOpen);
    return;
  }
  int fd = f.fd;
  // Cleared before close, so even a failed close leaves the file marked closed.
  f.fd = -1;
  f.open = false;
  if (close(fd) != 0) SetIoError(IoErrorNumber(errno));
}

}  // namespace textio
