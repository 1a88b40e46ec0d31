/*
 * Carries a jury checker program's run from start-up to the stored verdict. LoadTask readies the
 * task or ends the program. For each test case RunChecker then either hands back an exit code for
 * the caller to interpret, or records a fault itself and returns nothing. Accept, Reject and
 * JuryFault are the ways a test case's outcome is recorded, all on the single criterion 1.
 */
#include "checks/external/external_check.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <variant>

#include "checks/external/messages.h"
#include "harness/messages.h"
#include "harness/startup.h"
#include "textio/filename.h"
#include "textio/runstop.h"
#include "textio/stopsites.h"
#include "textio/textfile.h"
#include "textio/write.h"

namespace external {
namespace {

using textio::stops::ExternalStep;

constexpr int16_t kCriterion = 1;

void ScreenLine(std::string_view text, ExternalStep step) {
  textio::WriteString(textio::Output(), text);
  textio::WriteLineEnd(textio::Output());
  textio::CheckStep(Site(step));
}

// LoadTask relies on this not returning: its std::get after a read error would throw.
[[noreturn]] void SettingsFault(std::string_view what) {
  ScreenLine(std::string(harness::kSettingsErrorLine) + std::string(what),
             ExternalStep::kSettingsFaultLine);
  textio::EndProgram(1);
}

// "1", "0.5", "2.25": seconds from milliseconds, without trailing zeros.
std::string Seconds(int64_t millis) {
  std::string s = std::to_string(millis / 1000);
  int64_t rest = millis % 1000;
  if (rest == 0) return s;
  // Adding 1000 keeps the leading zeros: 2050 ms leaves 50, "1050" becomes "050", then "05",
  // giving "2.05". As rest is not zero, the trimming loop meets a nonzero digit before the string
  // runs empty.
  std::string decimals = std::to_string(1000 + rest).substr(1);
  while (decimals.back() == '0') decimals.pop_back();
  return s + "." + decimals;
}

// Cut to 80 bytes where the harness stores it.
void Store(const harness::TestCase& test, std::string_view message) {
  test.SetMessage(kCriterion, textio::String255(message));
}

// Copies strerror's text at once, since a later call may overwrite its buffer.
std::string WithError(std::string_view text, int error) {
  return std::string(text) + std::strerror(error);
}

}  // namespace

settings::TaskSettings LoadTask(harness::HarnessState& h, settings::CheckKind kind) {
  // Must come first: the directory, task name and criterion count used below are read from h.
  harness::FindTask(h);
  const textio::FileName dir = textio::ToFileName(h.programDir);
  const std::filesystem::path contestDir = dir.empty() ? "." : dir.path.data();
  const std::string task(h.taskName.sv());
  auto read = settings::ReadTaskSettings(contestDir, {task, h.entry.criterionCount});
  if (const auto* e = std::get_if<settings::SettingsError>(&read)) SettingsFault(e->Text());
  settings::TaskSettings s = std::get<settings::TaskSettings>(std::move(read));
  // A checker built for one kind would misread the exit codes or files of another, so a mismatch
  // ends the program before any test runs.
  if (s.check != kind) {
    SettingsFault((contestDir / settings::kFileName).string() + ": task " + task + " has check " +
                  std::string(settings::KindName(s.check)) + ", not " +
                  std::string(settings::KindName(kind)) +
                  ": install its checker again (grading install-checker CONTESTDIR)");
  }
  harness::CheckProgramFile(h);
  return s;
}

std::string Argument(const textio::String255& name) {
  const textio::FileName f = textio::ToFileName(name);
  std::string s(f.path.data(), f.size);
  // "-a.out" becomes "./-a.out", so the checker does not take it for an option. An absolute name
  // starts with "/" and stays as it is.
  return s.starts_with('-') ? "./" + s : s;
}

// After nullopt the message is already stored, so a caller should record nothing more for this
// test case.
std::optional<JuryResult> RunChecker(const harness::TestCase& test,
                                     const settings::TaskSettings& task, const JuryRun& run) {
  const JuryResult r = RunJuryProgram(run);
  const settings::CheckerLimits& limits = run.limits;
  switch (r.end) {
    case RunEnd::kExited:
      return r;
    case RunEnd::kSignaled: {
      // strsignal may give null on some systems; the line then shows the number alone.
      const char* name = strsignal(r.signal);
      JuryFault(test, task,
                std::string(kSignalLine) + std::to_string(r.signal) +
                    (name != nullptr ? " (" + std::string(name) + ")" : ""),
                std::string(kSignalMessage) + std::to_string(r.signal));
      break;
    }
    case RunEnd::kCpuTime:
      // The time shown is the configured limit, not the time used: 1500 ms reads as "1.5".
      JuryFault(test, task,
                std::string(kCpuTimeLine) + Seconds(limits.cpuMillis) + std::string(kSecondsLine),
                kCpuTimeMessage);
      break;
    case RunEnd::kWallTime:
      JuryFault(test, task,
                std::string(kWallTimeLine) + Seconds(limits.wallMillis) + std::string(kSecondsLine),
                kWallTimeMessage);
      break;
    case RunEnd::kNotStarted:
      // The system's error text goes to the screen line only; the stored message is fixed.
      JuryFault(test, task, WithError(kNotStartedLine, r.error), kNotStartedMessage);
      break;
    case RunEnd::kNoSetup:
      JuryFault(test, task, WithError(kNoSetupLine, r.error), kNoSetupMessage);
      break;
  }
  return std::nullopt;
}

void Accept(const harness::TestCase& test) {
  test.SetResult(kCriterion, 1);
  Store(test, harness::kCorrectMessage);
}

void Reject(const harness::TestCase& test, std::string_view message, std::string_view fallback) {
  if (message.empty()) {
    // Stored without the prefix, which the fallback has to bring itself if it needs one.
    Store(test, fallback);
  } else {
    Store(test, std::string(harness::kFaultPrefix) + std::string(message));
  }
}

void JuryFault(const harness::TestCase& test, const settings::TaskSettings& task,
               std::string_view what, std::string_view message) {
  ScreenLine(std::string(kFaultLineTest) + std::to_string(test.Number()) +
                 std::string(kFaultLineChecker) + task.program + std::string(what),
             ExternalStep::kCheckerFaultLine);
  Store(test, message);
}

// The number goes into both texts, so the stored message alone tells which code came back.
void UnknownExitCode(const harness::TestCase& test, const settings::TaskSettings& task,
                     int exitCode) {
  JuryFault(test, task, std::string(kExitCodeLine) + std::to_string(exitCode),
            std::string(kExitCodeMessage) + std::to_string(exitCode));
}

}  // namespace external
