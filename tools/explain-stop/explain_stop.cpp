/*
 * Turns a program's exit code and the end of its screen output into one sentence for the jury.
 * ExplainEnd looks for a stop line whose error number agrees with the exit code and hands it to
 * ExplainStop, which joins the error's name, the step's meaning and a hint. Without such a line,
 * ExplainEnd goes through the exit codes that have a meaning of their own. The hints come from
 * chains of tests in which the first match returns, so their order matters. No state is kept
 * between calls, and the sizes of time files are all that is looked up on disk here.
 */
#include "explain-stop/explain_stop.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "common/contestreader.h"
#include "harness/messages.h"
#include "textio/errors.h"
#include "textio/stopsites.h"

namespace tools {
namespace {

namespace fs = std::filesystem;
using textio::stops::LoadStep;
using textio::stops::PlacementStep;
using textio::stops::PreparationStep;
using textio::stops::ReportStep;
using textio::stops::ResultsStep;
using textio::stops::StartupStep;
using textio::stops::StopLine;

constexpr uint16_t kTimeFileBytes = 8;  // ticks and run flag, 4 bytes each

std::string Who(const EndContext& c) {
  return c.program == Program::kSummary ? "summary" : "the checker of " + c.task;
}

// The remainder keeps the text at three digits, so it fits the buffer for whatever number comes
// in: 3 gives "003".
std::string ThreeDigits(unsigned n) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%03u", n % 1000u);
  return buffer;
}

// The error's name as the table gives it, or the system's text for a number
// the operating system passed on.
std::string ErrorName(uint16_t error) {
  // A number missing from the table yields null and falls through to strerror, so 36 reads "the
  // system's error 36, File name too long" on Linux.
  if (const textio::ErrorEntry* e = textio::FindError(error)) return std::string(e->name);
  return "the system's error " + std::to_string(error) + ", " + std::strerror(error);
}

// Compares module and step together, because a step number alone does not say which module it
// belongs to. The enum type of `step` lets Site supply the module.
bool Is(StopLine s, auto step) {
  const textio::StopSite site = textio::stops::Site(step);
  return s.site.module == site.module && s.site.step == site.step;
}

// The contest file's check, which names the problem in full.
std::string ValidateContest(const EndContext& c) {
  // This is only the text of a command for the jury to type; nothing is run here.
  return "validator contest " + c.contestDir + "/verseny.dat";
}

// The time files of the task in the contestant's directory that are too
// short to read, as "POLC.st3 (5 bytes)", or empty.
std::string ShortTimeFiles(const EndContext& c) {
  std::string found;
  for (int32_t t = 1; t <= kMaxTests; ++t) {
    const std::string name = c.task + ".st" + TestSuffix(t);
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(fs::path(c.contestantDir) / name, ec);
    // A file that is missing, or whose size cannot be had, sets `ec` and is passed over. Of those
    // present, one of 5 bytes is listed and one of 8 is not.
    if (ec || size >= kTimeFileBytes) continue;
    // CheckerHint looks for a comma in the result to choose between "is shorter" and "are
    // shorter", so the separator has to keep one.
    found += (found.empty() ? "" : ", ") + name + " (" + std::to_string(size) + " bytes)";
  }
  return found;
}

// What the jury should look at, for a stop of the checker; empty when
// nothing better than the error itself can be said.
std::string CheckerHint(const EndContext& c, StopLine s) {
  const uint16_t m = s.site.module;
  const std::string& task = c.task;
  // Stands before the module tests, so a range error gets this question whichever step it happened
  // at.
  if (s.error == textio::kErrorRange)
    return "does " + task + " keep to 5 criteria and 20 test cases in " + c.contestDir +
           "/verseny.dat? (" + ValidateContest(c) + ")";
  // Closing the contest file is a startup step, outside the contest file's module, so it has to be
  // named separately to get the same questions.
  if (m == textio::stops::kContestFileModule || Is(s, StartupStep::kCloseContestFile)) {
    if (s.error == textio::kErrorInvalidNumber)
      return "is verseny.dat sound? (" + ValidateContest(c) + ")";
    return "may " + c.contestDir + "/verseny.dat be read?";
  }
  if (Is(s, StartupStep::kCloseProgram))
    return "is " + c.contestantDir + "/" + task + ".exe a file that may be read?";
  if (Is(s, PreparationStep::kTimeRecords)) {
    if (s.error == textio::kErrorReadPastEnd) {
      // The sizes are read now, after the stop. If no file is short any more, the list is empty
      // and the sentence gives the rule without naming files.
      const std::string short_ = ShortTimeFiles(c);
      return "a time file holds " + std::to_string(kTimeFileBytes) + " bytes, as the runner " +
             "writes it" +
             (short_.empty()
                  ? ""
                  : "; in " + c.contestantDir + " " + short_ +
                        (short_.find(',') == std::string::npos ? " is shorter" : " are shorter")) +
             ": run the program again (--run) or remove the time file";
    }
    return "may the time files " + task + ".st* in " + c.contestantDir + " be read?";
  }
  if (Is(s, PreparationStep::kTimeArithmetic))
    return "are the time limit of " + task + " in verseny.dat and the times in its time files " +
           "of a sensible size?";
  if (m == textio::stops::kResultsModule) {
    // A full disk has to be asked about before the general question below, which would send the
    // jury to look at permissions instead.
    if (s.error == textio::kErrorDiskFull) return "is the disk of " + c.contestantDir + " full?";
    return "may " + task + ".grd be written in " + c.contestantDir +
           " (not a directory, not read-only)?";
  }
  // Both of its steps show a line.
  if (m == textio::stops::kExternalModule) return "can the screen output be written?";
  if (m == textio::stops::kDefaultModule) {
    // The step number alone is enough here, since the module has just been compared.
    if (s.site.step == static_cast<uint16_t>(textio::stops::DefaultStep::kReferenceRead))
      return "may the reference outputs " + task + ".ki* in " + c.contestDir + " be read?";
    return "can the screen output be written?";
  }
  if (m == textio::stops::kPlacementModule) {
    // The item list has its own question and must come before the general one, which answers for
    // the module's other steps.
    if (Is(s, PlacementStep::kItemPlace))
      return "does a test input of " + task + " list more items than the check holds? " +
             "(validator task " + c.contestDir + " " + task + ")";
    return "are the test inputs and reference outputs of " + task + " in " + c.contestDir +
           " sound? (validator task " + c.contestDir + " " + task + ")";
  }
  // An empty hint makes ExplainStop fall back on ErrorHint.
  return "";
}

// The same for a stop of summary.
std::string SummaryHint(const EndContext& c, StopLine s) {
  const uint16_t step = s.site.step;
  if (Is(s, LoadStep::kOpenContest)) {
    if (s.error == textio::kErrorPathNotFound)
      return "is " + c.contestDir + " the contest directory?";
    if (s.error == textio::kErrorFileNotFound)
      return "is there a verseny.dat in " + c.contestDir + "?";
    return "may " + c.contestDir + "/verseny.dat be read?";
  }
  if (s.site.module == textio::stops::kLoadingModule) {
    const auto first = static_cast<uint16_t>(LoadStep::kReadResult);
    const auto last = static_cast<uint16_t>(LoadStep::kCloseGrade);
    // Relies on the numeric order of LoadStep: each step numbered from kReadResult to kCloseGrade
    // counts as work on a grade file. A step added between them gets these questions too.
    if (step >= first && step <= last) {
      if (s.error == textio::kErrorInvalidNumber || s.error == textio::kErrorRange ||
          s.error == textio::kErrorOverflow)
        return "were the grade files in " + c.contestantDir + " written by this contest's " +
               "checkers, and has verseny.dat not changed since? (grade again)";
      return "may the grade files in " + c.contestantDir + " be read?";
    }
    if (Is(s, LoadStep::kMissingGradeLine)) return "can the screen output be written?";
    // What is left of the loading module at this point is put down to verseny.dat, so a bad number
    // here points at the contest file and not at a grade file.
    if (s.error == textio::kErrorInvalidNumber)
      return "is verseny.dat sound? (" + ValidateContest(c) + ")";
    if (s.error == textio::kErrorRange || s.error == textio::kErrorOverflow ||
        s.error == textio::kErrorRealOverflow)
      return "does verseny.dat keep summary's limits (1 to 5 tasks, up to 15 test cases and 6 " +
             std::string("criteria, points whose sums fit)? (") + ValidateContest(c) + ")";
    return "may " + c.contestDir + "/verseny.dat be read?";
  }
  if (s.site.module == textio::stops::kReportModule) {
    // kScreenCopy is a flag within the step number, so it is masked out and tested first.
    // Otherwise error 101 (disk full) on a screen copy would be blamed on the contestant's disk.
    if ((step & textio::stops::kScreenCopy) != 0) return "can the screen output be written?";
    if (Is(s, ReportStep::kAddScoreTotal))
      return "do the points in verseny.dat let a total pass 65535?";
    if (s.error == textio::kErrorDiskFull) return "is the disk of " + c.contestantDir + " full?";
    return "may EREDMENY.TXT be written in " + c.contestantDir +
           " (not a directory, not read-only)?";
  }
  return "";
}

// What holds for any step, by the error alone.
std::string ErrorHint(uint16_t error) {
  if (error == textio::kErrorTooManyFiles) return "is the open-file limit (ulimit -n) too low?";
  if (error == textio::kErrorDiskFull) return "is the disk full?";
  return "";
}

std::string ExplainStop(const EndContext& c, StopLine s) {
  std::string text = Who(c) + " stopped with run-time error " + ThreeDigits(s.error) + " (" +
                     ErrorName(s.error) + ")";
  const std::optional<textio::stops::StopStep> found = textio::stops::FindStopStep(s.site);
  // Compared with the program name in the register, so these two spellings must match the ones
  // used there.
  const std::string_view program = c.program == Program::kSummary ? "summary" : "checker";
  std::string hint;
  // A step that is registered for the other program counts as unknown. A checker's site in
  // summary's screen is then shown as a bare address such as 0031:0002, with no misleading meaning
  // or hint.
  if (found && found->module->program == program) {
    text += " while " + std::string(found->step->meaning);
    hint = c.program == Program::kSummary ? SummaryHint(c, s) : CheckerHint(c, s);
  } else {
    // Four hex digits, a colon and four more make nine characters and a terminator, which fits.
    char at[16];
    std::snprintf(at, sizeof at, "%04X:%04X", static_cast<unsigned>(s.site.module),
                  static_cast<unsigned>(s.site.step));
    text += std::string(" at ") + at + ", a step the register does not list";
  }
  // Also serves steps the register does not list, for which no program's hint was asked.
  if (hint.empty()) hint = ErrorHint(s.error);
  return hint.empty() ? text : text + ": " + hint;
}

}  // namespace

std::string ExplainEnd(const EndContext& c, int exitCode, std::string_view screen) {
  const std::string who = Who(c);
  const std::optional<StopLine> stop = textio::stops::ParseStopLine(screen);
  // An exit code keeps only the low eight bits, so the error number is cut down likewise: error
  // 300 would end as exit code 44. A stop line with another number is not taken as this program's
  // end.
  if (stop && (stop->error & 0xFF) == exitCode) return ExplainStop(c, *stop);
  // A settings fault of the default, testlib or kattis check: its screen line says what.
  if (const std::size_t at = screen.rfind(harness::kSettingsErrorLine);
      c.program == Program::kChecker && exitCode == 1 && at != std::string_view::npos) {
    std::string_view line = screen.substr(at + harness::kSettingsErrorLine.size());
    // Cut at the first CR or LF to keep the answer on one line. Without either, the rest of the
    // screen is taken whole.
    line = line.substr(0, line.find_first_of("\r\n"));
    return who + " ended with exit code 1: the task settings cannot be read: " + std::string(line) +
           " (validator task " + c.contestDir + " " + c.task + ")";
  }
  if (c.program == Program::kChecker && exitCode == 1)
    return who + " ended with exit code 1: it found no verseny.dat beside itself; is it " +
           "installed in the contest directory " + c.contestDir + ", and may verseny.dat be read?";
  if (exitCode == 255) {
    std::string text = who + " ended with exit code 255: a user break (Ctrl-C)";
    // Summary has two causes for this code and the code cannot tell them apart, so both are named.
    if (c.program == Program::kSummary)
      text += ", or the environment variable 87 set to a value not beginning with Y, which " +
              std::string("tells it there is no numeric coprocessor: is 87 set?");
    return text;
  }
  // A shell reports signal n as 128 + n, so 129 to 192 stand for signals 1 to 64; 139 gives signal
  // 11. Code 255 has already returned above.
  if (exitCode > 128 && exitCode <= 128 + 64) {
    const int signal = exitCode - 128;
    // strsignal may return null, in which case the number stands alone.
    const char* name = strsignal(signal);
    return who + " was ended by signal " + std::to_string(signal) +
           (name != nullptr ? " (" + std::string(name) + ")" : std::string()) +
           ", without a stop line";
  }
  std::string text = who + " ended with exit code " + std::to_string(exitCode);
  // The bounds keep the cast to uint16_t exact and leave 0 without a lookup. Code 2 beside a stop
  // line for error 3 ends up here and is described as the number of error 002.
  if (exitCode > 0 && exitCode < 256) {
    if (const textio::ErrorEntry* e = textio::FindError(static_cast<uint16_t>(exitCode)))
      text += ", the number of run-time error " + ThreeDigits(static_cast<unsigned>(exitCode)) +
              " (" + std::string(e->name) + ")";
  }
  return text + ", but its screen output does not end in a stop line";
}

}  // namespace tools
