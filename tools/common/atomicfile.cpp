#include "common/atomicfile.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tools {

namespace {

// Read once: reading it sets it, and outputs may be committed from several
// threads at once. Nothing here changes it.
mode_t CurrentUmask() {
  static const mode_t mask = [] {
    const mode_t m = umask(0);
    umask(m);
    return m;
  }();
  return mask;
}

// The directory part of `path` with its last slash, "" for none.
std::string DirectoryPart(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// Opens `path` read-only with `flags` and fsyncs it: empty, else why not.
// A file must still be a regular one: nothing else holds what was written.
std::string SyncByName(const std::string& path, int flags) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
  if (fd < 0) return std::strerror(errno);
  struct stat info;
  std::string why;
  if (fstat(fd, &info) != 0) {
    why = std::strerror(errno);
  } else if ((flags & O_DIRECTORY) == 0 && !S_ISREG(info.st_mode)) {
    why = "no longer a regular file";
  } else if (fsync(fd) != 0) {
    why = std::strerror(errno);
  }
  close(fd);
  return why;
}

// The temporary file in the final's place, unsynced. Replacing a file by
// rename makes ext4 write the new one's data out there and then (0.6 ms a
// file, measured), which the one fsync at the end does anyway; swapping the
// two names and removing the old file does not. Atomic either way: the
// final name always holds the old file or the new.
bool PutInPlaceUnsynced(const TempFile& t) {
  struct stat st {};
  if (lstat(t.final.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
      renameat2(AT_FDCWD, t.path.c_str(), AT_FDCWD, t.final.c_str(), RENAME_EXCHANGE) == 0) {
    unlink(t.path.c_str());
    return true;
  }
  return rename(t.path.c_str(), t.final.c_str()) == 0;
}

// Without `later` the file is on disk before its rename; with it, `later`
// makes it so.
bool Commit(TempFile& t, mode_t mode, PendingSync* later, std::string& error) {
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
  } else if (later == nullptr && fsync(t.fd) != 0) {
    step = "write out";
  }
  if (step == nullptr) {
    const int fd = t.fd;
    t.fd = -1;
    if (close(fd) != 0) {
      step = "close";
    } else if (!(later != nullptr ? PutInPlaceUnsynced(t)
                                  : rename(t.path.c_str(), t.final.c_str()) == 0)) {
      step = "rename into place";
    }
  }
  if (step == nullptr) {
    t.path.clear();
    if (later != nullptr) later->Add(t.final);
    return true;
  }
  error = std::string("cannot ") + step + " " + t.final + ": " + std::strerror(errno);
  DiscardTemp(t);
  return false;
}

}  // namespace

void PendingSync::Add(const std::string& final) {
  files_.insert(final);
  dirs_.insert(DirectoryPart(final));
}

bool PendingSync::SyncAll(std::string& error) {
  std::string first;
  auto sync = [&first](const std::string& what, const std::string& path, int flags) {
    const std::string why = SyncByName(path, flags);
    if (!why.empty() && first.empty()) first = "cannot write out " + what + ": " + why;
  };
  // Non-blocking, so that a pipe put in a file's place cannot hang the call.
  for (const std::string& f : files_) sync(f, f, O_NOFOLLOW | O_NONBLOCK);
  for (const std::string& d : dirs_) {
    const std::string dir = d.empty() ? "." : d;
    sync("the directory " + dir, dir, O_DIRECTORY);
  }
  files_.clear();
  dirs_.clear();
  if (first.empty()) return true;
  error = first;
  return false;
}

bool CreateTemp(const std::string& final, TempFile& t) {
  const std::string dir = DirectoryPart(final);
  const std::string base = final.substr(dir.size());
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

bool CommitTemp(TempFile& t, std::string& error) { return Commit(t, 0666, nullptr, error); }

bool CommitTemp(TempFile& t, mode_t mode, std::string& error) {
  return Commit(t, mode, nullptr, error);
}

bool CommitTemp(TempFile& t, PendingSync& later, std::string& error) {
  return Commit(t, 0666, &later, error);
}

void DiscardTemp(TempFile& t) {
  if (t.fd >= 0) close(t.fd);
  t.fd = -1;
  if (!t.path.empty()) unlink(t.path.c_str());
  t.path.clear();
}

namespace {

bool WriteWhole(TempFile& t, const void* data, std::size_t size, PendingSync* later,
                std::string& error) {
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
  return Commit(t, 0666, later, error);
}

bool WriteTemp(const std::string& final, const void* data, std::size_t size, PendingSync* later,
               std::string& error) {
  TempFile t;
  if (!CreateTemp(final, t)) {
    error = "cannot create a file beside " + final + ": " + std::strerror(errno);
    return false;
  }
  return WriteWhole(t, data, size, later, error);
}

}  // namespace

bool WriteFileAtomically(const std::string& final, const void* data, std::size_t size,
                         std::string& error) {
  return WriteTemp(final, data, size, nullptr, error);
}

bool WriteFileAtomically(const std::string& final, const void* data, std::size_t size,
                         PendingSync& later, std::string& error) {
  return WriteTemp(final, data, size, &later, error);
}

bool WriteOutputFile(const std::string& final, const void* data, std::size_t size,
                     std::string& error) {
  TempFile t;
  if (!CreateOutput(final, t)) {
    error = "cannot open " + final + " or create a file beside it: " + std::strerror(errno);
    return false;
  }
  return WriteWhole(t, data, size, nullptr, error);
}

}  // namespace tools
