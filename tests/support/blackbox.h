// Running the built programs on fixture directories.
#pragma once

#include <signal.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace blackbox {

struct RunResult {
  std::string out;    // everything the program wrote to standard output
  int exitCode = -1;  // -1 when it did not exit normally
  int signal = 0;     // the signal that ended it, if any
  // Peak resident memory. It counts the test process's own resident memory
  // at the fork (Linux keeps the peak across exec), so it is an upper bound
  // on the program's: good for an absolute limit, not for comparing runs.
  long maxRssKiB = 0;
};

struct RunOptions {
  std::filesystem::path cwd;         // where it runs
  std::vector<std::string> args;     // argv[1..]
  std::optional<std::string> argv0;  // argv[0]; the program path when unset
  // Environment changes: a value sets the variable, nullopt removes it.
  std::vector<std::pair<std::string, std::optional<std::string>>> env;
  std::optional<std::string> stdinBytes;            // fed to standard input; /dev/null when unset
  std::optional<std::filesystem::path> stdoutPath;  // standard output to this file instead
  std::optional<unsigned> uid;           // run as this user (and its own group); needs root
  std::optional<unsigned> maxOpenFiles;  // RLIMIT_NOFILE for the program
  std::optional<int> interruptAfterMs;   // send SIGINT this long after the start
  int interruptSignal = SIGINT;          // or the signal to send instead
};

// Runs `program` and waits for it. Standard output is captured through a
// pipe unless stdoutPath is set. Throws std::runtime_error when the run
// cannot be set up as asked (no exec, no redirection) or its end not seen.
RunResult Run(const std::filesystem::path& program, const RunOptions& options);

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

void WriteFile(const std::filesystem::path& path, const std::string& bytes);
// A file of `size` bytes that holds `head` at its start, `tail` at its end
// and zero bytes between, stored sparse so that it costs no disk.
void WriteSparseFile(const std::filesystem::path& path, const std::string& head, uint64_t size,
                     const std::string& tail);
// nullopt when the file cannot be read.
std::optional<std::string> ReadFile(const std::filesystem::path& path);
// Copies or links a program into place under a new name (a hard link when
// possible, so argv[0] names the installed file).
void Install(const std::filesystem::path& program, const std::filesystem::path& as);

// Shows bytes readably in failure messages: printable ASCII as is, the rest
// as \xNN, CR as \r and LF as \n.
std::string Escape(const std::string& bytes);

}  // namespace blackbox
