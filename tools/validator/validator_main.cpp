// validator: checks the jury's files before a contest is graded.
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "common/contestreader.h"
#include "common/contestsettings.h"
#include "common/usage.h"
#include "settings/task_settings.h"
#include "validator/validator.h"

namespace {

constexpr int kExitProblems = 1;
using tools::kExitUsage;

void Usage(std::ostream& out) {
  out << "usage: grading validate input TESTINPUT [REFERENCE]\n"
         "       grading validate contest VERSENYDAT\n"
         "       grading validate task CONTESTDIR TASK\n"
         "\n"
         "input:   checks a placement test input (line ends, layout, limits) and, when\n"
         "         given, its reference output against the solver's optimum.\n"
         "contest: checks verseny.dat (line ends, layout, limits) and the task settings\n"
         "         grading.yaml beside it, when there is one.\n"
         "task:    checks CONTESTDIR/verseny.dat, the task settings, and every test\n"
         "         input and reference output of TASK in it: as placement inputs for a\n"
         "         placement task; for a task of the default check, that each\n"
         "         reference output has the lines its criteria judge one by one; for\n"
         "         another kind only that each can be opened (what they hold is that\n"
         "         check's to judge).\n"
         "Prints one line per problem; exit code 0 when all is sound, 1 when a\n"
         "problem was found, 2 on bad arguments or a file that cannot be opened.\n";
}

// What one run has found, passed by reference through all the checks. `unreadable` is kept apart
// from the count because it decides the exit code by itself, however many problems were printed.
struct Report {
  int problems = 0;
  bool unreadable = false;
};

// Returns null after telling the user and setting `unreadable`; the problem count is left alone.
// Callers that need no more than to know whether a file opens drop the returned reader.
std::unique_ptr<tools::JuryReader> Open(const std::string& path, Report& report) {
  int openErrno = 0;
  std::unique_ptr<tools::JuryReader> in = tools::JuryReader::Open(path, openErrno);
  if (in) return in;
  std::cout << path << ": cannot be opened\n";
  report.unreadable = true;
  return nullptr;
}

void Print(const std::string& path, const std::vector<std::string>& problems, Report& report) {
  for (const std::string& p : problems) std::cout << path << ": " << p << "\n";
  report.problems += static_cast<int>(problems.size());
}

// An input that cannot be opened ends the check before the reference is tried. An input with
// problems does not: the reference is then validated with a null input, so its line ends and
// layout are still looked at, without the comparison with the optimum.
void CheckInput(const std::string& inputPath, const std::string* referencePath, Report& report) {
  std::unique_ptr<tools::JuryReader> in = Open(inputPath, report);
  if (!in) return;
  std::optional<tools::PlacementInput> input;
  Print(inputPath, tools::ValidateTestInput(*in, inputPath, input), report);
  if (!referencePath) return;
  std::unique_ptr<tools::JuryReader> ref = Open(*referencePath, report);
  if (!ref) return;
  // A note rather than a problem: it is not added to the count, which the input's own problems
  // have already raised.
  if (!input)
    std::cout << *referencePath << ": not compared with the optimum: the test input has problems\n";
  Print(*referencePath, tools::ValidateReference(*ref, *referencePath, input ? &*input : nullptr),
        report);
}

// The contest file at `path`, checked, then its task settings (in `dir`),
// when the file itself is sound: a settings error names the file, the task
// and the key. Nullopt when either has a problem (counted in `report`).
std::optional<settings::ContestSettings> CheckContest(const std::string& dir,
                                                      const std::string& path, Report& report) {
  std::unique_ptr<tools::JuryReader> in = Open(path, report);
  if (!in) return std::nullopt;
  const std::vector<std::string> problems = tools::ValidateContestFile(*in, path);
  Print(path, problems, report);
  if (!problems.empty()) return std::nullopt;
  // Read again from the start, as the checker reads it.
  in = Open(path, report);
  if (!in) return std::nullopt;
  settings::ReadResult read = tools::ReadContestSettings(dir, tools::ReadContestFile(*in));
  // The result holds either an error or the settings, so the std::get below cannot throw once this
  // branch has returned. A settings error counts as one problem.
  if (const auto* error = std::get_if<settings::SettingsError>(&read)) {
    std::cout << error->Text() << "\n";
    ++report.problems;
    return std::nullopt;
  }
  // What grades but cannot be meant is told, and is no problem.
  auto& all = std::get<settings::ContestSettings>(read);
  for (const std::string& w : all.warnings) std::cout << path << ": warning: " << w << "\n";
  // `all` is a reference into `read`, so returning it plainly would copy the settings.
  return std::move(all);
}

// A task of the default check: its test inputs are there, and each
// reference output has the lines its criteria judge.
void CheckDefaultTask(const std::string& dir, const tools::ContestEntry& entry, int32_t tests,
                      Report& report) {
  // A file that cannot be opened does not end the loop, so one run names all the missing ones.
  for (int32_t t = 1; t <= tests; ++t) {
    const std::string input = dir + "/" + entry.name + ".be" + tools::TestSuffix(t);
    const std::string reference = dir + "/" + entry.name + ".ki" + tools::TestSuffix(t);
    // Opened for the message alone; the content of a test input is not looked at for this kind of
    // task.
    Open(input, report);
    if (std::unique_ptr<tools::JuryReader> ref = Open(reference, report))
      Print(reference, tools::ValidateDefaultReference(*ref, entry.criterionCount), report);
  }
}

// Checks the contest file and settings first, then reads the contest file again to find the task.
// Problems in the contest file do not stop it, so the test files are still checked in the same
// run; the steps below must therefore cope with an entry whose values are out of range.
void CheckTask(const std::string& dir, const std::string& task, Report& report) {
  const std::string contestPath = dir + "/verseny.dat";
  const std::optional<settings::ContestSettings> all = CheckContest(dir, contestPath, report);
  // CheckContest returns nullopt both for problems and for a file that cannot be opened. The flag
  // tells the two apart, and only the second ends the check here.
  if (report.unreadable) return;
  std::unique_ptr<tools::JuryReader> in = Open(contestPath, report);
  if (!in) return;
  const tools::ContestFile contest = tools::ReadContestFile(*in);
  const std::optional<tools::ContestEntry> entry = tools::FindTask(contest, task);
  if (!entry) {
    std::cout << contestPath << ": no entry for " << task << "\n";
    ++report.problems;
    return;
  }
  // The name becomes part of every path opened below, so an entry whose name UnsafeStem flags goes
  // no further.
  if (tools::UnsafeStem(entry->name)) return;  // reported above
  // Without sound settings the kind is not known: the inputs are taken as
  // the placement task's, as before the settings.
  const settings::TaskSettings* own = all ? all->Find(entry->name) : nullptr;
  const bool placement = !own || own->check == settings::CheckKind::kPlacement;
  // The count may be out of range here, since its problem was printed without stopping. One above
  // kMaxTests is cut to it, which also bounds what TestSuffix is given; zero or less makes the
  // loops below run no times.
  const int32_t tests = std::min<int32_t>(entry->testCount, tools::kMaxTests);
  if (own && own->check == settings::CheckKind::kDefault) {
    CheckDefaultTask(dir, *entry, tests, report);
    return;
  }
  for (int32_t t = 1; t <= tests; ++t) {
    const char s = tools::TestSuffix(t);
    // The stem is the entry's spelling, not the argument's: for "pelda" in directory "." with an
    // entry "Pelda", test 2 gives "./Pelda.be2".
    const std::string input = dir + "/" + entry->name + ".be" + s;
    const std::string reference = dir + "/" + entry->name + ".ki" + s;
    if (placement) {
      CheckInput(input, &reference, report);
    } else {
      Open(input, report);
      Open(reference, report);
    }
  }
}

// What is wrong with a command line that matched no form.
std::string BadUse(const std::vector<std::string>& args) {
  if (args.empty()) return "no input, contest or task given";
  const std::string& form = args[0];
  // main has already taken the forms with a right number of operands, so a count that is not too
  // small here is too large: "input" arrives with none or at least three, "contest" with none or
  // at least two, "task" with none, one or at least three.
  const std::size_t operands = args.size() - 1;
  if (form == "input")
    return operands == 0 ? "no TESTINPUT given" : "input takes TESTINPUT [REFERENCE]";
  if (form == "contest")
    return operands == 0 ? "no VERSENYDAT given" : "contest takes one VERSENYDAT";
  if (form == "task") {
    if (operands == 0) return "no CONTESTDIR given";
    return operands == 1 ? "no TASK given" : "task takes CONTESTDIR TASK";
  }
  return "the first argument is input, contest or task, not " + form;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  Report report;
  // Taken as a request for help when it is the sole argument; with others beside it, it falls
  // through to the bad use message.
  if (args.size() == 1 && args[0] == "--help") {
    Usage(std::cout);
    return 0;
  }
  if (args.size() == 2 && args[0] == "input") {
    CheckInput(args[1], nullptr, report);
  } else if (args.size() == 3 && args[0] == "input") {
    CheckInput(args[1], &args[2], report);
  } else if (args.size() == 2 && args[0] == "contest") {
    // The settings are looked for beside the contest file. A bare "verseny.dat" has an empty
    // parent path, which stands for the current directory and is passed on as ".".
    const std::filesystem::path dir = std::filesystem::path(args[1]).parent_path();
    CheckContest(dir.empty() ? "." : dir.string(), args[1], report);
  } else if (args.size() == 3 && args[0] == "task") {
    CheckTask(args[1], args[2], report);
  } else {
    tools::PrintBadUse("grading validate", BadUse(args));
    return kExitUsage;
  }
  // Tested before the count: with a file unread, the closing line "no problems" could mislead, so
  // none is printed and this exit code wins over kExitProblems.
  if (report.unreadable) return kExitUsage;
  std::cout << tools::ProblemCount(static_cast<std::size_t>(report.problems)) << "\n";
  return report.problems > 0 ? kExitProblems : 0;
}
