// Test helpers: text files with given bytes, in memory or in a private
// temporary directory; a program's end caught in-process; the screen read
// back.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "ioerror.h"
#include "lenstring.h"
#include "runstop.h"
#include "textfile.h"

namespace textio::testing {

class ScratchDir {
 public:
  ScratchDir() {
    std::string t = (std::filesystem::temp_directory_path() / "textio-XXXXXX").string();
    path_ = mkdtemp(t.data());
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(File(name), std::ios::binary) << bytes;
    return File(name);
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

 private:
  std::filesystem::path path_;
};

// A reader over `bytes`, with no error pending.
struct Reader {
  ScratchDir dir;
  TextFile file;
  explicit Reader(const std::string& bytes) {
    TakeIoError();
    OpenRead(file, String255(dir.Write("in.txt", bytes)));
  }
  ~Reader() {
    if (file.mode != FileMode::kClosed) CloseText(file);
    TakeIoError();
  }
};

// A reader over `bytes` in memory, handed out `chunk` bytes at a refill,
// with no error pending.
struct MemoryReader {
  MemorySource source;
  TextFile file;
  explicit MemoryReader(std::string_view bytes,
                        std::size_t chunk = std::numeric_limits<std::size_t>::max())
      : source(bytes, chunk) {
    TakeIoError();
    OpenRead(file, source);
  }
  ~MemoryReader() {
    AbandonText(file);
    TakeIoError();
  }
};

// Thrown by EndProgram and RunStop, after they have written what they write,
// once ThrowOnProgramEnd has run: a test or a fuzz target runs a program's
// steps in its own process and catches their end.
struct ProgramEnded {
  int exitCode;
};

[[noreturn]] inline void ThrowProgramEnded(int exitCode) { throw ProgramEnded{exitCode}; }

inline void ThrowOnProgramEnd() { SetEndHook(ThrowProgramEnded); }

// While it lives, standard output (descriptor and TextFile) goes to an
// unnamed regular file, so it is written out in 128-byte blocks as when a
// program's output is redirected; Text() reads it back. Afterwards the
// descriptor is what it was and the TextFile closed, what it held dropped.
class ScreenCapture {
 public:
  ScreenCapture() {
    std::fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    std::string t = (std::filesystem::temp_directory_path() / "screen-XXXXXX").string();
    int fd = mkstemp(t.data());
    if (fd < 0 || saved_ < 0) std::abort();
    unlink(t.c_str());
    if (dup2(fd, STDOUT_FILENO) < 0) std::abort();
    close(fd);
    Clear();
  }
  ~ScreenCapture() {
    AbandonText(Output());
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
  }
  ScreenCapture(const ScreenCapture&) = delete;
  ScreenCapture& operator=(const ScreenCapture&) = delete;

  // Empties the screen and opens standard output afresh, as a program finds
  // it; returns false when that fails.
  bool Clear() {
    if (ftruncate(STDOUT_FILENO, 0) != 0 || lseek(STDOUT_FILENO, 0, SEEK_SET) != 0) return false;
    uint16_t pending = TakeIoError();
    CreateWrite(Output(), String255());
    bool opened = TakeIoError() == 0;
    SetIoError(pending);
    return opened;
  }

  // Everything written to the descriptor so far (not what Output() still
  // holds in its buffer).
  static std::string Text() {
    std::string s;
    char buf[4096];
    off_t at = 0;
    for (;;) {
      ssize_t n = pread(STDOUT_FILENO, buf, sizeof buf, at);
      if (n <= 0) break;
      s.append(buf, static_cast<std::size_t>(n));
      at += n;
    }
    return s;
  }

 private:
  int saved_ = -1;
};

// How a program's steps ended when run by RunCaught: the exit code of
// EndProgram or RunStop (none when they returned) and the screen.
struct RunEnd {
  std::optional<int> exitCode;
  std::string screen;
};

// Runs `steps` with standard output captured, catching the program's end;
// afterwards an end ends the process again.
template <class Steps>
RunEnd RunCaught(Steps&& steps) {
  ThrowOnProgramEnd();
  RunEnd end;
  {
    ScreenCapture capture;
    try {
      steps();
      FlushText(Output(), false);
    } catch (const ProgramEnded& e) {
      end.exitCode = e.exitCode;
    }
    end.screen = capture.Text();
  }
  SetEndHook(nullptr);
  return end;
}

// The screen line of a stop, as RunStop writes it.
inline std::string StopLine(uint16_t error, StopSite site) {
  char line[40];
  int n = FormatStopLine(error, site, line);
  return std::string(line, static_cast<std::size_t>(n));
}

// The current directory is `dir` while the object lives.
class InDir {
 public:
  explicit InDir(const std::string& dir) : saved_(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (saved_ < 0 || chdir(dir.c_str()) != 0) Die("cannot enter " + dir);
  }
  ~InDir() {
    if (fchdir(saved_) != 0) Die("cannot return to the start directory");
    close(saved_);
  }
  InDir(const InDir&) = delete;
  InDir& operator=(const InDir&) = delete;

 private:
  [[noreturn]] static void Die(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
  }
  int saved_;
};

}  // namespace textio::testing
