/*
 * Finds out by one real trial per runner path whether the runner can set up its box, running a
 * tiny contest in a temporary directory and remembering the answer.
 */
#include "runnerbox.h"

#include <sys/stat.h>

#include <map>

#include "blackbox.h"
#include "runner/runner_exit.h"

namespace blackbox {

namespace {

std::optional<std::string> Trial(const std::filesystem::path& runner) {
  TempDir tmp;
  std::filesystem::create_directories(tmp / "contest");
  std::filesystem::create_directories(tmp / "contestant");
  WriteFile(tmp / "contest" / "verseny.dat", "1\r\nPELDA\r\n1\r\n1\r\n1\r\n1\r\n");
  WriteFile(tmp / "contest" / "PELDA.be1", "1\r\n");
  const std::filesystem::path program = tmp / "contestant" / "PELDA.exe";
  WriteFile(program, "#!/bin/sh\nexit 0\n");
  chmod(program.c_str(), 0755);
  // The shell joins standard error to standard output, since Run captures only the latter; exec
  // then makes the runner's exit code the one seen here.
  RunResult r = Run("/bin/sh", {.cwd = tmp.path(),
                                .args = {"-c", "exec \"$0\" \"$@\" 2>&1", runner.string(),
                                         "contest", "PELDA", "contestant"}});
  if (r.exitCode == tools::kRunnerNoBox) return r.out;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> WhyNoRunnerBox(const std::filesystem::path& runner) {
  static std::map<std::filesystem::path, std::optional<std::string>> known;
  auto it = known.find(runner);
  // A nullopt answer is stored too, so a working runner is not tried again.
  if (it == known.end()) it = known.emplace(runner, Trial(runner)).first;
  return it->second;
}

}  // namespace blackbox
