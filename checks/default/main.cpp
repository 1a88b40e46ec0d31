// The main program of the default check: start-up, the task's settings, one
// pass per test case with the default check, the grade file.
#include <string>
#include <variant>

#include "checks/default/default_check.h"
#include "checks/default/messages.h"
#include "harness/harness_state.h"
#include "harness/run_loop.h"
#include "harness/startup.h"
#include "settings/task_settings.h"
#include "textio/runstop.h"
#include "textio/stopsites.h"
#include "textio/write.h"

namespace {

// Static, as the placement checker's: the text-file buffers are large.
harness::HarnessState state;

// The task's compare flags from grading.yaml beside the program. A setting
// that cannot be read is the jury's fault: a screen line and exit code 1, as
// for a missing verseny.dat, and no grade file.
settings::CompareFlags ReadFlags(const harness::HarnessState& h) {
  const std::string dir = h.programDir.empty() ? std::string(".") : std::string(h.programDir.sv());
  const auto read = settings::ReadTaskSettings(
      dir, settings::ContestTask{std::string(h.taskName.sv()), h.entry.criterionCount});
  if (const auto* error = std::get_if<settings::SettingsError>(&read)) {
    textio::WriteString(textio::Output(), defaultcheck::kSettingsLine);
    textio::WriteString(textio::Output(), error->Text());
    textio::WriteLineEnd(textio::Output());
    textio::CheckStep(Site(textio::stops::DefaultStep::kSettingsLine));
    textio::EndProgram(1);
  }
  // A task the file does not name has no flags.
  return std::get<settings::TaskSettings>(read).compare;
}

}  // namespace

int main(int argc, char** argv) {
  textio::StartProgram(argc, argv);
  harness::LoadTask(state);
  defaultcheck::DefaultCheck check(ReadFlags(state), state.entry.criterionCount);
  harness::RunTests(state, check);
}
