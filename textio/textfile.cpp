#include "textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

// The one refill step of the descriptor files.
TextSource::Chunk ReadDescriptor(int fd, std::span<uint8_t> buffer) {
  for (;;) {
    ssize_t n = read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {0, IoErrorNumber(errno)};
    return {static_cast<std::size_t>(n), 0};
  }
}

void Reset(TextFile& f, FileMode mode, int fd, bool standard) {
  f.mode = mode;
  f.fd = fd;
  f.source = nullptr;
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

MemorySource::MemorySource(std::string_view bytes, std::size_t chunk)
    : bytes_(bytes), chunk_(chunk == 0 ? 1 : chunk) {}

MemorySource::MemorySource(std::span<const uint8_t> bytes, std::size_t chunk)
    : MemorySource(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                   chunk) {}

TextSource::Chunk MemorySource::Read(std::span<uint8_t> buffer) {
  std::size_t n = std::min({buffer.size(), chunk_, bytes_.size() - taken_});
  std::memcpy(buffer.data(), bytes_.data() + taken_, n);
  taken_ += n;
  return {n, 0};
}

FileSource::FileSource(const std::string& path) {
  fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) openErrno_ = errno;
}

FileSource::~FileSource() {
  if (fd_ >= 0) close(fd_);
}

TextSource::Chunk FileSource::Read(std::span<uint8_t> buffer) {
  if (fd_ < 0) return {0, IoErrorNumber(EBADF)};
  return ReadDescriptor(fd_, buffer);
}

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

void OpenRead(TextFile& f, TextSource& source) {
  Drop(f);
  Reset(f, FileMode::kReading, -1, false);
  f.source = &source;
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
  // A file read from a source has no descriptor of its own.
  if (!standard && fd >= 0 && close(fd) != 0) SetIoError(IoErrorNumber(errno));
}

void AbandonText(TextFile& f) {
  if (f.mode != FileMode::kClosed && !f.standard && f.fd >= 0) close(f.fd);
  Reset(f, FileMode::kClosed, -1, false);
}

int PeekByte(TextFile& f) {
  if (f.pos < f.end) return f.buffer[f.pos];
  if (f.eof || f.mode != FileMode::kReading) return -1;
  // The refill step: from the source when there is one, else the descriptor.
  TextSource::Chunk c =
      f.source != nullptr ? f.source->Read(f.buffer) : ReadDescriptor(f.fd, f.buffer);
  f.pos = 0;
  if (c.size == 0) {
    f.end = 0;
    f.eof = true;
    SetIoError(c.error);
    return -1;
  }
  f.end = std::min(c.size, f.buffer.size());
  return f.buffer[0];
}

bool TextEnded(TextFile& f) {
  int c = PeekByte(f);
  return c < 0 || c == 26;
}

}  // namespace textio
