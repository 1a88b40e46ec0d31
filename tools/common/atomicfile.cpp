#include "common/atomicfile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tools {

namespace {

mode_t CurrentUmask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

}  // namespace

bool CreateTemp(const std::string& final, TempFile& t) {
  const std::size_t slash = final.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : final.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? final : final.substr(slash + 1);
  std::string pattern = dir + "." + base + ".XXXXXX";
  const int fd = mkstemp(pattern.data());
  if (fd < 0) return false;
  fcntl(fd, F_SETFD, FD_CLOEXEC);
  t.path = pattern;
  t.final = final;
  t.fd = fd;
  return true;
}

bool CreateOutput(const std::string& final, TempFile& t) {
  struct stat info;
  if (stat(final.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return CreateTemp(final, t);
  const int fd = open(final.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  t.path.clear();
  t.final = final;
  t.fd = fd;
  t.inPlace = true;
  return true;
}

bool CommitTemp(TempFile& t, std::string& error) { return CommitTemp(t, 0666, error); }

bool CommitTemp(TempFile& t, mode_t mode, std::string& error) {
  if (t.inPlace) {
    const int fd = t.fd;
    t.fd = -1;
    if (close(fd) == 0) return true;
    error = "cannot close " + t.final + ": " + std::strerror(errno);
    return false;
  }
  const mode_t rights = mode & ~CurrentUmask();
  const char* step = nullptr;
  if (fchmod(t.fd, rights) != 0) {
    step = "set the rights of";
  } else if (fsync(t.fd) != 0) {
    step = "write out";
  }
  if (step == nullptr) {
    const int fd = t.fd;
    t.fd = -1;
    if (close(fd) != 0) {
      step = "close";
    } else if (rename(t.path.c_str(), t.final.c_str()) != 0) {
      step = "rename into place";
    }
  }
  if (step == nullptr) {
    t.path.clear();
    return true;
  }
  error = std::string("cannot ") + step + " " + t.final + ": " + std::strerror(errno);
  DiscardTemp(t);
  return false;
}

void DiscardTemp(TempFile& t) {
  if (t.fd >= 0) close(t.fd);
  t.fd = -1;
  if (!t.path.empty()) unlink(t.path.c_str());
  t.path.clear();
}

namespace {

bool WriteWhole(TempFile& t, const void* data, std::size_t size, std::string& error) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = write(t.fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = "cannot write " + t.final + ": " + (n < 0 ? std::strerror(errno) : "disk full");
      DiscardTemp(t);
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return CommitTemp(t, error);
}

}  // namespace

bool WriteFileAtomically(const std::string& final, const void* data, std::size_t size,
                         std::string& error) {
  TempFile t;
  if (!CreateTemp(final, t)) {
    error = "cannot create a file beside " + final + ": " + std::strerror(errno);
    return false;
  }
  return WriteWhole(t, data, size, error);
}

bool WriteOutputFile(const std::string& final, const void* data, std::size_t size,
                     std::string& error) {
  TempFile t;
  if (!CreateOutput(final, t)) {
    error = "cannot open " + final + " or create a file beside it: " + std::strerror(errno);
    return false;
  }
  return WriteWhole(t, data, size, error);
}

}  // namespace tools
