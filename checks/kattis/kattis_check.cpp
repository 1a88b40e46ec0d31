/*
 * Judges a test case by running the jury's program on it with a fresh feedback directory, then
 * turning its exit code into acceptance, rejection or a jury fault. A rejection also carries the
 * first line the program left in that directory.
 */
#include "checks/kattis/kattis_check.h"

#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "checks/external/external_check.h"
#include "checks/external/jury_program.h"
#include "checks/external/messages.h"
#include "checks/kattis/messages.h"

namespace kattis {

void KattisCheck::Check(const harness::TestCase& test) {
  // Lives until Check returns, so the message file can still be read after the run; each return
  // removes the directory.
  const external::ScratchDirectory feedback;
  if (feedback.path().empty()) {
    external::JuryFault(test, task_,
                        std::string(external::kNoSetupLine) + "a feedback directory, " +
                            std::strerror(feedback.error()),
                        external::kNoSetupMessage);
    return;
  }
  const harness::TestFileNames names = test.FileNames();
  external::JuryRun run{
      task_.programPath.string(),
      {external::Argument(names.input), external::Argument(names.reference),
       feedback.path().string() + "/"},
      external::Argument(names.output),
      task_.checkerLimits,
  };
  // Flags follow the three fixed arguments, so the first is argv[4].
  run.args.insert(run.args.end(), task_.validatorFlags.begin(), task_.validatorFlags.end());
  const std::optional<external::JuryResult> r = external::RunChecker(test, task_, run);
  if (!r) return;
  // A missing file or a symbolic link gives an empty message, not a fault.
  const std::string judgeMessage =
      external::ReadFileHead(feedback.path() / kJudgeMessageFile, external::kKeptErrorBytes)
          .value_or("");
  // A view into judgeMessage, which must outlive it; "a\r\nb" gives "a".
  const std::string_view message = external::FirstLine(judgeMessage);
  if (r->exitCode == kAccepted) {
    external::Accept(test);
  } else if (r->exitCode == kRejectedExit) {
    external::Reject(test, message, kRejected);
  } else {
    external::UnknownExitCode(test, task_, r->exitCode);
  }
}

}  // namespace kattis
