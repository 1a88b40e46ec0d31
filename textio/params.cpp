/*
 * Works out the program's own path from argv[0] and picks numbered words out of a stored command
 * line. OwnProgramPath only returns its result; SetProgramParams puts a path and the line into
 * Runtime(), where ProgramParam finds them. That call must therefore come first.
 */
#include "params.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime.h"

namespace textio {

namespace {

// Without the cast, bytes from 128 up would be negative where char is signed and would split
// words.
bool IsWordSeparator(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string CurrentDirectory() {
  std::string dir(4096, '\0');
  if (getcwd(dir.data(), dir.size()) == nullptr) return {};
  dir.resize(std::strlen(dir.c_str()));
  return dir;
}

std::string Absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  std::string cwd = CurrentDirectory();
  if (cwd.empty()) return path;
  return cwd == "/" ? "/" + path : cwd + "/" + path;
}

// Directories often carry execute permission too, hence the regular file test.
bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string SelfExe() {
  std::string buf(4096, '\0');
  // readlink adds no terminating NUL, so the returned count is the only length.
  ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
  if (n <= 0) return {};
  buf.resize(static_cast<std::size_t>(n));
  return buf;
}

}  // namespace

String255 OwnProgramPath(const char* argv0) {
  std::string path;
  if (argv0 != nullptr && *argv0 != '\0') {
    std::string name(argv0);
    if (name.find('/') != std::string::npos) {
      path = Absolute(name);
    } else if (const char* env = std::getenv("PATH")) {
      // As the shell found it: the first executable match on PATH.
      std::string list(env);
      std::size_t start = 0;
      for (;;) {
        std::size_t colon = list.find(':', start);
        // The last entry has no colon after it; npos as the count takes the rest of the list. An
        // empty entry means the current directory.
        std::string dir = list.substr(start, colon == std::string::npos ? colon : colon - start);
        std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
        if (IsExecutableFile(candidate)) {
          path = Absolute(candidate);
          break;
        }
        if (colon == std::string::npos) break;
        start = colon + 1;
      }
    }
  }
  if (path.empty()) path = SelfExe();
  return String255(path);
}

void SetProgramParams(const String255& ownPath, std::string_view commandLine) {
  Runtime().ownPath = ownPath;
  Runtime().commandLine = std::string(commandLine);
}

String255 ProgramParam(int16_t n) {
  if (n == 0) return Runtime().ownPath;
  if (n < 0) return {};
  const std::string& line = Runtime().commandLine;
  std::size_t i = 0;
  int word = 0;
  // For "  a   b" and n = 2, the first pass takes "a" at 2, the second skips to 6 and returns "b".
  while (i < line.size()) {
    while (i < line.size() && IsWordSeparator(line[i])) ++i;
    // Trailing separators end here, before they could count as an empty word.
    if (i == line.size()) break;
    std::size_t start = i;
    while (i < line.size() && !IsWordSeparator(line[i])) ++i;
    if (++word == n) return String255(std::string_view(line).substr(start, i - start));
  }
  return {};
}

}  // namespace textio
