/*
 * Lets a fuzzer run a program's steps over and over in one process and judge how each run ended.
 * SetUpPrograms comes first, since BeginRun fails without the screen capture it creates; BeginRun
 * then clears what the last run left, and CheckEnd holds the exit code against the screen text. A
 * broken rule goes to Fail, which reports on standard error, because standard output is captured,
 * and aborts.
 */
#include "program.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "textio/ioerror.h"
#include "textio/lenstring.h"
#include "textio/runstop.h"
#include "textio/stopsites.h"

namespace fuzz {

namespace {

// For the whole process: created by SetUpPrograms.
textio::testing::ScreenCapture* screen = nullptr;

std::vector<std::string>& ScratchDirs() {
  static std::vector<std::string> dirs;
  return dirs;
}

void RemoveScratchDirs() {
  std::error_code ignored;
  for (const std::string& d : ScratchDirs()) std::filesystem::remove_all(d, ignored);
}

}  // namespace

void SetUpPrograms() {
  if (screen != nullptr) return;
  textio::testing::ThrowOnProgramEnd();
  // A regular file: standard output then goes out in 128-byte blocks, as
  // when a program's output is redirected.
  screen = new textio::testing::ScreenCapture();
}

void BeginRun() {
  // Drops an error still pending from the last run, so that the check at the end sees only what
  // this run's opens caused.
  textio::TakeIoError();
  textio::OpenRead(textio::Input(), textio::String255());
  if (screen == nullptr || !screen->Clear()) Fail("cannot empty the screen");
  if (textio::TakeIoError() != 0) Fail("cannot open standard input and output");
}

std::string Screen() { return textio::testing::ScreenCapture::Text(); }

void Drop(textio::RecordFile& f) {
  if (f.open && f.fd >= 0) close(f.fd);
  f = textio::RecordFile{};
}

void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "\n*** fuzz: %s\n", what);
  if (!detail.empty()) {
    std::fprintf(stderr, "*** ");
    // Bytes outside printable ASCII are shown in hex, so a line end reads \x0D\x0A and code-page
    // letters do not depend on the terminal.
    for (char ch : detail) {
      const auto c = static_cast<unsigned char>(ch);
      if (c >= 32 && c < 127) {
        std::fputc(c, stderr);
      } else {
        std::fprintf(stderr, "\\x%02X", c);
      }
    }
    std::fputc('\n', stderr);
  }
  std::abort();
}

void CheckEnd(int exitCode, std::initializer_list<int> allowed) {
  bool known = false;
  for (int a : allowed) known = known || a == exitCode;
  std::string screen = Screen();
  if (!known)
    Fail(("exit code " + std::to_string(exitCode) + " is not a defined end").c_str(), screen);
  // An unfinished last line does not count as a stop line, so the parse is tried only after a line
  // end.
  const std::optional<textio::stops::StopLine> stop =
      screen.ends_with("\r\n") ? textio::stops::ParseStopLine(screen) : std::nullopt;
  // An exit code holds only the low 8 bits of a run-time error: error 300 would match exit code
  // 44.
  if (exitCode == 0 || exitCode == 1) {
    if (stop) Fail("a normal end after a stop line", screen);
  } else if (!stop || (stop->error & 0xFF) != exitCode) {
    Fail(("a stop with exit code " + std::to_string(exitCode) + " without its stop line").c_str(),
         screen);
  } else if (!textio::stops::FindStopStep(stop->site)) {
    Fail("a stop at a site the register does not hold", screen);
  }
}

std::string MakeScratchDir(const char* tag) {
  std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  if (const char* t = std::getenv("TMPDIR"); t != nullptr && *t != '\0') base = t;
  std::string pattern = base + "/fuzz-" + tag + "-XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) == nullptr) Fail("cannot make a scratch directory", pattern);
  // The empty() call constructs the list before atexit registers the handler, and exit work runs
  // in reverse order, so the handler still finds the list alive. An abort skips it, which leaves a
  // failed run's directories in place.
  if (ScratchDirs().empty()) std::atexit(RemoveScratchDirs);
  ScratchDirs().emplace_back(buf.data());
  return ScratchDirs().back();
}

void WriteWholeFile(const std::string& path, std::span<const uint8_t> bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fail("cannot write", path);
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) Fail("short write", path);
    done += static_cast<std::size_t>(n);
  }
  close(fd);
}

void WriteWholeFile(const std::string& path, std::string_view bytes) {
  WriteWholeFile(
      path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string s;
  char buf[4096];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    s.append(buf, static_cast<std::size_t>(n));
  }
  close(fd);
  return s;
}

std::vector<std::span<const uint8_t>> SplitInput(const uint8_t* data, std::size_t size,
                                                 std::size_t maxParts) {
  std::vector<std::span<const uint8_t>> parts;
  std::size_t start = 0;
  // One slot is kept for the rest, so separators beyond the first maxParts - 1 stay data. With
  // maxParts 2, the bytes 41 FF FF FF FF 42 give 41 and FF 42, as the scan resumes right after a
  // separator. Empty input still gives one empty part.
  for (std::size_t i = 0; i + 3 <= size && parts.size() + 1 < maxParts;) {
    if (data[i] == 0xFF && data[i + 1] == 0xFF && data[i + 2] == 0xFF) {
      parts.emplace_back(data + start, i - start);
      i += 3;
      start = i;
    } else {
      ++i;
    }
  }
  parts.emplace_back(data + start, size - start);
  return parts;
}

}  // namespace fuzz
