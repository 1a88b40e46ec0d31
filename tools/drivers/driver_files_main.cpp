// driver-files: what the driver scripts need from the jury's and the
// contestants' files, read by the tools' own readers, so that bash holds no
// rule about those files. Names reach the scripts as NUL-terminated fields:
// a task name may hold any byte but NUL and "/", a directory any but NUL.
#include <charconv>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/contestreader.h"
#include "common/contestsettings.h"
#include "common/namelist.h"
#include "common/runrecord.h"
#include "common/usage.h"
#include "harness/startup.h"
#include "settings/task_settings.h"
#include "summary/contest.h"
#include "validator/validator.h"

namespace {

constexpr int kExitProblems = 1;
using tools::kExitUsage;

void Usage(std::ostream& out) {
  out << "usage: driver-files tasks CONTESTDIR\n"
         "       driver-files run-records [--contestants FILE [-0]] N TASK... [CONTESTANTDIR...]\n"
         "       driver-files contestants --contestants FILE [-0]\n"
         "\n"
         "For the driver scripts: every field written ends in a NUL byte.\n"
         "tasks:       checks CONTESTDIR/verseny.dat as `validator contest` does, and the\n"
         "             task settings CONTESTDIR/grading.yaml (the problems on standard\n"
         "             error, then exit code 1); when both are sound writes the longest\n"
         "             contest directory path summary takes, the settings file (empty\n"
         "             when there is none), the languages file it names (or empty), the\n"
         "             number of tasks and, per task, its name, test count, criterion\n"
         "             count, the file name its checker is installed under, its\n"
         "             empty_output setting (answer or missing), its kind of check, the\n"
         "             program installed there (a program beside checker by its name, or\n"
         "             for a program check the jury's program), the jury's program (or\n"
         "             empty), and the runner's memory and output limits in bytes.\n"
         "run-records: for the N tasks and each CONTESTANTDIR (numbered from 0), writes\n"
         "             for every run record CONTESTANTDIR/TASK.run that names test cases\n"
         "             whose status is not OK the directory's number and a line naming\n"
         "             them.\n"
         "contestants: writes each name of the list.\n"
      << tools::kNameListHelp
      << "\n"
         "Exit code 0, 1 as above, 2 on bad arguments or a verseny.dat that cannot be\n"
         "opened.\n";
}

// Writes by length, so the bytes of a name go out unchanged. A failed write is not reported here:
// the stream keeps its error state, and main looks at it once after flushing.
void Field(std::string_view s) {
  std::cout.write(s.data(), static_cast<std::streamsize>(s.size())).put('\0');
}

// The program installed under a task's checker file name: a program of the
// directory that holds `checker`, by its name, for each kind the project
// builds; a program check installs the jury's own.
std::string_view CheckProgramName(settings::CheckKind kind) {
  // For a program check this falls through to an empty string, as no built program belongs to it;
  // Tasks picks the jury's path for that kind instead.
  switch (kind) {
    case settings::CheckKind::kPlacement:
      return "checker";
    case settings::CheckKind::kDefault:
      return "default_check";
    case settings::CheckKind::kTestlib:
      return "testlib_check";
    case settings::CheckKind::kKattis:
      return "kattis_check";
    case settings::CheckKind::kProgram:
      break;
  }
  return "";
}

// All checks come before the first Field, so a contest that is refused leaves nothing on standard
// output that a script could take for a partial answer. From there the order of the fields is the
// protocol: four for the contest, then ten for each task. A field added, dropped or moved here
// shifts everything the scripts read after it.
int Tasks(const std::string& dir) {
  const std::string path = dir + "/" + std::string(summary::kContestFileName);
  int openErrno = 0;
  std::unique_ptr<tools::JuryReader> in = tools::JuryReader::Open(path, openErrno);
  if (!in) {
    std::cerr << path << ": cannot be opened\n";
    return kExitUsage;
  }
  const std::vector<std::string> problems = tools::ValidateContestFile(*in, path);
  if (!problems.empty()) {
    for (const std::string& p : problems) std::cerr << path << ": " << p << "\n";
    std::cerr << tools::ProblemCount(problems.size()) << "\n";
    return kExitProblems;
  }
  // Read again from the start, as the checker reads it.
  in = tools::JuryReader::Open(path, openErrno);
  // The second open can fail although the first one worked, for instance when the file was removed
  // in between.
  if (!in) {
    std::cerr << path << ": cannot be opened\n";
    return kExitUsage;
  }
  const tools::ContestFile contest = tools::ReadContestFile(*in);
  const settings::ReadResult read = tools::ReadContestSettings(dir, contest);
  // Returning on the error alternative is what lets the std::get below take the settings without
  // throwing.
  if (const auto* error = std::get_if<settings::SettingsError>(&read)) {
    std::cerr << error->Text() << "\n";
    return kExitProblems;
  }
  const auto& all = std::get<settings::ContestSettings>(read);
  Field(std::to_string(summary::kContestDirMax));
  Field(all.present ? all.file.string() : "");
  Field(all.languages.string());
  // The count goes out before the tasks, so a script knows how many groups of ten fields follow.
  Field(std::to_string(contest.entries.size()));
  for (std::size_t i = 0; i < contest.entries.size(); ++i) {
    const tools::ContestEntry& e = contest.entries[i];
    // Settings and entries are paired by index alone, so this relies on ReadContestSettings giving
    // one element per entry, in the order of verseny.dat.
    const settings::TaskSettings& t = all.tasks[i];
    const std::string program = t.programPath.string();
    Field(e.name);
    Field(std::to_string(e.testCount));
    Field(std::to_string(e.criterionCount));
    Field(harness::CheckerFileName(e.name));
    Field(t.emptyOutput == settings::EmptyOutput::kAnswer ? "answer" : "missing");
    Field(settings::KindName(t.check));
    // Both branches become a string_view. The one over the jury's path points into the local
    // `program`, which is why that is a named variable that lives through the whole turn of the
    // loop. For a program check this field and the next are the same path; for a testlib check
    // they are "testlib_check" and the jury's program.
    Field(t.check == settings::CheckKind::kProgram ? program : CheckProgramName(t.check));
    Field(program);
    // A task without a limit of its own gets the default written out, so the scripts need not know
    // it. A memory setting of 64M arrives here as 67108864.
    Field(std::to_string(t.memoryBytes.value_or(settings::kDefaultMemory)));
    Field(std::to_string(t.outputBytes.value_or(settings::kDefaultMaxOutput)));
  }
  return 0;
}

// The test cases of one run record whose status is not OK, as "2 TO, 4 SG";
// empty when there are none or no record. Lines that are no record are
// passed over: the record tells what it can.
std::string NotOk(const std::string& path) {
  // A record names the test cases that were run, whatever verseny.dat says now.
  const tools::RunRecords records = tools::ReadRunRecords(path, tools::kMaxTests);
  std::string bad;
  for (const std::optional<tools::RunRecord>& r : records.byTest) {
    // A slot without a value is a test case the record does not mention; it is passed over, not
    // counted as a failure.
    if (!r || r->status == tools::StatusCode(tools::RunStatus::kOk)) continue;
    if (!bad.empty()) bad += ", ";
    bad += std::to_string(r->test);
    bad += ' ';
    bad += r->status;
  }
  return bad;
}

// Expects the count first, then that many task names, then the directories. With "2 A B x y",
// firstDir is 3, the tasks are args 1 and 2, and x is written as directory 0.
int RunRecords(const std::vector<std::string>& args) {
  std::size_t tasks = 0;
  // The conditional makes a temporary string, which this reference keeps alive; the pointers
  // handed to from_chars and compared with `end` point into it.
  const std::string& count = args.empty() ? "" : args[0];
  auto [end, ec] = std::from_chars(count.data(), count.data() + count.size(), tasks);
  // The end pointer must reach the end of the text, so "2x" is refused, as are an empty count and
  // a signed one. The test for no arguments stands first because size() - 1 would wrap round to a
  // huge number. A count equal to the remaining arguments passes and means no directories, so
  // nothing is written.
  if (args.empty() || ec != std::errc() || end != count.data() + count.size() ||
      tasks > args.size() - 1) {
    Usage(std::cerr);
    return kExitUsage;
  }
  const std::size_t firstDir = 1 + tasks;
  for (std::size_t d = firstDir; d < args.size(); ++d) {
    for (std::size_t t = 1; t < firstDir; ++t) {
      const std::string path = args[d] + "/" + args[t] + ".run";
      const std::string bad = NotOk(path);
      if (bad.empty()) continue;
      // Counted from the first directory, not from the start of the arguments, so the script can
      // use it as an index into its own list.
      Field(std::to_string(d - firstDir));
      Field(args[t] + ": test cases that did not end well: " + bad + " (see " + path + ")");
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  int rc = kExitUsage;
  if (args.size() == 1 && args[0] == "--help") {
    Usage(std::cout);
    return 0;
  }
  if (args.size() == 2 && args[0] == "tasks") {
    rc = Tasks(args[1]);
  } else if (!args.empty() && (args[0] == "run-records" || args[0] == "contestants")) {
    tools::NameListOption list;
    std::string error;
    // Indexes argv, not args: argv[1] is the subcommand, so its options begin at 2.
    int i = 2;
    while (i < argc && tools::TakeNameListOption(argc, argv, i, list, error)) ++i;
    // Noted before ReadNameList puts the names of the list into `rest`; afterwards, arguments left
    // on the command line could not be told from those names, and contestants takes none.
    const bool extra = i < argc;
    std::vector<std::string> rest(argv + i, argv + argc);
    // A bad option stops here before the list is read. For run-records the names of the list end
    // up in `rest` with the tasks, where RunRecords takes them as directories.
    if (!error.empty() || !tools::ReadNameList(list, rest, error)) {
      std::cerr << "driver-files: " << error << "\n";
      return kExitUsage;
    }
    if (args[0] == "run-records") {
      rc = RunRecords(rest);
    } else if (extra || list.file.empty()) {
      Usage(std::cerr);
      return kExitUsage;
    } else {
      for (const std::string& name : rest) Field(name);
      rc = 0;
    }
  } else {
    Usage(std::cerr);
    return kExitUsage;
  }
  // Output may still sit in the buffer, so a full disk or a closed pipe can show as late as this
  // flush. A failed write replaces whatever code the subcommand gave, so that a script does not
  // take cut-off fields for a complete answer.
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "driver-files: cannot write to standard output\n";
    return kExitUsage;
  }
  return rc;
}
