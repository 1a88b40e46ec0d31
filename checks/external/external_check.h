// What the testlib and kattis checks share on the harness: start-up with
// the task's settings, the test case's files as arguments, the run of the
// jury's checker program, and the recording of its verdict or its fault.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "checks/external/jury_program.h"
#include "harness/harness_state.h"
#include "harness/run_loop.h"
#include "harness/task_check.h"
#include "settings/task_settings.h"
#include "textio/lenstring.h"
#include "textio/runstop.h"

namespace external {

// Start-up: the task's entry in verseny.dat, its settings, the contestant's
// program (harness::FindTask, settings::ReadTaskSettings,
// harness::CheckProgramFile). Settings that cannot be read, or name another
// kind of check than `kind` for the task, show harness::kSettingsErrorLine and what is
// wrong, and end the program with exit code 1, as a missing verseny.dat does.
settings::TaskSettings LoadTask(harness::HarnessState& h, settings::CheckKind kind);

// A file name as the program's argument: cut at a zero byte, as an open
// cuts it, and with "./" before a relative name that begins with "-".
std::string Argument(const textio::String255& name);

// Runs the program for the test case. A run that did not end with an exit
// code (a signal, a limit, no start) is a jury fault, recorded here: then
// nullopt.
std::optional<JuryResult> RunChecker(const harness::TestCase& test,
                                     const settings::TaskSettings& task, const JuryRun& run);

// Criterion 1 met: "HELYES".
void Accept(const harness::TestCase& test);
// Criterion 1 not met: "HIBA: " and the program's message, or `fallback`
// (a whole message) when it gave none.
void Reject(const harness::TestCase& test, std::string_view message, std::string_view fallback);
// A jury fault: a screen line naming the test case, the program and `what`
// happened, and the stored `message`; criterion 1 stays unmet.
void JuryFault(const harness::TestCase& test, const settings::TaskSettings& task,
               std::string_view what, std::string_view message);
// The fault of an exit code the program's convention does not know.
void UnknownExitCode(const harness::TestCase& test, const settings::TaskSettings& task,
                     int exitCode);

// The main program of an external check: start-up, then one run of the
// jury's program per test case through `Check`, the grade file.
template <typename Check>
[[noreturn]] void CheckerMain(int argc, char** argv, settings::CheckKind kind) {
  // Static, as in every checker: the text-file buffers are too large for the stack.
  static harness::HarnessState state;
  textio::StartProgram(argc, argv);
  const settings::TaskSettings task = LoadTask(state, kind);
  Check check(task);
  harness::RunTests(state, check);
}

}  // namespace external
