/*
 * Keeps a fuzz input in a memfd reached through its /proc/self/fd path; Set truncates before
 * writing, so a shorter input leaves no tail of a longer one.
 */
#include "memfile.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

namespace fuzz {

MemFile::MemFile(const char* name) {
  fd_ = memfd_create(name, 0);
  if (fd_ < 0) std::abort();
  path_ = "/proc/self/fd/" + std::to_string(fd_);
}

void MemFile::Set(const uint8_t* data, std::size_t size) {
  if (ftruncate(fd_, 0) != 0) std::abort();
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
    if (n <= 0) std::abort();
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace fuzz
