// runner: runs a contestant's program on every test case of one task and
// leaves, per test case, its output and its time file for the checker.
// It is no sandbox: the program runs with the rights of whoever starts this.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "atomicfile.h"
#include "contestfile.h"
#include "programrun.h"
#include "seconds.h"
#include "timefile.h"

namespace {

namespace fs = std::filesystem;
using tools::RunEnding;

constexpr int kExitUsage = 1;       // bad arguments, or verseny.dat cannot serve
constexpr int kExitNoProgram = 2;   // the contestant has no program for the task
constexpr int kExitTestFailed = 3;  // a test case could not be run or recorded
constexpr int kExitInterrupted = 130;

// 16 MiB: several thousand times a test output of this task, small enough
// for many contestants on one disk.
constexpr int64_t kDefaultMaxOutput = 16 * 1024 * 1024;
// The grace lets a program that ends right at the limit finish (the checker
// then judges its time). At least 50 ms, so that a killed run, rounded to
// ticks of 1/18.2 s, always stays above the limit.
constexpr int64_t kDefaultGraceMillis = 200;
constexpr int64_t kMinGraceMillis = 50;

struct Options {
  bool raw = false;
  int64_t graceMillis = kDefaultGraceMillis;
  int64_t maxOutput = kDefaultMaxOutput;
  std::string contestDir;
  std::string taskName;
  std::string contestantDir;
};

void Usage(std::ostream& out) {
  out << "usage: runner [--raw] [--grace-ms=N] [--max-output=BYTES] CONTESTDIR TASK CONTESTANTDIR\n"
         "\n"
         "Runs CONTESTANTDIR/TASK.exe once per test case of TASK in CONTESTDIR/verseny.dat,\n"
         "in CONTESTANTDIR, with CONTESTDIR/TASK.be<s> as standard input. Stores standard\n"
         "output as CONTESTANTDIR/TASK.ki<s> (each lone LF as CR LF unless --raw) and the\n"
         "time file CONTESTANTDIR/TASK.st<s>. The program is killed when it runs past the\n"
         "time limit plus the grace (default 200 ms, at least 50) or stores more than\n"
         "--max-output bytes (default 16777216).\n"
         "\n"
         "THIS IS NO SANDBOX: the program runs with your rights and can read, change or\n"
         "delete anything you can. Run untrusted programs only inside an account or\n"
         "container made for that.\n"
         "\n"
         "Exit codes: 0 every test case recorded, 1 bad arguments or verseny.dat,\n"
         "2 no program, 3 a test case could not be run or recorded, 130 interrupted.\n";
}

std::optional<int64_t> ParseCount(std::string_view text) {
  int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

std::optional<Options> ParseOptions(int argc, char** argv) {
  Options o;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a == "--raw") {
      o.raw = true;
    } else if (a.starts_with("--grace-ms=")) {
      std::optional<int64_t> v = ParseCount(a.substr(11));
      if (!v || *v < kMinGraceMillis || *v > 3'600'000) return std::nullopt;
      o.graceMillis = *v;
    } else if (a.starts_with("--max-output=")) {
      std::optional<int64_t> v = ParseCount(a.substr(13));
      if (!v) return std::nullopt;
      o.maxOutput = *v;
    } else if (a.starts_with("--")) {
      return std::nullopt;
    } else {
      positional.emplace_back(a);
    }
  }
  if (positional.size() != 3) return std::nullopt;
  o.contestDir = positional[0];
  o.taskName = positional[1];
  o.contestantDir = positional[2];
  return o;
}

// Seconds with three decimals, from nanoseconds, by integer arithmetic.
std::string Seconds(int64_t nanos) {
  const int64_t millis = (nanos + 500'000) / 1'000'000;
  std::string frac = std::to_string(millis % 1000);
  return std::to_string(millis / 1000) + "." + std::string(3 - frac.size(), '0') + frac;
}

std::string Describe(const tools::RunOutcome& r) {
  switch (r.ending) {
    case RunEnding::kExited:
      return r.exitCode == 0 ? "exit code 0" : "failed: exit code " + std::to_string(r.exitCode);
    case RunEnding::kSignalled:
      return "crashed: " + std::string(strsignal(r.signal));
    case RunEnding::kTimedOut:
      return "killed at the time limit";
    case RunEnding::kOutputLimit:
      return "killed: output over the limit, cut";
    case RunEnding::kNotStarted:
      return "not run: " + r.startError;
    case RunEnding::kStoreFailed:
      return "output lost: " + r.storeError;
    case RunEnding::kInterrupted:
      return "interrupted";
  }
  return "";
}

struct TestFiles {
  std::string input;
  std::string output;
  std::string timeFile;
  std::string label;  // starts each line about the test case
};

// Runs one test case and records it. False when it could not be recorded.
bool RunAndRecord(const Options& o, const std::string& program, int64_t killAfterNanos,
                  const TestFiles& files) {
  const std::string& input = files.input;
  const std::string& output = files.output;
  const std::string& timeFile = files.timeFile;
  const std::string& label = files.label;

  const int inputFd = open(input.c_str(), O_RDONLY | O_CLOEXEC);
  if (inputFd < 0) {
    std::cout << label << "not run: cannot open " << input << ": " << std::strerror(errno) << "\n";
    return false;
  }
  tools::TempFile out;
  if (!tools::CreateTemp(output, out)) {
    std::cout << label << "not run: cannot create a file beside " << output << ": "
              << std::strerror(errno) << "\n";
    close(inputFd);
    return false;
  }
  tools::RunLimits limits{killAfterNanos, o.maxOutput, o.raw};
  const tools::RunOutcome r = tools::RunProgram(program, o.contestantDir, inputFd, out.fd, limits);
  close(inputFd);
  if (r.ending == RunEnding::kInterrupted || r.ending == RunEnding::kStoreFailed) {
    tools::DiscardTemp(out);
    std::cout << label << Describe(r) << "\n";
    return false;
  }
  const bool clean = r.ending == RunEnding::kExited && r.exitCode == 0;
  const int32_t ticks = tools::TicksFromNanos(r.elapsedNanos);
  const auto bytes = tools::TimeFileBytes(ticks, clean ? 0 : tools::kRunFailed);
  std::string error;
  // The output first: a time file never stands beside an output of another run.
  if (!tools::CommitTemp(out, error) ||
      !tools::WriteFileAtomically(timeFile, bytes.data(), bytes.size(), error)) {
    std::cout << label << "not recorded: " << error << "\n";
    return false;
  }
  std::cout << label << Describe(r) << ", " << Seconds(r.elapsedNanos) << " s = " << ticks
            << " ticks, " << r.storedBytes << " bytes of output\n";
  return true;
}

bool RunTest(const Options& o, const std::string& stem, const std::string& program,
             int64_t killAfterNanos, int32_t t) {
  const char suffix = tools::TestSuffix(t);
  const TestFiles files{
      o.contestDir + "/" + stem + ".be" + suffix, o.contestantDir + "/" + stem + ".ki" + suffix,
      o.contestantDir + "/" + stem + ".st" + suffix, stem + " test " + std::to_string(t) + ": "};
  if (RunAndRecord(o, program, killAfterNanos, files)) return true;
  // A time file left by an earlier run must not be graded as this run's: with
  // none, the checker reports the test case instead of judging old output.
  unlink(files.timeFile.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--help") {
    Usage(std::cout);
    return 0;
  }
  std::optional<Options> parsed = ParseOptions(argc, argv);
  if (!parsed) {
    Usage(std::cerr);
    return kExitUsage;
  }
  const Options& o = *parsed;
  tools::InstallStopHandlers();

  const std::string contestPath = o.contestDir + "/verseny.dat";
  int openErrno = 0;
  std::unique_ptr<tools::JuryReader> contestReader = tools::JuryReader::Open(contestPath, openErrno);
  if (!contestReader) {
    std::cerr << "runner: cannot open " << contestPath << "\n";
    return kExitUsage;
  }
  const tools::ContestFile contest = tools::ReadContestFile(*contestReader);
  if (contest.error) {
    std::cerr << "runner: " << contestPath << ": line " << contest.error->line << ": \""
              << contest.error->token << "\" is not a number\n";
    return kExitUsage;
  }
  if (std::optional<std::string> bad = tools::UnsafeStem(o.taskName)) {
    std::cerr << "runner: " << *bad << "\n";
    return kExitUsage;
  }
  const std::optional<tools::ContestEntry> entry = tools::FindTask(contest, o.taskName);
  if (!entry) {
    std::cerr << "runner: " << contestPath << " has no entry for " << o.taskName
              << (contest.sawLoneLf ? " (its lines end in LF alone; convert with unix2dos)" : "")
              << "\n";
    return kExitUsage;
  }
  if (std::optional<std::string> bad = tools::UnsafeStem(entry->name)) {
    std::cerr << "runner: " << contestPath << " line " << entry->firstLine << ": " << *bad << "\n";
    return kExitUsage;
  }
  const std::optional<int64_t> limitMicros = tools::TimeLimitMicros(entry->timeLimitToken);
  if (!limitMicros) {
    std::cerr << "runner: " << contestPath << ": the time limit of " << entry->name << " (\""
              << entry->timeLimitToken << "\") is not a number the checker reads\n";
    return kExitUsage;
  }
  if (entry->testCount < 1 || entry->testCount > tools::kMaxTests) {
    std::cerr << "runner: " << contestPath << ": " << entry->name << " has " << entry->testCount
              << " test cases; 1 to " << tools::kMaxTests << " can be run\n";
    return kExitUsage;
  }

  std::error_code ec;
  const std::string program = fs::absolute(o.contestantDir + "/" + entry->name + ".exe", ec);
  struct stat st {};
  if (ec || stat(program.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    std::cout << entry->name << ": no program " << program << "\n";
    return kExitNoProgram;
  }

  const int64_t killAfter = (*limitMicros + o.graceMillis * 1000) * 1000;
  bool allRecorded = true;
  for (int32_t t = 1; t <= entry->testCount; ++t) {
    if (!RunTest(o, entry->name, program, killAfter, t)) allRecorded = false;
    if (tools::stopRequested) return kExitInterrupted;
  }
  std::cout.flush();
  return allRecorded ? 0 : kExitTestFailed;
}
