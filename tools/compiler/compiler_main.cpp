// compiler: builds a contestant's programs from the sources handed in, each
// compiler run in the runner's box, and leaves beside each program its
// compile record TASK.compile (common/compilerecord.h).
#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/atomicfile.h"
#include "common/compilerecord.h"
#include "common/contestreader.h"
#include "common/runrecord.h"
#include "common/usage.h"
#include "compiler/compiler_exit.h"
#include "compiler/languages.h"
#include "runner/boxconfig.h"
#include "runner/boxprepare.h"
#include "runner/programrun.h"
#include "runner/sandbox.h"
#include "settings/task_settings.h"

namespace {

namespace fs = std::filesystem;
using tools::CompileStatus;

constexpr int64_t kMiB = settings::kMiB;
// A compiler's run is short and few at a time: room for C++ templates,
// none for a bomb.
constexpr int64_t kDefaultCpuMillis = 30'000;
// Twice the CPU limit, so a single busy thread normally meets the CPU limit first, and this guard
// catches a compiler that waits without using CPU time.
constexpr int64_t kDefaultWallMillis = 60'000;
constexpr int64_t kDefaultMemory = 1024 * kMiB;
constexpr int64_t kDefaultProcesses = 64;
constexpr int64_t kDefaultMaxProgram = 64 * kMiB;
constexpr int64_t kDefaultMaxLog = 64 * 1024;
// Escaped, a log of this many bytes still fits a record the readers take.
constexpr int64_t kMaxLog = 512 * 1024;
constexpr int64_t kDefaultScratch = 256 * kMiB;
// The one limit of a compiler run set here that has no option; Ready() puts it into the box setup.
constexpr int64_t kOpenFiles = 256;

// Inside the box: the source read-only, the program written to the scratch.
constexpr std::string_view kBoxSourceDir = "/src/";
constexpr std::string_view kBoxProgramDir = "/box/";

// The command line after parsing, with the defaults for whatever was not given. An empty
// `languages` sends main to the contest's settings and then to the installed table.
// `contestantDir` is empty only with --list-languages, which ends before the directory is read.
struct Options {
  std::string languages;
  int64_t cpuMillis = kDefaultCpuMillis;
  int64_t wallMillis = kDefaultWallMillis;
  int64_t memory = kDefaultMemory;
  int64_t processes = kDefaultProcesses;
  int64_t maxProgram = kDefaultMaxProgram;
  int64_t maxLog = kDefaultMaxLog;
  int64_t scratch = kDefaultScratch;
  bool force = false;
  bool listLanguages = false;
  tools::CgroupChoice cgroups = tools::CgroupChoice::kAuto;
  std::string bwrap;
  std::string boxConfig;
  std::string contestDir;
  std::string contestantDir;
};

// The defaults in this text are written by hand, so a change to a kDefault constant or to kMaxLog
// needs the same change here. The exit codes are taken from the table, so they agree with
// --exit-codes.
void Usage(std::ostream& out) {
  out << "usage: grading compile [OPTIONS] CONTESTDIR CONTESTANTDIR\n"
         "       grading compile [--languages FILE] --list-languages CONTESTDIR\n"
         "\n"
         "For every task of CONTESTDIR/verseny.dat, builds CONTESTANTDIR/TASK.exe from the\n"
         "source TASK.EXT whose extension is in the language table, when TASK.exe is missing\n"
         "or older than the source. The compiler runs in the runner's box: a user of its own,\n"
         "a read-only /usr, the source read-only, a scratch directory, no network, no contest\n"
         "or contestant files. Each build leaves its record in CONTESTANTDIR/TASK.compile; one\n"
         "that fails leaves no TASK.exe. Two sources of one task are refused; a TASK.exe\n"
         "without a source is left as it is.\n"
         "\n"
         "  --languages FILE   the language table (default: grading.yaml's languages:,\n"
         "                     else the installed languages.yaml)\n"
         "  --force            build even where TASK.exe is newer than its source\n"
         "  --list-languages   show the language table the contest would use, and end\n"
         "Limits of each compiler run (a value after \"=\" or as the next argument;\n"
         "BYTES may end in K, M or G):\n"
         "  --cpu-ms=N         CPU time of the compiler's processes (default 30000)\n"
         "  --wall-ms=N        wall-clock guard (default 60000)\n"
         "  --memory=BYTES     memory of its processes and its files (default 1G)\n"
         "  --processes=N      processes and threads (default 64)\n"
         "  --max-program=BYTES the program, and each file the compiler writes (default 64M)\n"
         "  --max-log=BYTES    the log kept of what it says (default 64K, at most 512K; the\n"
         "                     rest is dropped)\n"
         "  --scratch=BYTES    its scratch directory (default 256M)\n"
         "Box options, as the runner's: --cgroups=auto|v1|v2|none, --bwrap=PATH,\n"
         "--box-config=FILE.\n"
         "  --exit-codes       list the exit codes, NAME CODE a line, and end\n"
         "\n"
         "Exit codes:";
  // The first entry follows the heading after a space, the others after a comma: "Exit codes: 0
  // every source built or up to date, 1 a source did not build, ...".
  for (const tools::CompilerExitCode& e : tools::kCompilerExitCodes)
    out << (e.code == tools::kCompilerBuilt ? " " : ", ") << e.code << " " << e.meaning;
  out << ".\n";
}

// The whole text must be one number. "10x" stops before the end, "" and "+5" are no number to
// from_chars, and a value past int64_t sets the error code; each gives nothing, as does a negative
// number.
std::optional<int64_t> Count(std::string_view text) {
  int64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v < 0) return std::nullopt;
  return v;
}

// Nothing, with `why` set, on bad use.
std::optional<Options> Parse(int argc, char** argv, bool& help, bool& codes, std::string& why) {
  // Arguments are taken left to right, and the first fault, --help or --exit-codes ends the
  // reading. Those two also return nothing, so the caller must look at `codes` and `help` before
  // it takes an empty result for bad use.
  Options o;
  std::vector<std::string> operands;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string name = arg;
    std::optional<std::string> value;
    // Only the first "=" splits, so "--bwrap=/a=b" has the value "/a=b". An operand with "=" in
    // it, such as a directory "x=y", stays whole.
    if (const std::size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    }
    // Without "=" this moves `i` on to the next argument, so it may be called only once for an
    // option. The next argument is taken whatever it looks like: after "--bwrap", a "--force" is
    // the path.
    auto take = [&]() -> std::optional<std::string> {
      if (value) return value;
      if (i + 1 < argc) return std::string(argv[++i]);
      why = name + " needs a value";
      return std::nullopt;
    };
    // Built anew for each argument, with pointers into `o`, so a matching option is checked and
    // stored by the same few lines. Both bounds are allowed values; a log limit of 0 keeps no log.
    struct Bounded {
      const char* name;
      int64_t* into;
      int64_t low, high;
      bool bytes;
    } bounded[] = {
        {"--cpu-ms", &o.cpuMillis, 1, 100'000'000, false},
        {"--wall-ms", &o.wallMillis, 1, 100'000'000, false},
        {"--memory", &o.memory, settings::kMinMemory, settings::kMaxMemory, true},
        {"--processes", &o.processes, 1, 100'000, false},
        {"--max-program", &o.maxProgram, 1, int64_t{1} << 40, true},
        {"--max-log", &o.maxLog, 0, kMaxLog, true},
        {"--scratch", &o.scratch, 4096, int64_t{1} << 40, true},
    };
    if (arg == "--help" || arg == "-h") {
      help = true;
      return std::nullopt;
    }
    if (arg == "--exit-codes") {
      codes = true;
      return std::nullopt;
    }
    // The options without a value compare the whole argument, not `name`, so "--force=1" does not
    // match here and ends as an unknown option.
    if (arg == "--force") {
      o.force = true;
      continue;
    }
    if (arg == "--list-languages") {
      o.listLanguages = true;
      continue;
    }
    // All that follows is an operand, even with a leading dash, so a directory named "-x" can be
    // given.
    if (arg == "--") {
      operands.insert(operands.end(), argv + i + 1, argv + argc);
      break;
    }
    const auto limit = std::find_if(std::begin(bounded), std::end(bounded),
                                    [&](const Bounded& b) { return name == b.name; });
    if (limit != std::end(bounded)) {
      std::optional<std::string> text = take();
      if (!text) return std::nullopt;
      std::optional<int64_t> v = limit->bytes ? settings::ParseBytes(*text) : Count(*text);
      if (!v || *v < limit->low || *v > limit->high) {
        why = name + " has a value out of its range or not a number";
        return std::nullopt;
      }
      *limit->into = *v;
      continue;
    }
    if (name == "--languages" || name == "--bwrap" || name == "--box-config" ||
        name == "--cgroups") {
      std::optional<std::string> text = take();
      if (!text) return std::nullopt;
      // "--languages=" reaches this point with an empty value. It is refused because an empty
      // string in Options means that the option was not given.
      if (text->empty()) {
        why = name + " needs a value";
        return std::nullopt;
      }
      if (name == "--languages") o.languages = *text;
      if (name == "--bwrap") o.bwrap = *text;
      if (name == "--box-config") o.boxConfig = *text;
      if (name == "--cgroups") {
        constexpr std::pair<std::string_view, tools::CgroupChoice> kChoices[] = {
            {"auto", tools::CgroupChoice::kAuto},
            {"v1", tools::CgroupChoice::kV1},
            {"v2", tools::CgroupChoice::kV2},
            {"none", tools::CgroupChoice::kNone}};
        const auto c = std::find_if(std::begin(kChoices), std::end(kChoices),
                                    [&](const auto& k) { return *text == k.first; });
        if (c == std::end(kChoices)) {
          why = "--cgroups takes auto, v1, v2 or none";
          return std::nullopt;
        }
        o.cgroups = c->second;
      }
      continue;
    }
    // A lone "-" is let through as an operand.
    if (arg.starts_with("-") && arg != "-") {
      why = "no such option " + arg;
      return std::nullopt;
    }
    operands.push_back(arg);
  }
  // The contestant's directory is filled in as an empty string, so one check of two operands
  // serves both modes: "--list-languages DIR" becomes {DIR, ""}. A second directory that was
  // really typed is not empty and is refused below.
  if (o.listLanguages && operands.size() == 1) operands.emplace_back();
  if (operands.size() != 2 || (o.listLanguages && !operands[1].empty())) {
    if (o.listLanguages) {
      why = operands.empty() ? "no CONTESTDIR given" : "--list-languages takes CONTESTDIR alone";
      return std::nullopt;
    }
    why = operands.empty()       ? "no CONTESTDIR given"
          : operands.size() == 1 ? "no CONTESTANTDIR given"
                                 : "one CONTESTDIR and one CONTESTANTDIR only";
    return std::nullopt;
  }
  o.contestDir = operands[0];
  o.contestantDir = operands[1];
  return o;
}

// The names in a directory, read once.
std::optional<std::vector<std::string>> DirectoryNames(const std::string& dir) {
  // On failure errno is left as opendir set it, for the caller's message. The list also holds "."
  // and "..", which the caller's match on task names passes over.
  DIR* d = opendir(dir.c_str());
  if (!d) return std::nullopt;
  std::vector<std::string> names;
  while (dirent* e = readdir(d)) names.emplace_back(e->d_name);
  closedir(d);
  // readdir gives no fixed order. Sorting makes the order of a task's sources, and so the text of
  // a refusal, the same on every run.
  std::sort(names.begin(), names.end());
  return names;
}

// At most `max` + 1 bytes of `fd` from its start.
bool ReadBack(int fd, int64_t max, std::string& into) {
  // Rewinds first, since the descriptor may stand at the end of what was written; one that cannot
  // seek, such as a pipe, fails here. The one byte past `max` tells the caller that the file was
  // longer. With max 65536 and a file of 100000 bytes, the first read adds 65536 and the second
  // only 1, giving 65537.
  into.clear();
  if (lseek(fd, 0, SEEK_SET) != 0) return false;
  char chunk[64 * 1024];
  while (static_cast<int64_t>(into.size()) <= max) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    into.append(chunk, static_cast<std::size_t>(
                           std::min<int64_t>(n, max + 1 - static_cast<int64_t>(into.size()))));
  }
  return true;
}

// A script language's program: the source with its interpreter line, which
// takes the place of a "#!" line of the source's own.
std::string ScriptProgram(const std::string& interpreter, const std::string& source) {
  // Works on a copy, so the contestant's source is not changed. "#!/bin/x\nprint(1)\n" with the
  // interpreter /usr/bin/y becomes "#!/usr/bin/y\nprint(1)\n". A source that is one "#!" line
  // without a line end leaves an empty body.
  std::string body = source;
  if (body.starts_with("#!")) {
    const std::size_t nl = body.find('\n');
    body.erase(0, nl == std::string::npos ? body.size() : nl + 1);
  }
  return "#!" + interpreter + "\n" + body;
}

// A file the libc of the box says a file size limit stopped: the compiler
// ends with an error of its own, naming the limit (a process killed by
// SIGXFSZ, or a write that failed with EFBIG).
bool SaysFileSizeLimit(const std::string& log) {
  // Both texts come from this process's own libc, so the match needs the box's programs to word
  // them the same way. Only the kept part of the log is searched: with a log limit of 0 the answer
  // is always false, and the build counts as a compile error.
  return log.find(strsignal(SIGXFSZ)) != std::string::npos ||
         log.find(std::strerror(EFBIG)) != std::string::npos;
}

// The state of one whole run over the contest's tasks. The options and the language table are held
// by reference and must outlive it. main fills the members by position, so their order here
// matters. `box` is the prepared pattern that each build copies, and `exitCode` gathers the worst
// result so far.
struct Compiler {
  const Options& o;
  const tools::LanguageTable& table;
  tools::BoxSetup box;  // prepared once, on the first source
  bool boxReady = false;
  tools::BoxLease lease;
  tools::BoxConfig boxConfig;
  int exitCode = tools::kCompilerBuilt;

  // Results 1, 3, 1 in turn leave 3: a failure replaces anything, while a source that did not
  // build replaces only success. kCompilerNoBox does not come through here, since it ends the run.
  void Worse(int code) {
    // XX outranks a source that did not build.
    if (code == tools::kCompilerFailed || exitCode == tools::kCompilerBuilt) exitCode = code;
  }

  std::string Path(const std::string& name) const { return o.contestantDir + "/" + name; }

  // Leaves the record, and for a failure no program: the checker then
  // records the missing program as its rules say.
  void Finish(const std::string& task, tools::CompileRecord& r, const std::string* program) {
    // The order matters: the program is stored first, then on any failure an old program is
    // removed, and only then is the record formed, so that it tells how the storing and removing
    // went. `r` is changed on the way when one of these steps fails.
    const std::string exe = Path(task + ".exe");
    std::string error;
    if (program) {
      tools::TempFile out;
      // The bytes go to a temporary file that is committed only when complete, so a failed write
      // never leaves part of a program under the final name. Once the file is made, each path must
      // commit or discard it.
      if (!tools::CreateTemp(exe, out)) {
        error = "cannot create a file beside " + exe + ": " + std::strerror(errno);
      } else {
        std::size_t at = 0;
        // write may take fewer bytes than asked, so the loop goes on from where it stopped. A
        // return of 0 counts as an error, since trying again might never end, and errno says
        // nothing then. An empty program skips the loop and is committed as an empty file.
        while (at < program->size()) {
          const ssize_t n = write(out.fd, program->data() + at, program->size() - at);
          if (n < 0 && errno == EINTR) continue;
          if (n <= 0) {
            error = "cannot write " + exe + ": " + (n < 0 ? std::strerror(errno) : "disk full");
            break;
          }
          at += static_cast<std::size_t>(n);
        }
        if (error.empty()) {
          tools::CommitTemp(out, 0755, error);
        } else {
          tools::DiscardTemp(out);
        }
      }
      // Turning the status into a failure also makes the next step remove any older program, and
      // dropping the size keeps the record from claiming a program that is not there.
      if (!error.empty()) {
        r.status = CompileStatus::kRunnerFailure;
        r.message = error;
        r.programBytes.reset();
      }
    }
    if (r.status != CompileStatus::kOk) {
      struct stat st {};
      // A program of an earlier build must not stay, or it would be graded in place of the source
      // that failed. lstat and unlink act on a link itself, not on its target. A directory of that
      // name is left, and a missing file is no error.
      if (lstat(exe.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && unlink(exe.c_str()) != 0) {
        std::cerr << "compiler: cannot remove " << exe << ": " << std::strerror(errno) << "\n";
        r.status = CompileStatus::kRunnerFailure;
      }
    }
    const std::string line = tools::FormatCompileRecord(r);
    const std::string recordPath = Path(task + std::string(tools::kCompileRecordExtension));
    // The line is already formed, so a failure here changes only what is printed and the exit
    // code.
    if (!tools::WriteFileAtomically(recordPath, line.data(), line.size(), error)) {
      std::cerr << "compiler: " << error << "\n";
      r.status = CompileStatus::kRunnerFailure;
    }
    std::cout << task << ": " << (r.language.empty() ? "" : r.language + " ")
              << tools::CompileStatusCode(r.status);
    if (!r.message.empty()) std::cout << ": " << r.message;
    if (r.cpuNanos) std::cout << ", CPU " << tools::SecondsText(*r.cpuNanos) << " s";
    if (r.programBytes) std::cout << ", " << *r.programBytes << " bytes";
    if (r.status != CompileStatus::kOk && !r.log.empty())
      std::cout << " (its log in " << task << tools::kCompileRecordExtension << ")";
    std::cout << "\n";
    // A failure of the grading side goes to standard error as well and leads to exit code 3. Every
    // other status but success is put down to the source and leads to 1.
    if (r.status == CompileStatus::kRunnerFailure) {
      std::cerr << "compiler: " << task << ": " << r.message << "\n";
      Worse(tools::kCompilerFailed);
    } else if (r.status != CompileStatus::kOk) {
      Worse(tools::kCompilerNotBuilt);
    }
  }

  // A task whose source is not built for a reason of the directory's.
  void Refuse(const std::string& task, const std::string& source, const std::string& why) {
    // The compile error status puts the refusal down to the contestant, and the null program makes
    // Finish() remove an existing TASK.exe. No language is set, so the printed line names none.
    tools::CompileRecord r;
    r.task = task;
    r.source = source;
    r.status = CompileStatus::kCompileError;
    r.message = why;
    Finish(task, r, nullptr);
  }

  // False when no box can be set up here.
  bool Ready() {
    // Called only when a source really has to be built, so a run that finds everything up to date
    // needs neither root nor bubblewrap.
    if (boxReady) return true;
    if (std::optional<tools::BoxUnready> unready =
            tools::PrepareBox("compiler", o.bwrap, boxConfig, o.cgroups, lease, box)) {
      std::cerr << "compiler: "
                << (unready->noLease ? "cannot take a box: " : "cannot set up the box: ")
                << unready->why << ".\nRun as root with bubblewrap installed.\n";
      return false;
    }
    // Milliseconds to nanoseconds: the default 30000 becomes 30,000,000,000. The largest value the
    // options take, 100,000,000, gives 10^14, well within int64_t.
    box.limits.cpuNanos = o.cpuMillis * 1'000'000;
    box.limits.wallNanos = o.wallMillis * 1'000'000;
    box.limits.memoryBytes = o.memory;
    box.limits.processes = o.processes;
    box.limits.scratchBytes = o.scratch;
    box.limits.openFiles = kOpenFiles;
    // The log limit cuts what the compiler says, while the file limit below applies to what it
    // writes. That one is a byte over the program limit, so a program one byte too large can still
    // be written whole, and Build() then sees from its size that it is over.
    box.limits.outputBytes = o.maxLog;
    // No file of the build, the program among them, grows past its limit.
    box.limits.fileBytes = o.maxProgram + 1;
    // Processes whose parent in the build has ended are handed to this process instead of init, so
    // that it can wait for them.
    prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
    boxReady = true;
    return true;
  }

  // Runs the compiler once and turns the way it ended into a status. Whatever happens on the way,
  // even when the box's files cannot be made, control reaches the single call of Finish() at the
  // end, so a task that gets here has its outcome recorded there.
  void Build(int index, const std::string& task, const std::string& source,
             const tools::Language& language) {
    tools::CompileRecord r;
    r.task = task;
    r.source = source;
    r.language = language.name;
    // The paths are those seen inside the box, and the record keeps them so: for the task polc and
    // the source polc.cpp, /src/polc.cpp and /box/polc.exe.
    const std::vector<std::string> argv = tools::CommandLine(
        language, std::string(kBoxSourceDir) + source, std::string(kBoxProgramDir) + task + ".exe");
    r.command = tools::CommandText(argv);
    // A copy, so that the names and the command of this task do not stay in the prepared box for
    // the next one.
    tools::BoxSetup b = box;
    b.program = Path(source);
    b.name = source;
    b.command = tools::BoxCommand{argv, task + ".exe", o.maxProgram};
    // The lease number, the process and the task's place from 1 keep the names of parallel and
    // successive runs apart: lease 2, process 4711 and the first task give grading-box2-4711-1. A
    // negative lease number is written as 0.
    b.groupName = "grading-box" + std::to_string(std::max(lease.number(), 0)) + "-" +
                  std::to_string(getpid()) + "-" + std::to_string(index + 1);
    const int log = tools::PrivateFile();
    const int result = tools::PrivateFile();
    const int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
    tools::CommandResult got;
    tools::RunOutcome out;
    // Reported as a box failure, so that it takes the same way through the switch as a failure of
    // the box itself.
    if (log < 0 || result < 0 || input < 0) {
      out.ending = tools::RunEnding::kBoxFailed;
      out.startError = std::string("cannot make the box's files: ") + std::strerror(errno);
    } else {
      out = tools::RunCommandInBox(b, input, log, result, got);
    }
    r.cpuNanos = out.cpuNanos;
    r.wallNanos = out.elapsedNanos;
    // Rounds up to whole KiB: 1024 bytes give 1 and 1025 give 2.
    if (out.peakBytes) r.maxRssKiB = (*out.peakBytes + 1023) / 1024;
    if (log >= 0 && !ReadBack(log, o.maxLog, r.log)) r.log.clear();
    // ReadBack() gives one byte more than the limit when the log was longer. That byte is cut off
    // again and the log marked as cut, even if the box had not marked it.
    if (static_cast<int64_t>(r.log.size()) > o.maxLog) {
      r.log.resize(static_cast<std::size_t>(o.maxLog));
      got.outputCut = true;
    }
    r.logCut = got.outputCut;
    std::string program;
    using tools::RunEnding;
    // A compiler that ran and ended badly, or met a limit, is put down to the source. Not started,
    // interrupted, log lost and box failed are the grading side's failures, which Finish() turns
    // into exit code 3.
    switch (out.ending) {
      case RunEnding::kExited:
        r.exitCode = out.exitCode;
        // A file size limit may stop a process that the compiler started, and the compiler then
        // ends with an ordinary error code. Only its log tells this from a fault in the source.
        if (out.exitCode != 0) {
          r.status =
              SaysFileSizeLimit(r.log) ? CompileStatus::kOutputLimit : CompileStatus::kCompileError;
          r.message = r.status == CompileStatus::kOutputLimit
                          ? "a file of the build passed the limit of " +
                                std::to_string(o.maxProgram) + " bytes"
                          : "the compiler ended with exit code " + std::to_string(out.exitCode);
        } else if (language.run == tools::RunKind::kScript) {
          // A script's check writes no program of its own that counts.
          r.status = CompileStatus::kOk;
        } else if (!got.bytes) {
          r.status = CompileStatus::kCompileError;
          r.message = "the compiler wrote no program (" +
                      std::string(std::strerror(got.error.value_or(ENOENT))) + ")";
        } else if (*got.bytes > o.maxProgram) {
          r.status = CompileStatus::kOutputLimit;
          r.message = "the program is over the limit of " + std::to_string(o.maxProgram) + " bytes";
        } else if (!ReadBack(result, o.maxProgram, program)) {
          r.status = CompileStatus::kRunnerFailure;
          r.message = std::string("cannot read back the program: ") + std::strerror(errno);
        } else {
          r.status = CompileStatus::kOk;
        }
        break;
      case RunEnding::kSignalled:
        r.signal = out.signal;
        r.status = CompileStatus::kCompileError;
        r.message = "the compiler was ended by signal " + std::to_string(out.signal) + " (" +
                    strsignal(out.signal) + ")";
        break;
      case RunEnding::kTimedOut:
        r.status = CompileStatus::kTimedOut;
        r.message =
            out.byWallGuard
                ? "killed at the wall-clock guard of " + std::to_string(o.wallMillis) + " ms"
                : "killed at the CPU limit of " + std::to_string(o.cpuMillis) + " ms";
        break;
      case RunEnding::kMemoryLimit:
        r.status = CompileStatus::kMemoryLimit;
        r.message = "killed: memory over " + std::to_string(o.memory) + " bytes";
        break;
      case RunEnding::kOutputLimit:
        r.status = CompileStatus::kOutputLimit;
        r.message =
            "a file of the build passed the limit of " + std::to_string(o.maxProgram) + " bytes";
        break;
      case RunEnding::kNotStarted:
        r.status = CompileStatus::kRunnerFailure;
        r.message = out.startError + " (" + argv[0] + "; is the language's compiler installed?)";
        break;
      // The task is recorded as a failure, but main looks at the stop request right after it and
      // returns 130 instead of 3.
      case RunEnding::kInterrupted:
        r.status = CompileStatus::kRunnerFailure;
        r.message = "interrupted";
        break;
      case RunEnding::kStoreFailed:
        r.status = CompileStatus::kRunnerFailure;
        r.message = "the log was lost: " + out.storeError;
        break;
      case RunEnding::kBoxFailed:
        r.status = CompileStatus::kRunnerFailure;
        r.message = out.startError;
        break;
    }
    // For a script the command only checked the source. The program is made here, outside the box,
    // from the source itself and the interpreter line.
    if (r.status == CompileStatus::kOk && language.run == tools::RunKind::kScript) {
      std::string text;
      // The file may have changed since Task() looked at it: a link is now refused, and a FIFO
      // cannot hold up the open, while ReadBack() fails on it because it cannot seek.
      const int fd = open(b.program.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0 || !ReadBack(fd, o.maxProgram, text)) {
        r.status = CompileStatus::kRunnerFailure;
        r.message = "cannot read " + b.program + ": " + std::strerror(errno);
      } else {
        program = ScriptProgram(language.interpreter, text);
        // Measured after the interpreter line was added: a source exactly at the limit and without
        // a "#!" line of its own goes over it here.
        if (static_cast<int64_t>(program.size()) > o.maxProgram) {
          r.status = CompileStatus::kOutputLimit;
          r.message = "the program is over the limit of " + std::to_string(o.maxProgram) + " bytes";
        }
      }
      if (fd >= 0) close(fd);
    }
    // The program's bytes are already in memory, so the files can go before Finish() writes them
    // out.
    for (int fd : {log, result, input})
      if (fd >= 0) close(fd);
    if (r.status == CompileStatus::kOk) r.programBytes = static_cast<int64_t>(program.size());
    Finish(task, r, r.status == CompileStatus::kOk ? &program : nullptr);
  }

  // One task: its source chosen, refused, found up to date or built.
  void Task(int index, const std::string& task, const std::vector<std::string>& names) {
    std::vector<std::pair<std::string, const tools::Language*>> sources;
    const std::string stem = task + ".";
    for (const std::string& n : names) {
      // The dot belongs to the stem, so polc2.cpp is not taken for a source of polc. The extension
      // is all that follows that first dot: polc.old.cpp is looked up as "old.cpp".
      if (!n.starts_with(stem)) continue;
      if (const tools::Language* l = table.ForExtension(std::string_view(n).substr(stem.size())))
        sources.emplace_back(n, l);
    }
    const std::string exe = Path(task + ".exe");
    const std::string recordPath = Path(task + std::string(tools::kCompileRecordExtension));
    struct stat exeStat {};
    const bool hasExe = lstat(exe.c_str(), &exeStat) == 0;
    // Not an error: the exit code stays as it is, and a program handed in without its source is
    // not touched.
    if (sources.empty()) {
      // A record of a source no longer here tells of no program that is.
      unlink(recordPath.c_str());
      std::cout << task << ": no source"
                << (hasExe ? "; " + task + ".exe left as it is" : " and no program") << "\n";
      return;
    }
    if (sources.size() > 1) {
      // Three sources read "a.c, a.cpp and a.pas": nothing before the first, " and " before the
      // last, a comma before the others.
      std::string list;
      for (std::size_t i = 0; i < sources.size(); ++i)
        list += (i == 0 ? "" : i + 1 == sources.size() ? " and " : ", ") + sources[i].first;
      Refuse(task, sources[0].first,
             std::to_string(sources.size()) + " sources, " + list +
                 ": none is built; keep only the one to be graded");
      return;
    }
    const auto& [source, language] = sources[0];
    struct stat sourceStat {};
    // lstat does not follow a link, so a link is refused even when it leads to a regular file. A
    // source that vanished after the listing is refused in the same way.
    if (lstat(Path(source).c_str(), &sourceStat) != 0 || !S_ISREG(sourceStat.st_mode)) {
      Refuse(task, source, source + " is not a regular file (a link or a directory is not built)");
      return;
    }
    if (sourceStat.st_size > o.maxProgram) {
      Refuse(task, source,
             source + " is over the limit of " + std::to_string(o.maxProgram) + " bytes");
      return;
    }
    // Strictly newer, down to the nanosecond: a source with exactly the program's time counts as
    // built.
    auto newer = [](const timespec& a, const timespec& b) {
      return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
    };
    // The record is left as it was on this path. A failed build leaves no TASK.exe, so the next
    // run tries that source again without --force. A link named TASK.exe is not a regular file and
    // is never up to date.
    if (!o.force && hasExe && S_ISREG(exeStat.st_mode) &&
        !newer(sourceStat.st_mtim, exeStat.st_mtim)) {
      std::cout << task << ": " << task << ".exe is up to date with " << source << "\n";
      return;
    }
    // Set directly and not through Worse(), because main ends the run on this code, whatever came
    // before.
    if (!Ready()) {
      exitCode = tools::kCompilerNoBox;
      return;
    }
    Build(index, task, source, *language);
  }
};

}  // namespace

// Checks all its input before the first task: the options, the box settings, verseny.dat, the task
// names, the language table and the contestant's directory. A fault in any of them returns 2 with
// nothing built and no file removed.
int main(int argc, char** argv) {
  bool help = false;
  bool codes = false;
  std::string why;
  std::optional<Options> parsed = Parse(argc, argv, help, codes, why);
  // Must come before the test for bad use, since Parse() returned nothing here too.
  if (codes) {
    for (const tools::CompilerExitCode& e : tools::kCompilerExitCodes)
      std::cout << e.name << " " << e.code << "\n";
    return 0;
  }
  if (help) {
    Usage(std::cout);
    return 0;
  }
  if (!parsed) {
    tools::PrintBadUse("grading compile", why);
    return tools::kCompilerUsage;
  }
  const Options& o = *parsed;
  std::string error;
  std::optional<tools::BoxConfig> boxConfig = tools::LoadBoxConfig(o.boxConfig, error);
  if (!boxConfig) {
    std::cerr << "compiler: " << error << "\n";
    return tools::kCompilerUsage;
  }

  const std::string contestPath = o.contestDir + "/verseny.dat";
  int openErrno = 0;
  std::unique_ptr<tools::JuryReader> reader = tools::JuryReader::Open(contestPath, openErrno);
  if (!reader) {
    std::cerr << "compiler: cannot open " << contestPath << ": " << std::strerror(openErrno)
              << "\n";
    return tools::kCompilerUsage;
  }
  const tools::ContestFile contest = tools::ReadContestFile(*reader);
  if (contest.error) {
    std::cerr << "compiler: " << contestPath << ": line " << contest.error->line << ": \""
              << contest.error->token << "\" is not a number\n";
    return tools::kCompilerUsage;
  }
  // Task names become parts of paths that are written and unlinked, so all are checked before any
  // is used, and one bad name stops the whole run.
  for (const tools::ContestEntry& e : contest.entries) {
    if (std::optional<std::string> bad = tools::UnsafeStem(e.name)) {
      std::cerr << "compiler: " << contestPath << " line " << e.firstLine << ": " << *bad << "\n";
      return tools::kCompilerUsage;
    }
  }

  // The table: the one named, else the contest's, else the installed one.
  fs::path tableFile = o.languages;
  // The contest's settings are read only when no table was named, so with --languages a faulty
  // settings file does not stop the run.
  if (tableFile.empty()) {
    std::vector<settings::ContestTask> tasks;
    for (const tools::ContestEntry& e : contest.entries)
      tasks.push_back({e.name, e.criterionCount});
    settings::ReadResult s = settings::ReadSettings(o.contestDir, tasks);
    if (const settings::SettingsError* bad = std::get_if<settings::SettingsError>(&s)) {
      std::cerr << "compiler: " << bad->Text() << "\n";
      return tools::kCompilerUsage;
    }
    tableFile = std::get<settings::ContestSettings>(s).languages;
  }
  if (tableFile.empty()) {
    std::error_code ec;
    // The link leads to the running binary, from which the installed table is found. The form with
    // an error code does not throw; on failure it gives an empty path.
    tableFile = tools::InstalledLanguageTable(fs::read_symlink("/proc/self/exe", ec));
  }
  std::variant<tools::LanguageTable, tools::LanguageError> table =
      tools::ReadLanguageTable(tableFile);
  if (const tools::LanguageError* bad = std::get_if<tools::LanguageError>(&table)) {
    std::cerr << "compiler: the language table " << bad->Text() << "\n";
    return tools::kCompilerUsage;
  }

  const tools::LanguageTable& languages = std::get<tools::LanguageTable>(table);
  // Shows the commands through the same CommandLine() that Build() uses, with TASK as the task's
  // name and the first extension of each language, so the list agrees with what would be run.
  if (o.listLanguages) {
    std::cout << languages.file.string() << ":\n";
    for (const tools::Language& l : languages.languages) {
      std::string extensions;
      for (const std::string& e : l.extensions) extensions += (extensions.empty() ? "." : " .") + e;
      std::cout << "  " << l.name << " (" << extensions << "): "
                << tools::CommandText(
                       tools::CommandLine(l, std::string(kBoxSourceDir) + "TASK." + l.extensions[0],
                                          std::string(kBoxProgramDir) + "TASK.exe"))
                << (l.run == tools::RunKind::kScript ? "; run by " + l.interpreter : "") << "\n";
    }
    return 0;
  }
  std::optional<std::vector<std::string>> names = DirectoryNames(o.contestantDir);
  if (!names) {
    std::cerr << "compiler: cannot read the directory " << o.contestantDir << ": "
              << std::strerror(errno) << "\n";
    return tools::kCompilerUsage;
  }
  // Installed before the first box is started, so that a stop request is noticed in the loop below
  // and the run can end with its own exit code.
  tools::InstallStopHandlers();
  Compiler c{o, languages, {}, false, {}, *boxConfig};
  // A source that fails does not keep the later ones from being built. Without a box no later
  // build could succeed, so that ends the run at once. An interrupt returns 130 in place of
  // whatever the tasks gathered.
  for (std::size_t i = 0; i < contest.entries.size(); ++i) {
    c.Task(static_cast<int>(i), contest.entries[i].name, *names);
    if (c.exitCode == tools::kCompilerNoBox) return tools::kCompilerNoBox;
    if (tools::stopRequested) return tools::kCompilerInterrupted;
  }
  std::cout.flush();
  return c.exitCode;
}
