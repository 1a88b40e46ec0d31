#include "textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "filename.h"
#include "ioerror.h"
#include "oserror.h"
#include "runtime.h"

namespace textio {

TextFile& Input() { return Runtime().input; }
TextFile& Output() { return Runtime().output; }

namespace {

// Passes `n` bytes to the descriptor. A disk that takes fewer bytes than
// offered is full (101).
uint16_t WriteOut(int fd, const uint8_t* data, std::size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return IoErrorNumber(errno);
    }
    if (w == 0) return kErrorDiskFull;
    data += w;
    n -= static_cast<std::size_t>(w);
  }
  return 0;
}

bool IsCharDevice(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISCHR(st.st_mode);
}

void Reset(TextFile& f, FileMode mode, int fd, bool standard) {
  f.mode = mode;
  f.fd = fd;
  f.standard = standard;
  // Only standard output is written out at every write; a file the program
  // opened itself gets 128-byte blocks even on a device, since what a stop
  // leaves in it depends on that.
  f.charDevice = standard && mode == FileMode::kWriting && IsCharDevice(fd);
  f.pos = 0;
  f.end = 0;
  f.fill = 0;
  f.eof = false;
}

// Closes without reporting; used when an open file is opened again.
void Drop(TextFile& f) {
  if (f.mode == FileMode::kClosed) return;
  if (f.mode == FileMode::kWriting) FlushText(f, false);
  if (!f.standard && f.fd >= 0) close(f.fd);
  Reset(f, FileMode::kClosed, -1, false);
}

}  // namespace

void FlushText(TextFile& f, bool wholeBlocksOnly) {
  if (f.mode != FileMode::kWriting || f.fill == 0) return;
  std::size_t n = wholeBlocksOnly ? f.fill - f.fill % kWriteBlock : f.fill;
  if (n == 0) return;
  uint16_t err = WriteOut(f.fd, f.buffer.data(), n);
  // What could not be written is dropped with its error.
  std::memmove(f.buffer.data(), f.buffer.data() + n, f.fill - n);
  f.fill -= n;
  SetIoError(err);
}

void OpenRead(TextFile& f, const String255& name) {
  Drop(f);
  FileName fn = ToFileName(name);
  if (fn.empty()) {
    Reset(f, FileMode::kReading, STDIN_FILENO, true);
    return;
  }
  int fd = OpenExisting(fn);
  if (fd < 0) return;
  Reset(f, FileMode::kReading, fd, false);
}

void CreateWrite(TextFile& f, const String255& name) {
  Drop(f);
  FileName fn = ToFileName(name);
  if (fn.empty()) {
    Reset(f, FileMode::kWriting, STDOUT_FILENO, true);
    return;
  }
  int fd = open(fn.path.data(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    SetIoError(OpenErrorNumber(errno, fn.path.data()));
    return;
  }
  Reset(f, FileMode::kWriting, fd, false);
}

void CloseText(TextFile& f) {
  if (f.mode == FileMode::kClosed) {
    SetIoError(kErrorFileNotOpen);
    return;
  }
  if (f.mode == FileMode::kWriting) FlushText(f, false);
  int fd = f.fd;
  bool standard = f.standard;
  Reset(f, FileMode::kClosed, -1, false);
  if (!standard && close(fd) != 0) SetIoError(IoErrorNumber(errno));
}

int PeekByte(TextFile& f) {
  if (f.pos < f.end) return f.buffer[f.pos];
  if (f.eof || f.mode != FileMode::kReading) return -1;
  for (;;) {
    ssize_t n = read(f.fd, f.buffer.data(), f.buffer.size());
    if (n < 0 && errno == EINTR) continue;
    f.pos = 0;
    if (n <= 0) {
      f.end = 0;
      f.eof = true;
      if (n < 0) SetIoError(IoErrorNumber(errno));
      return -1;
    }
    f.end = static_cast<std::size_t>(n);
    return f.buffer[0];
  }
}

bool TextEnded(TextFile& f) {
  int c = PeekByte(f);
  return c < 0 || c == 26;
}

}  // namespace textio
