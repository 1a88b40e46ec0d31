// runner: runs a contestant's program on every test case of one task and
// leaves, per test case, its output and its time file for the checker, and
// a line of the run record. The program runs in a box (see sandbox.h) unless
// --no-sandbox is given.
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/atomicfile.h"
#include "common/contestreader.h"
#include "common/runrecord.h"
#include "common/seconds.h"
#include "common/usage.h"
#include "harness/test_preparation.h"
#include "runner/boxprepare.h"
#include "runner/programrun.h"
#include "runner/runner_exit.h"
#include "runner/sandbox.h"
#include "runner/timefile.h"
#include "settings/task_settings.h"

namespace {

namespace fs = std::filesystem;
using tools::RunEnding;
using tools::RunStatus;

// The runner's table of exit codes (runner_exit.h), by the names used here.
constexpr int kExitUsage = tools::kRunnerUsage;
constexpr int kExitNoProgram = tools::kRunnerNoProgram;
constexpr int kExitTestFailed = tools::kRunnerNotRecorded;
constexpr int kExitNoSandbox = tools::kRunnerNoBox;
constexpr int kExitInterrupted = tools::kRunnerInterrupted;

// The grace lets a program that ends right at the limit finish (the checker
// then judges its time). At least 50 ms, so that a killed run, rounded to
// ticks of 1/18.2 s, always stays above the limit.
constexpr int64_t kDefaultGraceMillis = 200;
constexpr int64_t kMinGraceMillis = 50;
// The memory and output limits, their defaults and bounds, are the task
// settings' too: one home for both.
using settings::kDefaultMaxOutput;
using settings::kDefaultMemory;
using settings::kMiB;
constexpr int64_t kDefaultProcesses = 64;
constexpr int64_t kDefaultScratch = 64 * kMiB;
constexpr int64_t kDefaultOpenFiles = 64;

struct Options {
  bool raw = false;
  bool keepOutput = false;   // every run's output, as runners before the verdict rule
  bool emptyAnswer = false;  // an empty output of an OK run is an answer
  bool sandbox = true;
  int64_t graceMillis = kDefaultGraceMillis;
  int64_t maxOutput = kDefaultMaxOutput;
  std::optional<int64_t> cpuMillis;   // default: the task's time limit
  std::optional<int64_t> wallMillis;  // default: 2 x the CPU limit + 1 s
  int64_t memory = kDefaultMemory;
  int64_t processes = kDefaultProcesses;
  int64_t scratch = kDefaultScratch;
  int64_t openFiles = kDefaultOpenFiles;
  tools::CgroupChoice cgroups = tools::CgroupChoice::kAuto;
  std::string bwrap;
  std::string boxConfig;  // default: $GRADING_BOX_CONFIG, else /etc/grading/box.conf
  std::string stamp;
  std::string contestDir;
  std::string taskName;
  std::string contestantDir;
};

void Usage(std::ostream& out) {
  out << "usage: grading run [OPTIONS] CONTESTDIR TASK CONTESTANTDIR\n"
         "\n"
         "Runs CONTESTANTDIR/TASK.exe once per test case of TASK in CONTESTDIR/verseny.dat,\n"
         "with CONTESTDIR/TASK.be<s> as standard input, inside a box (bubblewrap, a user of\n"
         "its own, a control group): it sees no contest or contestant files, no network and\n"
         "no other process. Stores standard output as CONTESTANTDIR/TASK.ki<s> (each lone\n"
         "LF as CR LF unless --raw), the time file CONTESTANTDIR/TASK.st<s> (CPU time in\n"
         "ticks of 5/91 s) and one line per test case in the run record CONTESTANTDIR/TASK.run.\n"
         "\n"
         "Limits (a value may follow the option after \"=\" or as the next argument;\n"
         "BYTES may end in K, M or G):\n"
         "  --cpu-ms=N         CPU time of the program's process tree (default: the task's\n"
         "                     time limit); it is killed past the limit plus the grace\n"
         "  --grace-ms=N       (default 200, at least 50)\n"
         "  --wall-ms=N        wall-clock guard (default: 2 x the CPU limit + 1000)\n"
         "  --memory=BYTES     memory of the process tree (default 256M)\n"
         "  --processes=N      processes and threads (default 64)\n"
         "  --max-output=BYTES standard output stored (default 16M)\n"
         "  --scratch=BYTES    the box's working directory (default 64M)\n"
         "  --open-files=N     open files per process (default 64, at least 16)\n"
         "Other options:\n"
         "  --raw              store the output as written\n"
         "  --empty-output=answer  leave the empty output of a run that ended well (for a\n"
         "                     task whose answer may be empty; default missing: none)\n"
         "  --keep-output      leave every run's output, whatever its status or size (the\n"
         "                     old rule, to reproduce an old recording)\n"
         "  --stamp PATH       run `PATH - t` before test case t (a progress line)\n"
         "  --cgroups=WHICH    auto (default), v1, v2 or none: which control groups to use\n"
         "  --bwrap=PATH       the bwrap program (default /usr/bin/bwrap, else from PATH)\n"
         "  --box-config=FILE  the box users and lock directory (default $GRADING_BOX_CONFIG,\n"
         "                     else /etc/grading/box.conf where it exists)\n"
         "  --no-sandbox       run the program directly, as you, in CONTESTANTDIR, timed by\n"
         "                     the wall clock: NO isolation at all\n"
         "  --exit-codes       list the exit codes below, NAME CODE a line, and end\n"
         "\n";
  // The exit codes from their table, filled into lines of at most 80 bytes.
  std::string words;
  for (const tools::RunnerExitCode& e : tools::kRunnerExitCodes) {
    // Appended piece by piece: GCC 12 warns of a false overflow in the one expression.
    if (!words.empty()) words += ", ";
    words += std::to_string(e.code);
    words += ' ';
    words += e.meaning;
  }
  std::string text = "Exit codes:";
  std::size_t lineStart = 0;
  for (std::size_t at = 0; at < words.size();) {
    const std::size_t end = std::min(words.find(' ', at), words.size());
    const std::size_t width = text.size() - lineStart + 1 + (end - at);
    text += width > 80 ? "\n" : " ";
    if (width > 80) lineStart = text.size();
    text.append(words, at, end - at);
    at = end + 1;
  }
  out << text << ".\n";
}

// The table for the drivers: "NAME CODE" a line.
void ListExitCodes(std::ostream& out) {
  for (const tools::RunnerExitCode& e : tools::kRunnerExitCodes)
    out << e.name << " " << e.code << "\n";
}

std::optional<int64_t> ParseCount(std::string_view text) {
  int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

// The value of `--name=V` or `--name V`; advances i over a separate value.
std::optional<std::string> ValueOf(std::string_view name, int argc, char** argv, int& i) {
  std::string_view a = argv[i];
  if (a.size() > name.size() && a.starts_with(name) && a[name.size()] == '=')
    return std::string(a.substr(name.size() + 1));
  if (a == name && i + 1 < argc) return std::string(argv[++i]);
  return std::nullopt;
}

// The options that take a value, for the line on one given without it.
constexpr std::string_view kValued[] = {
    "--cpu-ms",     "--grace-ms",   "--wall-ms",     "--memory", "--processes",
    "--max-output", "--scratch",    "--open-files",  "--stamp",  "--cgroups",
    "--bwrap",      "--box-config", "--empty-output"};

// Nothing, with `why` saying what is wrong, on bad use.
std::optional<Options> ParseOptions(int argc, char** argv, bool& help, bool& listCodes,
                                    std::string& why) {
  Options o;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    auto bounded = [&](std::string_view name, int64_t low, int64_t high, auto parse,
                       int64_t& into) {
      std::optional<std::string> text = ValueOf(name, argc, argv, i);
      if (!text) return false;
      std::optional<int64_t> v = parse(*text);
      if (!v || *v < low || *v > high) throw std::invalid_argument(std::string(name));
      into = *v;
      return true;
    };
    int64_t n = 0;
    try {
      if (a == "--help" || a == "-h") {
        help = true;
        return std::nullopt;
      } else if (a == "--exit-codes") {
        listCodes = true;
        return std::nullopt;
      } else if (a == "--raw") {
        o.raw = true;
      } else if (a == "--keep-output") {
        o.keepOutput = true;
      } else if (std::optional<std::string> e = ValueOf("--empty-output", argc, argv, i)) {
        if (*e != "answer" && *e != "missing") {
          why = "--empty-output takes missing or answer";
          return std::nullopt;
        }
        o.emptyAnswer = *e == "answer";
      } else if (a == "--no-sandbox") {
        o.sandbox = false;
      } else if (bounded("--grace-ms", kMinGraceMillis, 3'600'000, ParseCount, o.graceMillis) ||
                 bounded("--max-output", 0, settings::kMaxOutput, settings::ParseBytes,
                         o.maxOutput) ||
                 bounded("--memory", settings::kMinMemory, settings::kMaxMemory,
                         settings::ParseBytes, o.memory) ||
                 bounded("--processes", 1, 100'000, ParseCount, o.processes) ||
                 bounded("--scratch", 4096, int64_t{1} << 40, settings::ParseBytes, o.scratch) ||
                 bounded("--open-files", tools::kMinOpenFiles, 1'000'000, ParseCount,
                         o.openFiles)) {
      } else if (bounded("--cpu-ms", 1, 1'000'000'000, ParseCount, n)) {
        o.cpuMillis = n;
      } else if (bounded("--wall-ms", 1, 1'000'000'000, ParseCount, n)) {
        o.wallMillis = n;
      } else if (std::optional<std::string> v = ValueOf("--cgroups", argc, argv, i)) {
        if (*v == "auto") {
          o.cgroups = tools::CgroupChoice::kAuto;
        } else if (*v == "v1") {
          o.cgroups = tools::CgroupChoice::kV1;
        } else if (*v == "v2") {
          o.cgroups = tools::CgroupChoice::kV2;
        } else if (*v == "none") {
          o.cgroups = tools::CgroupChoice::kNone;
        } else {
          why = "--cgroups takes auto, v1, v2 or none";
          return std::nullopt;
        }
      } else if (std::optional<std::string> b = ValueOf("--bwrap", argc, argv, i)) {
        o.bwrap = *b;
      } else if (std::optional<std::string> c = ValueOf("--box-config", argc, argv, i)) {
        if (c->empty()) {
          why = "--box-config needs a file name";
          return std::nullopt;
        }
        o.boxConfig = *c;
      } else if (std::optional<std::string> s = ValueOf("--stamp", argc, argv, i)) {
        o.stamp = *s;
      } else if (a.starts_with("-")) {
        const bool valued =
            std::find(std::begin(kValued), std::end(kValued), a) != std::end(kValued);
        why = valued ? std::string(a) + " needs a value" : "no such option " + std::string(a);
        return std::nullopt;
      } else {
        positional.emplace_back(a);
      }
    } catch (const std::invalid_argument& bad) {
      why = std::string(bad.what()) + " has a value out of its range or not a number";
      return std::nullopt;
    }
  }
  if (positional.size() != 3) {
    constexpr std::string_view kOperands[] = {"CONTESTDIR", "TASK", "CONTESTANTDIR"};
    why = positional.size() < 3 ? "no " + std::string(kOperands[positional.size()]) + " given"
                                : "one CONTESTDIR, TASK and CONTESTANTDIR only";
    return std::nullopt;
  }
  o.contestDir = positional[0];
  o.taskName = positional[1];
  o.contestantDir = positional[2];
  return o;
}

RunStatus StatusOf(const tools::RunOutcome& r) {
  switch (r.ending) {
    case RunEnding::kExited:
      return r.exitCode == 0 ? RunStatus::kOk : RunStatus::kRuntimeError;
    case RunEnding::kSignalled:
      return RunStatus::kSignalled;
    case RunEnding::kTimedOut:
      return RunStatus::kTimedOut;
    case RunEnding::kOutputLimit:
      return RunStatus::kOutputLimit;
    case RunEnding::kMemoryLimit:
      return RunStatus::kMemoryLimit;
    case RunEnding::kNotStarted:
      return RunStatus::kRuntimeError;
    case RunEnding::kStoreFailed:
    case RunEnding::kBoxFailed:
    case RunEnding::kInterrupted:
      return RunStatus::kRunnerFailure;
  }
  return RunStatus::kRunnerFailure;
}

std::string Describe(const tools::RunOutcome& r, const Options& o) {
  switch (r.ending) {
    case RunEnding::kExited:
      return r.exitCode == 0 ? "" : "exit code " + std::to_string(r.exitCode);
    case RunEnding::kSignalled:
      return std::string("ended by signal ") + std::to_string(r.signal) + " (" +
             strsignal(r.signal) + ")";
    case RunEnding::kTimedOut:
      return r.byWallGuard ? "killed at the wall-clock guard" : "killed at the time limit";
    case RunEnding::kOutputLimit:
      if (r.outputStopped)
        return "killed: output over " + std::to_string(o.maxOutput) + " bytes, cut";
      return "output over " + std::to_string(o.maxOutput) + " bytes" +
             (r.overOnlyConverted ? " once LF became CR LF" : "") +
             ", cut (the program ended by itself)";
    case RunEnding::kMemoryLimit:
      return "killed: memory over " + std::to_string(o.memory) + " bytes";
    case RunEnding::kNotStarted:
      return "not run: " + r.startError;
    case RunEnding::kStoreFailed:
      return "output lost: " + r.storeError;
    case RunEnding::kBoxFailed:
      return r.startError;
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

// What the runner knows for every test case.
struct RunPlan {
  std::string program;
  int64_t cpuLimitNanos = 0;   // the limit itself
  int64_t killAfterNanos = 0;  // the limit plus the grace
  int64_t wallNanos = 0;
  textio::Real6 taskLimit;             // the time limit of verseny.dat, as the checker holds it
  std::optional<tools::BoxSetup> box;  // none: --no-sandbox
};

// Test case t's box: the plan's, in control groups of its own.
tools::BoxSetup BoxOfTest(const RunPlan& plan, int32_t t) {
  tools::BoxSetup box = *plan.box;
  box.groupName += "-" + std::to_string(t);
  return box;
}

// The next test case's box, made ready while the one before it runs.
struct BoxAhead {
  std::unique_ptr<tools::ReadyBox> box;
  int32_t test = 0;  // the test case it is for; 0: none
};

// The raw output, converted and cut at the limit, into `out`. False on a
// read or write error (`error` set); `stored` and `cut` say what was kept.
bool StoreOutput(int raw, int out, const Options& o, int64_t& stored, bool& cut,
                 std::string& error) {
  if (lseek(raw, 0, SEEK_SET) != 0) {
    error = std::string("cannot read back the output: ") + std::strerror(errno);
    return false;
  }
  tools::LineEndConverter converter;
  std::string converted;
  char chunk[64 * 1024];
  stored = 0;
  cut = false;
  for (;;) {
    const ssize_t n = read(raw, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::string("cannot read back the output: ") + std::strerror(errno);
      return false;
    }
    if (n == 0) return true;
    converted.clear();
    if (o.raw) {
      converted.assign(chunk, static_cast<std::size_t>(n));
    } else {
      tools::ConvertLineEnds(converter, chunk, static_cast<std::size_t>(n), converted);
    }
    std::size_t take = converted.size();
    if (static_cast<int64_t>(take) > o.maxOutput - stored) {
      take = static_cast<std::size_t>(o.maxOutput - stored);
      cut = true;
    }
    for (std::size_t at = 0; at < take;) {
      const ssize_t w = write(out, converted.data() + at, take - at);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        error = w < 0 ? std::strerror(errno) : "the disk took no more bytes";
        return false;
      }
      at += static_cast<std::size_t>(w);
    }
    stored += static_cast<int64_t>(take);
    if (cut) return true;
  }
}

// The first kStderrKeptBytes of a file of standard error, and its size.
void ReadBackStderr(int fd, tools::RunOutcome& r) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return;
  r.stderrBytes = st.st_size;
  r.stderrText.resize(
      static_cast<std::size_t>(std::min<int64_t>(st.st_size, tools::kStderrKeptBytes)));
  std::size_t got = 0;
  while (got < r.stderrText.size()) {
    const ssize_t n =
        pread(fd, r.stderrText.data() + got, r.stderrText.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  r.stderrText.resize(got);
}

tools::RunOutcome RunOnce(const Options& o, const RunPlan& plan, int32_t t, int inputFd, int outFd,
                          BoxAhead& ahead, const std::function<void()>& readyNext) {
  if (!plan.box) {
    tools::RunLimits limits{plan.killAfterNanos, o.maxOutput, o.raw};
    const int errorFd = tools::PrivateFile();
    if (errorFd < 0) {
      tools::RunOutcome r;
      r.ending = RunEnding::kBoxFailed;
      r.startError = std::string("cannot make a file for standard error: ") + std::strerror(errno);
      return r;
    }
    tools::RunOutcome r =
        tools::RunProgram(plan.program, o.contestantDir, inputFd, outFd, errorFd, limits);
    ReadBackStderr(errorFd, r);
    close(errorFd);
    return r;
  }
  tools::RunOutcome r;
  const int raw = tools::PrivateFile();
  if (raw < 0) {
    r.ending = RunEnding::kBoxFailed;
    r.startError = std::string("cannot make a file for the output: ") + std::strerror(errno);
    return r;
  }
  std::unique_ptr<tools::ReadyBox> box = ahead.test == t ? std::move(ahead.box) : nullptr;
  ahead = BoxAhead{};
  if (!box) box = std::make_unique<tools::ReadyBox>(BoxOfTest(plan, t), inputFd);
  r = box->Run(raw, readyNext);
  if (r.ending != RunEnding::kBoxFailed && r.ending != RunEnding::kInterrupted) {
    bool cut = false;
    if (!StoreOutput(raw, outFd, o, r.storedBytes, cut, r.storeError)) {
      r.ending = RunEnding::kStoreFailed;
    } else if (cut) {
      r.overOnlyConverted = r.ending != RunEnding::kOutputLimit;
      r.ending = RunEnding::kOutputLimit;
    }
  }
  close(raw);
  return r;
}

// Whether the run leaves its output for the checker: only one that ended
// well, and wrote something (or the task takes an empty answer). Any other
// is judged by how it ended, not by what it printed first.
bool LeavesOutput(const Options& o, const tools::RunRecordLine& line) {
  if (o.keepOutput) return true;
  return line.status == RunStatus::kOk && (line.outputBytes > 0 || o.emptyAnswer);
}

// Runs one test case and records it, its standard error into `stderrLine`,
// its files left to `durable`; `readyNext` is called while its program
// runs. False when it could not be recorded.
bool RunAndRecord(const Options& o, const RunPlan& plan, const TestFiles& files,
                  tools::RunRecordLine& line, tools::StderrLine& stderrLine,
                  tools::PendingSync& durable, BoxAhead& ahead,
                  const std::function<void()>& readyNext) {
  const int inputFd = open(files.input.c_str(), O_RDONLY | O_CLOEXEC);
  if (inputFd < 0) {
    line.message = "not run: cannot open " + files.input + ": " + std::strerror(errno);
    return false;
  }
  tools::TempFile out;
  if (!tools::CreateTemp(files.output, out)) {
    line.message =
        "not run: cannot create a file beside " + files.output + ": " + std::strerror(errno);
    close(inputFd);
    return false;
  }
  const tools::RunOutcome r = RunOnce(o, plan, line.test, inputFd, out.fd, ahead, readyNext);
  close(inputFd);
  stderrLine.bytes = r.stderrBytes;
  stderrLine.text = r.stderrText;
  line.message = Describe(r, o);
  line.wallNanos = r.elapsedNanos;
  line.cpuNanos = r.cpuNanos;
  if (r.peakBytes) line.maxRssKiB = (*r.peakBytes + 1023) / 1024;
  line.status = StatusOf(r);
  if (line.status == RunStatus::kRunnerFailure) {
    tools::DiscardTemp(out);
    line.cpuNanos.reset();
    line.maxRssKiB.reset();
    line.outputFile = false;
    return false;
  }
  if (r.ending == RunEnding::kExited) line.exitCode = r.exitCode;
  if (r.ending == RunEnding::kSignalled) line.signal = r.signal;
  line.outputBytes = r.storedBytes;
  // In the box the verdict is CPU time, whatever the load; without it, the
  // wall clock as ever. A killed run never records less than the limit
  // plus the grace, so the checker reports it as too slow.
  int64_t measured = plan.box ? r.cpuNanos.value_or(r.elapsedNanos) : r.elapsedNanos;
  if (r.ending == RunEnding::kTimedOut) measured = std::max(measured, plan.killAfterNanos);
  const int32_t ticks = tools::TicksFromNanos(measured);
  line.ticks = ticks;
  line.runFlag = line.status == RunStatus::kOk ? 0 : tools::kRunFailed;
  // The record says what the grade will: a run that ended well but took
  // more than the task's limit (inside the grace, or under a larger
  // --cpu-ms) is TO, judged by the checker's own rule. Its time file keeps
  // RunFlag 0, so the checker shows the time it took.
  if (line.status == RunStatus::kOk) {
    const harness::TimeJudgement j = harness::JudgeTicks(ticks, plan.taskLimit);
    if (!j.within) {
      line.status = RunStatus::kTimedOut;
      line.message =
          "ended by itself over the task's time limit (" + std::to_string(ticks) + " ticks)";
    }
  }
  const auto bytes = tools::TimeFileBytes(ticks, line.runFlag);
  std::string error;
  line.outputFile = LeavesOutput(o, line);
  if (!line.outputFile) {
    tools::DiscardTemp(out);
    // An earlier run's output would be graded as this one's.
    if (unlink(files.output.c_str()) != 0 && errno != ENOENT)
      error = "cannot remove " + files.output + ": " + std::strerror(errno);
  }
  // The output first: a time file never stands beside an output of another run.
  if (!error.empty() || (line.outputFile && !tools::CommitTemp(out, durable, error)) ||
      !tools::WriteFileAtomically(files.timeFile, bytes.data(), bytes.size(), durable, error)) {
    line.status = RunStatus::kRunnerFailure;
    line.message = "not recorded: " + error;
    line.ticks.reset();
    return false;
  }
  return true;
}

void RunStamp(const std::string& stamp, int32_t t) {
  std::cout.flush();
  const pid_t pid = fork();
  if (pid < 0) return;
  if (pid == 0) {
    signal(SIGPIPE, SIG_DFL);
    const std::string test = std::to_string(t);
    char* argv[] = {const_cast<char*>(stamp.c_str()), const_cast<char*>("-"),
                    const_cast<char*>(test.c_str()), nullptr};
    execv(stamp.c_str(), argv);
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    std::cerr << "runner: " << stamp << " - " << t << " failed\n";
}

// `code`, once all the call wrote is on disk; a call whose files may be
// lost never says it recorded them.
int MadeDurable(tools::PendingSync& durable, int code) {
  std::string error;
  if (durable.SyncAll(error)) return code;
  std::cerr << "runner: " << error << "\n";
  return code == tools::kRunnerRecorded ? kExitTestFailed : code;
}

std::string Progress(const tools::RunRecordLine& l) {
  std::string s = std::string(tools::StatusCode(l.status));
  if (!l.message.empty()) s += ", " + l.message;
  if (l.ticks) {
    s += ", ";
    if (l.sandboxed && l.cpuNanos) s += "CPU " + tools::SecondsText(*l.cpuNanos) + " s, ";
    s += "wall " + tools::SecondsText(l.wallNanos.value_or(0)) +
         " s = " + std::to_string(*l.ticks) + " ticks, " + std::to_string(l.outputBytes) +
         " bytes of output";
    if (!l.outputFile) s += ", none left for the checker";
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  bool help = false;
  bool listCodes = false;
  std::string why;
  std::optional<Options> parsed = ParseOptions(argc, argv, help, listCodes, why);
  if (listCodes) {
    ListExitCodes(std::cout);
    return 0;
  }
  if (help) {
    Usage(std::cout);
    return 0;
  }
  if (!parsed) {
    tools::PrintBadUse("grading run", why);
    return kExitUsage;
  }
  Options& o = *parsed;
  // The machine's box users and lock directory: a file it cannot use is bad use.
  tools::BoxConfig boxConfig;
  if (o.sandbox) {
    std::string error;
    std::optional<tools::BoxConfig> loaded = tools::LoadBoxConfig(o.boxConfig, error);
    if (!loaded) {
      std::cerr << "runner: " << error << "\n";
      return kExitUsage;
    }
    boxConfig = *loaded;
  }
  tools::InstallStopHandlers();

  const std::string contestPath = o.contestDir + "/verseny.dat";
  int openErrno = 0;
  std::unique_ptr<tools::JuryReader> contestReader =
      tools::JuryReader::Open(contestPath, openErrno);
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

  const std::string recordPath = o.contestantDir + "/" + entry->name + ".run";
  const std::string stderrPath =
      o.contestantDir + "/" + entry->name + std::string(tools::kStderrExtension);
  std::error_code ec;
  RunPlan plan;
  plan.program = fs::absolute(o.contestantDir + "/" + entry->name + ".exe", ec);
  struct stat st {};
  if (ec || stat(plan.program.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    std::cout << entry->name << ": no program " << plan.program << "\n";
    // An earlier run's record would pass for this run's.
    unlink(recordPath.c_str());
    unlink(stderrPath.c_str());
    return kExitNoProgram;
  }

  plan.cpuLimitNanos = o.cpuMillis ? *o.cpuMillis * 1'000'000 : *limitMicros * 1000;
  // TimeLimitMicros has taken it, so the checker reads it too.
  plan.taskLimit = tools::TimeLimitReal6(entry->timeLimitToken).value_or(textio::Real6{});
  plan.killAfterNanos = plan.cpuLimitNanos + o.graceMillis * 1'000'000;
  plan.wallNanos =
      o.wallMillis ? *o.wallMillis * 1'000'000 : 2 * plan.cpuLimitNanos + 1'000'000'000;

  tools::BoxLease lease;
  if (o.sandbox) {
    tools::BoxSetup box;
    box.program = plan.program;
    box.name = entry->name + ".exe";
    if (std::optional<tools::BoxUnready> unready =
            tools::PrepareBox("runner", o.bwrap, boxConfig, o.cgroups, lease, box)) {
      if (unready->noLease) {
        std::cerr << "runner: cannot take a box: " << unready->why << "\n";
      } else {
        std::cerr << "runner: cannot set up the sandbox: " << unready->why
                  << ".\nRun as root with bubblewrap installed (or where unprivileged user "
                     "namespaces are allowed), or pass --no-sandbox to run the program "
                     "unisolated with your rights.\n";
      }
      return kExitNoSandbox;
    }
    box.limits.cpuNanos = plan.killAfterNanos;
    box.limits.wallNanos = plan.wallNanos;
    box.limits.memoryBytes = o.memory;
    box.limits.processes = o.processes;
    box.limits.scratchBytes = o.scratch;
    box.limits.openFiles = o.openFiles;
    box.limits.outputBytes = o.maxOutput;
    box.groupName = "grading-box" + std::to_string(std::max(lease.number(), 0)) + "-" +
                    std::to_string(getpid());
    // Whatever the box leaves without a parent comes back here to be reaped.
    prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
    plan.box = box;
  } else {
    std::cerr << "runner: --no-sandbox: the program runs with your rights in " << o.contestantDir
              << " and can read, change or delete anything you can; "
                 "timed by the wall clock\n";
  }

  std::string record;
  std::string stderrRecord;
  bool allRecorded = true;
  // One fsync each would cost a journal commit per file and test case.
  tools::PendingSync durable;
  auto inputOf = [&](int32_t t) {
    return o.contestDir + "/" + entry->name + ".be" + tools::TestSuffix(t);
  };
  BoxAhead ahead;
  for (int32_t t = 1; t <= entry->testCount; ++t) {
    if (!o.stamp.empty()) RunStamp(o.stamp, t);
    const char suffix = tools::TestSuffix(t);
    const TestFiles files{inputOf(t), o.contestantDir + "/" + entry->name + ".ki" + suffix,
                          o.contestantDir + "/" + entry->name + ".st" + suffix,
                          entry->name + " test " + std::to_string(t) + ": "};
    std::function<void()> readyNext;
    // Only where the box enters control groups, whose wait this is for;
    // without them (not root) a box waiting as the caller would count
    // against the running box's RLIMIT_NPROC.
    if (plan.box && plan.box->cgroups.any() && t < entry->testCount) {
      readyNext = [&, next = t + 1] {
        const int fd = open(inputOf(next).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return;  // its own run says why
        ahead.box = std::make_unique<tools::ReadyBox>(BoxOfTest(plan, next), fd);
        ahead.test = next;
        close(fd);
      };
    }
    tools::RunRecordLine line;
    line.test = t;
    line.suffix = suffix;
    line.sandboxed = plan.box.has_value();
    line.cpuLimitNanos = plan.cpuLimitNanos;
    // Without the box nothing limits the memory.
    if (plan.box) line.memoryLimitBytes = o.memory;
    line.outputLimitBytes = o.maxOutput;
    tools::StderrLine stderrLine;
    stderrLine.test = t;
    const bool recorded = RunAndRecord(o, plan, files, line, stderrLine, durable, ahead, readyNext);
    if (!recorded) {
      // A time file left by an earlier run must not be graded as this run's: with
      // none, the checker reports the test case instead of judging old output.
      unlink(files.timeFile.c_str());
      allRecorded = false;
      std::cerr << "runner: " << files.label << line.message << "\n";
    }
    std::cout << files.label << Progress(line) << "\n";
    record += tools::FormatRecordLine(line);
    stderrRecord += tools::FormatStderrLine(stderrLine);
    std::string error;
    if (!tools::WriteFileAtomically(recordPath, record.data(), record.size(), durable, error) ||
        !tools::WriteFileAtomically(stderrPath, stderrRecord.data(), stderrRecord.size(), durable,
                                    error)) {
      std::cerr << "runner: " << error << "\n";
      allRecorded = false;
    }
    if (tools::stopRequested) return MadeDurable(durable, kExitInterrupted);
  }
  std::cout.flush();
  return MadeDurable(durable, allRecorded ? tools::kRunnerRecorded : kExitTestFailed);
}
